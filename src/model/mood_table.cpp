#include "model/mood_table.h"

#include "model/builtin_moods.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "model/mood_tables.h"
#include "model/note_patterns.h"
#include "model/soundfile_groups.h"
#include "model/themes.h"
#include "services/exceptions.h"
#include "services/global_methods.h"

#include <algorithm>

namespace Mood {
namespace {

    MoodTableOwner defaultOwner;
    MoodTableOwner* currentOwner = &defaultOwner;

    void sizeList(QStringList& list, int n)
    {
        while (list.size() > n)
            list.removeLast();
        while (list.size() < n)
            list.append(QString());
    }

    void rowToSessionCopy(TableValues& t, int m)
    {
        for (int c = 0; c < kMoodColumns; ++c)
            t.SetTemp(m, c) = t.Set(m, c);
    }

    bool tableHasMoodNamed(const TableValues& t, const QString& name)
    {
        return std::any_of(t.Name.cbegin(), t.Name.cend(),
            [&name](const QString& other) { return other.compare(name, Qt::CaseInsensitive) == 0; });
    }

    // The installed table as a value: each part taken by take (a copy, or a
    // move that leaves the installed part empty until it is put back).
    template <class Take>
    TableValues fromInstalled(Take take)
    {
        TableValues t;
        t.NumMoods = NumMoods;
        t.Set = take(Set);
        t.SetTemp = take(SetTemp);
        t.Name = take(Name);
        t.NameTemp = take(NameTemp);
        t.Num = Num;
        t.SoundFileList = take(SoundFileList);
        t.SaveSoundFileList = take(SaveSoundFileList);
        t.SoundfileSettings = take(SoundfileSettings);
        t.CurrentSoundfileRow = take(CurrentSoundfileRow);
        t.ThemeRef = take(ThemeRef);
        t.ThemeName = take(ThemeName);
        t.NumThemes = NumThemes;
        t.ThemeNum = ThemeNum;
        t.UserMoodNums = take(UserMoodNums);
        t.NumUserMoods = NumUserMoods;
        t.UserMoodIndex = UserMoodIndex;
        t.currentMoodRow = currentMoodRow;
        t.HighlightedRow = HighlightedRow;
        return t;
    }

} // namespace

TableValues tableValues()
{
    return fromInstalled([](const auto& part) { return part; });
}

void installTable(TableValues t)
{
    NumMoods = t.NumMoods;
    Set = std::move(t.Set);
    SetTemp = std::move(t.SetTemp);
    Name = std::move(t.Name);
    NameTemp = std::move(t.NameTemp);
    Num = t.Num;
    SoundFileList = std::move(t.SoundFileList);
    SaveSoundFileList = std::move(t.SaveSoundFileList);
    SoundfileSettings = std::move(t.SoundfileSettings);
    CurrentSoundfileRow = std::move(t.CurrentSoundfileRow);
    ThemeRef = std::move(t.ThemeRef);
    ThemeName = std::move(t.ThemeName);
    NumThemes = t.NumThemes;
    ThemeNum = t.ThemeNum;
    UserMoodNums = std::move(t.UserMoodNums);
    NumUserMoods = t.NumUserMoods;
    UserMoodIndex = t.UserMoodIndex;
    currentMoodRow = t.currentMoodRow;
    HighlightedRow = t.HighlightedRow;
}

void changeInstalled(const std::function<void(TableValues&)>& change)
{
    // The operations on the installed table and on a loader's value are one
    // code: the table moves out into a value and back.
    TableValues t = fromInstalled([](auto& part) { return std::move(part); });
    struct PutBack {
        TableValues& t;
        ~PutBack() { installTable(std::move(t)); }
    } putBack { t };
    change(t);
}

void resizeTable(TableValues& t, int n)
{
    n = std::max(n, 0);
    t.Set.redim(n, kMoodColumns);
    t.SetTemp.redim(n, kMoodColumns);
    sizeList(t.Name, n);
    sizeList(t.NameTemp, n);
    sizeList(t.SoundFileList, n);
    sizeList(t.SaveSoundFileList, n);
    // New rows start at 0 by the resizing rule; callers set -1 where they mean "none".
    t.CurrentSoundfileRow.resize(static_cast<size_t>(n), 0);
    t.SoundfileSettings.redim(n, NumSoundfolderFiles);
}

void copyBuiltinRow(TableValues& t, int m)
{
    if (m < 0 || m >= t.Name.size() || m >= t.SoundFileList.size())
        throw OutOfBoundsException();
    t.Name[m] = theName;
    for (size_t k = 0; k < Data.size(); ++k)
        t.Set(m, static_cast<int>(k)) = Data[k];
    t.SoundFileList[m] = GetSoundFileList(theSFnum);
}

void setupRow(TableValues& t, int m)
{
    MoodSetup(m % NumBuiltinMoods);
    copyBuiltinRow(t, m);
}

void builtinTable(TableValues& t, int n)
{
    t.NumMoods = n;
    resizeTable(t, n);
    for (int m = 0; m < n; ++m) {
        setupRow(t, m);
        rowToSessionCopy(t, m);
        t.NameTemp[m] = t.Name[m];
        t.SaveSoundFileList[m] = t.SoundFileList[m];
        t.CurrentSoundfileRow[static_cast<size_t>(m)] = -1;
    }
    t.Num = std::min(t.Num, n - 1);
    builtinThemes(t);
}

int appendNewBuiltins(TableValues& t)
{
    const int start = t.NumMoods;
    const int lastPattern = static_cast<int>(notePatternName.size()) - 1;
    for (int b = kFirstLaterBuiltinMood; b < NumBuiltinMoods; ++b) {
        MoodSetup(b);
        if (tableHasMoodNamed(t, theName))
            continue;
        const int n = t.NumMoods;
        resizeTable(t, n + 1);
        t.ThemeRef.redim(std::max(t.ThemeRef.rows(), 1), std::max(t.ThemeRef.cols(), n + 2));
        copyBuiltinRow(t, n);
        t.NameTemp[n] = t.Name.at(n);
        t.ThemeRef(0, n + 1) = n;
        t.CurrentSoundfileRow.at(static_cast<size_t>(n)) = -1;
        t.Set(n, Scale) = GlobalMethods::Limit(t.Set(n, Scale), 0, MoodTables::NumScales - 1);
        for (int i = 0; i < 3; ++i)
            t.Set(n, NotePattern + i) = GlobalMethods::Limit(t.Set(n, NotePattern + i), 0, lastPattern);
        rowToSessionCopy(t, n);
        t.SaveSoundFileList[n] = t.SoundFileList.value(n);
        t.NumMoods = n + 1;
        t.ThemeRef(0, 0) = t.NumMoods;
    }
    return t.NumMoods - start;
}

void setTableOwner(MoodTableOwner* owner) { currentOwner = owner ? owner : &defaultOwner; }
MoodTableOwner& tableOwner() { return *currentOwner; }

} // namespace Mood

// ---- The default owner: the model's table, unannounced --------------------------

void MoodTableOwner::replaceTable(Mood::TableValues table)
{
    Mood::installTable(std::move(table));
}

void MoodTableOwner::setValue(int mood, int column, double value)
{
    if (mood >= 0 && mood < Mood::NumMoods && Mood::Set.contains(mood, column))
        Mood::Set(mood, column) = value;
}

void MoodTableOwner::setPlayingMood(int mood)
{
    Mood::Num = mood;
    int place = -1;
    Mood::UserMoodIndex = Mood::InMoodTimerList(mood, place) ? place : -1;
}

void MoodTableOwner::setPlayingRow(int row)
{
    Mood::currentMoodRow = row;
}

void MoodTableOwner::setTimerList(std::vector<int> entries)
{
    Mood::UserMoodNums = std::move(entries);
    Mood::NumUserMoods = static_cast<int>(Mood::UserMoodNums.size());
}
