/*
 * Moves the installed mood table, held in the Mood globals, into a TableValues and back, and sizes
 * and fills such values with built-in moods. Changes to the installed table take it out with
 * fromInstalled, run on the value and return it through installTable. MoodSetup leaves its result
 * in shared state (theName, Data, theSFnum), so each load must be copied before the next one; the
 * BuiltinRows overloads read from a prepared snapshot instead. MoodTableOwner's default methods
 * write straight to the globals.
 */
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
    // Not owned, and never null because setTableOwner swaps nullptr for the default. Another owner
    // has to be unset before it is destroyed.
    MoodTableOwner* currentOwner = &defaultOwner;

    // Trims or pads at the end, so the entries that stay keep their index. n must not be negative,
    // or the first loop would go on removing from an empty list; resizeTable ensures that.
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

    void putBuiltinRow(TableValues& t, int m, const QString& name, const std::vector<double>& values,
        const QString& soundfileList)
    {
        // Checked before the first write, so a wrong row leaves the table unchanged.
        if (m < 0 || m >= t.Name.size() || m >= t.SoundFileList.size())
            throw OutOfBoundsException();
        t.Name[m] = name;
        // If values is shorter than a row, the remaining columns keep what they held.
        for (size_t k = 0; k < values.size(); ++k)
            t.Set(m, static_cast<int>(k)) = values[k];
        t.SoundFileList[m] = soundfileList;
    }

    // builtinTable, each row set up by setUp(t, m).
    template <class SetUp> void fillBuiltinTable(TableValues& t, int n, SetUp setUp)
    {
        t.NumMoods = n;
        // Every part needs its n rows before setUp runs, because putBuiltinRow refuses a row
        // outside the lists.
        resizeTable(t, n);
        for (int m = 0; m < n; ++m) {
            setUp(t, m);
            rowToSessionCopy(t, m);
            t.NameTemp[m] = t.Name[m];
            t.SaveSoundFileList[m] = t.SoundFileList[m];
            // resizeTable gives new rows 0, which would name the first soundfile row; -1 means
            // none.
            t.CurrentSoundfileRow[static_cast<size_t>(m)] = -1;
        }
        // A playing mood beyond the new end moves to the last row: with 37 moods, 40 becomes 36.
        // An empty table gives -1.
        t.Num = std::min(t.Num, n - 1);
        builtinThemes(t);
    }

    // The installed table as a value: each part taken by take (a copy, or a
    // move that leaves the installed part empty until it is put back).
    template <class Take>
    TableValues fromInstalled(Take take)
    {
        // Must list the same members as installTable. A member left out in either place would lose
        // its value on a round trip through changeInstalled.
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
    // The lambda returns by value, so each part is copied and the installed table stays as it was.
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

// While change runs, the installed lists and arrays are moved out although plain counts such as
// NumMoods still show their old values. So change must work on its argument only, and must not
// call changeInstalled or tableValues itself.
void changeInstalled(const std::function<void(TableValues&)>& change)
{
    // The operations on the installed table and on a loader's value are one
    // code: the table moves out into a value and back.
    TableValues t = fromInstalled([](auto& part) { return std::move(part); });
    // The destructor runs on return and on an exception alike. There is no rollback: if change
    // throws, the table goes back with whatever was altered up to then.
    struct PutBack {
        TableValues& t;
        ~PutBack() { installTable(std::move(t)); }
    } putBack { t };
    change(t);
}

void resizeTable(TableValues& t, int n)
{
    // Only row storage is sized here. NumMoods, Num and the themes stay as they are, and the
    // caller has to bring them in line.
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
    putBuiltinRow(t, m, theName, Data, GetSoundFileList(theSFnum));
}

void setupRow(TableValues& t, int m)
{
    // The load and the copy belong together, since copyBuiltinRow takes whatever was loaded last.
    // With 37 built-in moods, row 40 takes mood 3.
    MoodSetup(m % NumBuiltinMoods);
    copyBuiltinRow(t, m);
}

void builtinTable(TableValues& t, int n)
{
    fillBuiltinTable(t, n, [](TableValues& table, int m) { setupRow(table, m); });
}

BuiltinRows builtinRows()
{
    // The mood MoodSetup loaded last stays what it was.
    const BuiltinLoad loaded = builtinLoad;
    BuiltinRows rows;
    // The three lists are filled in step, so one index b finds the values, name and soundfile list
    // of the same mood.
    for (int b = 0; b < NumBuiltinMoods; ++b) {
        MoodSetup(b);
        rows.values.push_back(Data);
        rows.names << theName;
        rows.soundfileLists << GetSoundFileList(theSFnum);
    }
    builtinLoad = loaded;
    return rows;
}

void setupRow(TableValues& t, int m, const BuiltinRows& rows)
{
    const int b = m % NumBuiltinMoods;
    // The remainder keeps the sign of m, so row -1 gives b = -1; rows that were never filled are
    // caught here as well.
    if (b < 0 || b >= rows.names.size())
        throw OutOfBoundsException();
    putBuiltinRow(t, m, rows.names.at(b), rows.values.at(static_cast<size_t>(b)), rows.soundfileLists.at(b));
}

void builtinTable(TableValues& t, int n, const BuiltinRows& rows)
{
    fillBuiltinTable(t, n, [&rows](TableValues& table, int m) { setupRow(table, m, rows); });
}

int appendNewBuiltins(TableValues& t)
{
    const int start = t.NumMoods;
    std::vector<int> missing;
    // The first pass only collects numbers. Each missing mood is loaded again below, because
    // MoodSetup holds one mood at a time.
    for (int b = kFirstLaterBuiltinMood; b < NumBuiltinMoods; ++b) {
        MoodSetup(b);
        if (!tableHasMoodNamed(t, theName))
            missing.push_back(b);
    }
    if (missing.empty())
        return 0;
    // Sized once: a row at a time would copy the whole table for each.
    const int n = start + static_cast<int>(missing.size());
    resizeTable(t, n);
    // In ThemeRef's row 0, column 0 holds the number of moods and mood r stands in column r + 1,
    // hence n + 1 columns. Growing from 30 to 32 moods needs 33 columns, with 30 and 31 in columns
    // 31 and 32. A wider table keeps its width.
    t.ThemeRef.redim(std::max(t.ThemeRef.rows(), 1), std::max(t.ThemeRef.cols(), n + 1));
    const int lastPattern = static_cast<int>(notePatternName.size()) - 1;
    for (int row = start; row < n; ++row) {
        MoodSetup(missing.at(static_cast<size_t>(row - start)));
        copyBuiltinRow(t, row);
        t.NameTemp[row] = t.Name.at(row);
        t.ThemeRef(0, row + 1) = row;
        t.CurrentSoundfileRow.at(static_cast<size_t>(row)) = -1;
        // The scale and pattern cells are indexes into lists whose length can differ from what the
        // built-in mood expects, so they are limited to the entries present.
        t.Set(row, Scale) = GlobalMethods::Limit(t.Set(row, Scale), 0, MoodTables::NumScales - 1);
        for (int i = 0; i < 3; ++i)
            t.Set(row, NotePattern + i) = GlobalMethods::Limit(t.Set(row, NotePattern + i), 0, lastPattern);
        // Comes after the limits, so that the session copy holds the same values as Set.
        rowToSessionCopy(t, row);
        t.SaveSoundFileList[row] = t.SoundFileList.value(row);
    }
    t.NumMoods = n;
    t.ThemeRef(0, 0) = n;
    return n - start;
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
    // A cell outside the table is skipped silently; nothing tells the caller.
    if (mood >= 0 && mood < Mood::NumMoods && Mood::Set.contains(mood, column))
        Mood::Set(mood, column) = value;
}

void MoodTableOwner::setPlayingMood(int mood)
{
    Mood::Num = mood;
    int place = -1;
    // The place counts only when the search succeeds; otherwise the index is reset to -1, so no
    // earlier position lingers.
    Mood::UserMoodIndex = Mood::InMoodTimerList(mood, place) ? place : -1;
}

void MoodTableOwner::setPlayingRow(int row)
{
    Mood::currentMoodRow = row;
}

void MoodTableOwner::setTimerList(std::vector<int> entries)
{
    Mood::UserMoodNums = std::move(entries);
    // Counted from the stored list, as entries has been moved from. UserMoodIndex is not touched
    // here; setPlayingMood works it out.
    Mood::NumUserMoods = static_cast<int>(Mood::UserMoodNums.size());
}
