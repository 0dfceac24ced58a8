/*
 * Carries out commands on whole moods: adding a copy, resetting the table, restoring rows and
 * appending new built-ins. List rows are translated through the shown theme in ThemeRef into table
 * indices, each checked before its mood is touched. hooks() announces changed moods and themes,
 * while libraryHooks() reaches playback and saving. The commands other than Create run inside
 * ErrorReporter::Guarded, so an exception skips their remaining steps, and what was already
 * changed stays changed.
 */
#include "model/mood_library.h"

#include "model/builtin_moods.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "model/mood_lists.h"
#include "model/mood_table.h"
#include "model/soundfile_groups.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <QString>

#include <algorithm>

namespace Mood {
namespace {

// Used whenever nothing is installed, so currentLibraryHooks is never null. An installed object is
// held by bare pointer and must outlive its use here.
MoodLibraryHooks defaultLibraryHooks;
MoodLibraryHooks* currentLibraryHooks = &defaultLibraryHooks;

// A mood index taken from the theme table, which a damaged file can fill
// with anything.
bool inTable(int m)
{
    // Each list is checked by its own size, since callers go on to index the names and both
    // soundfile lists with m.
    return m >= 0 && m < NumMoods && m < Name.size() && m < NameTemp.size() && m < Mood::SoundFileList.size()
        && m < Mood::SaveSoundFileList.size();
}

int checkedMood(int m)
{
    if (!inTable(m))
        throw OutOfBoundsException(QStringLiteral("mood %1 outside the table").arg(m));
    return m;
}

// The mood of the shown theme's list row, the playing mood for row -1; -1
// when the theme table has no such row.
int moodAtRow(int row)
{
    if (row < 0)
        return Num;
    // Column 0 of ThemeRef holds the count, so row 0 is found in column 1.
    return Mood::ThemeRef.contains(Mood::ThemeNum, row + 1) ? Mood::ThemeRef(Mood::ThemeNum, row + 1) : -1;
}

int moodOfRow(const std::vector<int>& rows, int k)
{
    // at throws for a k beyond rows, and checkedMood for an entry that names no mood; either one
    // ends the calling command.
    return checkedMood(Mood::ThemeRef(Mood::ThemeNum, rows.at(static_cast<size_t>(k)) + 1));
}

void copyRowToSession(int m)
{
    for (int c = 0; c < kMoodColumns; ++c)
        SetTemp(m, c) = Set(m, c);
}

// The index of name in list ignoring case, else fallback.
int indexByName(const QStringList& list, const QString& name, int fallback)
{
    for (int k = 0; k < list.size(); ++k) {
        if (list.at(k).compare(name, Qt::CaseInsensitive) == 0)
            return k;
    }
    return fallback;
}

void emptyMoodTimerList()
{
    Mood::NumUserMoods = 0;
    Mood::UserMoodNums.clear();
}

} // namespace

void setLibraryHooks(MoodLibraryHooks* h)
{
    currentLibraryHooks = h ? h : &defaultLibraryHooks;
}
MoodLibraryHooks& libraryHooks()
{
    return *currentLibraryHooks;
}

int NewMoodSource()
{
    const int m = moodAtRow(Mood::HighlightedRow);
    return inTable(m) ? m : -1;
}

bool NewMood()
{
    return ErrorReporter::Guarded([]() -> bool {
        const int row = Mood::HighlightedRow;
        // Without a usable source checkedMood throws here, before the table is changed or a save
        // is asked for.
        const int source = checkedMood(moodAtRow(row));
        // Copies: AddaMood resizes the table these come from.
        std::vector<double> values(kMoodColumns);
        for (int c = 0; c < kMoodColumns; ++c)
            values[static_cast<size_t>(c)] = Set(source, c);
        const QString soundfiles = Mood::SoundFileList.value(source);
        AddaMood(QStringLiteral("New Mood"), row, values, soundfiles);
        libraryHooks().moodFileChanged();
        return true;
    });
}

void Create(const std::function<void()>& showCreateWindow)
{
    // Cleared first, so that a true left by an earlier run cannot trigger a save.
    Created = false;
    if (showCreateWindow)
        showCreateWindow();
    if (Created)
        libraryHooks().moodFileChanged();
}

bool ResetAll()
{
    return ErrorReporter::Guarded([]() -> bool {
        MoodLibraryHooks& h = libraryHooks();
        MoodFileName::MoodsFileName.clear();
        MoodFileName::MoodsFilenameDisplayable = QStringLiteral("GlimWaver Moods");
        h.moodsResetStarted();
        // The table is rebuilt before the engine is given Num to play. savesDue comes last, so a
        // failure in an earlier step never reaches it.
        InitMoods(NumBuiltinMoods);
        emptyMoodTimerList();
        h.LoadDefaultSynth();
        h.SetSoundfileChgAll(false);
        hooks().themesChanged(Mood::ThemeNum);
        h.GetSoundfiles();
        h.SetMood(Num);
        h.StartPlaying();
        h.savesDue();
        return true;
    });
}

void SetupMoodsFile()
{
    ErrorReporter::Guarded([] {
        MoodLibraryHooks& h = libraryHooks();
        // The true argument empties the mood timer's list. Unlike ResetAll, neither StartPlaying
        // nor savesDue follows.
        InstallBuiltinMoods(true);
        h.LoadDefaultSynth();
        hooks().themesChanged(Mood::ThemeNum);
        h.SetMood(Num);
    });
}

bool RestoreSessionSettings(const std::vector<int>& rows, int last)
{
    return ErrorReporter::Guarded([&]() -> bool {
        // The caller asks about the highlighted rows and has none to give
        // only by mistake: there is no last row to highlight then.
        if (last < 0)
            return false;
        MoodLibraryHooks& h = libraryHooks();
        // last is inclusive: last = 2 restores three rows.
        for (int k = 0; k <= last; ++k) {
            const int m = moodOfRow(rows, k);
            for (int c = 0; c < kMoodColumns; ++c)
                Set(m, c) = SetTemp(m, c);
            Name[m] = NameTemp.at(m);
            Mood::SoundFileList[m] = Mood::SaveSoundFileList.at(m);
            hooks().moodChanged(m);
            // Called after the row, name and soundfile list are all back, so the engine is not
            // started on a half-restored mood.
            if (m == Num)
                h.SetMood(m);
        }
        Mood::HighlightRow(rows.at(static_cast<size_t>(last)));
        h.savesDue();
        return true;
    });
}

bool RestoreOriginalSettings(const std::vector<int>& rows, int last)
{
    return ErrorReporter::Guarded([&]() -> bool {
        MoodLibraryHooks& h = libraryHooks();
        bool restored = false;
        bool playingRestored = false;
        for (int k = 0; k <= last; ++k) {
            const int m = moodOfRow(rows, k);
            // Built-in names are all different: at most one matches.
            for (int b = 0; b < NumBuiltinMoods; ++b) {
                // Overwrites the shared Data and theName, so the comparison and the reads below
                // must use them before the next pass loads another mood.
                MoodSetup(b);
                if (theName.compare(Name.at(m), Qt::CaseInsensitive) != 0)
                    continue;
                const int builtinScale = static_cast<int>(Data.at(static_cast<size_t>(Scale)));
                // Built-in data holds positions in the original scale list. If the original name
                // at position 5 now stands at 7, the row gets 7; if the name is gone, 5 is kept
                // and later limited to the last scale. The note patterns below follow the same
                // rule.
                const int scale = indexByName(ScaleName, OriginalScaleName.value(builtinScale), builtinScale);
                int patterns[3];
                for (int i = 0; i < 3; ++i) {
                    const int p = static_cast<int>(Data.at(static_cast<size_t>(NotePattern + i)));
                    patterns[i] = indexByName(notePatternName, OriginalNotePatternName.value(p), p);
                }
                CopyPlusSoundfiles(m);
                Mood::CurrentSoundfileRow.at(static_cast<size_t>(m)) = -1;
                // Written after CopyPlusSoundfiles, so that the positions found by name are what
                // the row keeps, and before copyRowToSession, so that the session copy gets them
                // too.
                Set(m, Scale) = std::min(scale, MoodTables::NumScales - 1);
                const int lastPattern = static_cast<int>(notePatternName.size()) - 1;
                for (int i = 0; i < 3; ++i)
                    Set(m, NotePattern + i) = std::min(patterns[i], lastPattern);
                copyRowToSession(m);
                Mood::SaveSoundFileList[m] = Mood::SoundFileList.value(m);
                hooks().moodChanged(m);
                restored = true;
                playingRestored = playingRestored || m == Num;
            }
        }
        // Also the way out for last < 0: the loop has not run, and rows.at(last) below is not
        // reached.
        if (!restored)
            return false;
        // Done once after the loop, however many rows were restored.
        if (playingRestored)
            h.SetMood(Num);
        Mood::HighlightRow(rows.at(static_cast<size_t>(last)));
        return true;
    });
}

int check4newMoods()
{
    return ErrorReporter::Guarded([]() -> int {
        int added = 0;
        // The callback stores its count in added. The event goes out after changeInstalled has
        // returned, and not at all when nothing was appended.
        changeInstalled([&added](TableValues& table) { added = appendNewBuiltins(table); });
        if (added > 0)
            hooks().themesChanged(Mood::ThemeNum);
        return added;
    });
}

} // namespace Mood
