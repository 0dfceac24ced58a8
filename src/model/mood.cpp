/*
 * Changes the mood table together with the theme lists and per-mood soundfile arrays that run
 * parallel to it, and reads instrument numbers from its cells. All of this is shared namespace
 * state, so a mood index must mean the same mood in each array. AddaMood therefore grows the table
 * first, then links the new index into the lists, fills its row and finally notifies the hooks.
 */
#include "model/mood.h"

#include "model/builtin_moods.h"
#include "model/mood_lists.h"
#include "model/mood_row.h"
#include "model/mood_table.h"
#include "model/mood_tables.h"
#include "model/note_selection.h"
#include "model/note_patterns.h"
#include "model/scales.h"
#include "model/soundfile_groups.h"
#include "model/themes.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <algorithm>

namespace Mood {
namespace {
    MoodModelHooks defaultHooks;
    MoodModelHooks* currentHooks = &defaultHooks;
} // namespace

// Only the pointer is stored, so h must outlive its use; null restores the default hooks, which
// keeps hooks() valid to dereference.
void setHooks(MoodModelHooks* h) { currentHooks = h ? h : &defaultHooks; }
MoodModelHooks& hooks() { return *currentHooks; }

void ReDimSettings(int n)
{
    changeInstalled([n](TableValues& table) { resizeTable(table, n); });
}

void SetMoodCopyData(const QString& name, int group)
{
    theName = name;
    theSFnum = group;
}

void Setup(int m)
{
    // Indices past the built-in moods wrap around: m = 40 loads built-in mood 3, while
    // CopyPlusSoundfiles still receives 40. MoodSetup goes first because it refills Data, theName
    // and theSFnum.
    MoodSetup(m % NumBuiltinMoods);
    CopyPlusSoundfiles(m);
}

void Copy(int m, const QString& name, const std::vector<double>& values)
{
    ErrorReporter::Guarded([&] {
        // A row outside the table or too many values leaves everything unchanged, without an
        // error. A shorter list is accepted and leaves the remaining columns as they were.
        if (m < 0 || m >= Set.rows() || static_cast<int>(values.size()) > Set.cols())
            return;
        Name[m] = name;
        NameTemp[m] = name;
        for (int k = 0; k < static_cast<int>(values.size()); ++k) {
            Set(m, k) = values[static_cast<size_t>(k)];
            SetTemp(m, k) = values[static_cast<size_t>(k)];
        }
    });
}

void AddaMood(const QString& name, int row, const std::vector<double>& values, const QString& soundfileList)
{
    ErrorReporter::Guarded([&] {
        const int n = NumMoods;
        NumMoods = n + 1;
        // Must precede Copy, which silently ignores a row the table does not have yet.
        ReDimSettings(n + 1);
        Mood::ThemeRef.redim(Mood::NumThemes, NumMoods + 1);

        int reference = Num;
        int place = 0;
        int target = 0;
        const int theme = Mood::ThemeNum;
        if (theme >= 1) {
            if (row >= 0) {
                place = row;
                // Read before the shift below, while this slot still holds the mood that the new
                // one will precede.
                reference = Mood::ThemeRef(theme, row + 1);
            }
            const int count = Mood::ThemeRef(theme, 0);
            for (int k = count; k >= place + 1; --k)
                Mood::ThemeRef(theme, k + 1) = Mood::ThemeRef(theme, k);
            Mood::ThemeRef(theme, 0) = count + 1;
            Mood::ThemeRef(theme, place + 1) = n;
            target = Mood::MoodToRow(reference, 0) + 1;
        } else {
            target = row >= 0 ? row + 1 : 1;
        }

        // Runs from the end so that no entry is overwritten before it has moved. With n = 5 and
        // target = 3, slots 5, 4 and 3 move to 6, 5 and 4, and slot 3 takes mood 5.
        for (int k = n; k >= target; --k)
            Mood::ThemeRef(0, k + 1) = Mood::ThemeRef(0, k);
        Mood::ThemeRef(0, 0) = NumMoods;
        Mood::ThemeRef(0, target) = n;

        Copy(n, name, values);
        Mood::SoundFileList[n] = soundfileList;
        Mood::SaveSoundFileList[n] = soundfileList;

        // The new mood starts with the folder settings of the mood that now
        // follows it in "All Moods" (its former place); the next rebuild from
        // the soundfile lists replaces them.
        const int source = target < NumMoods ? Mood::ThemeRef(0, target + 1) : n;
        for (int f = 0; f < Mood::NumSoundfolderFiles; ++f) {
            if (source != n && source >= 0 && source < n)
                Mood::SoundfileSettings(n, f) = Mood::SoundfileSettings(source, f);
        }
        Mood::CurrentSoundfileRow[static_cast<size_t>(n)] = -1;

        hooks().themesChanged(theme);
        Mood::HighlightRow(theme >= 1 ? place : row);
    });
}

void InitMoods(int n)
{
    ErrorReporter::Guarded([&] {
        changeInstalled([n](TableValues& table) { builtinTable(table, n); });
        InitScales();
        initNoteMethods();
    });
}

void InstallBuiltinMoods(bool emptyTimerList)
{
    ErrorReporter::Guarded([emptyTimerList] {
        TableValues table = tableValues();
        builtinTable(table, NumBuiltinMoods);
        if (emptyTimerList) {
            table.UserMoodNums.clear();
            table.NumUserMoods = 0;
        }
        // The built-in values go into a local table first, so a failure before this point leaves
        // the installed one in place.
        tableOwner().replaceTable(std::move(table));
        InitScales();
        initNoteMethods();
    });
}

int Midi(int i, int m)
{
    return MoodRow::LimitInstrument(Set(m, i), MoodTables::NumInst);
}

int Inst(int i, int m) { return Midi(i, m) - 1; }

// Takes the zero-based number that Inst() returns: 40, Violin, gives 5, the index of Strings in
// InstrumentGroup.
int InstGroupNumber(int k) { return k / 8; }

// Cells of a damaged file can hold anything up to about 1e64: the limiting
// conversion, never a plain cast.
int cellInt(int m, int column) { return GlobalMethods::truncated(Set(m, column)); }

void resetModuleState()
{
    moodTable = {};
    builtinLoad = {};
    scaleLibrary = {};
    patternLibrary = {};
    noteChoice = {};
    noteTimeDisplay = {};
    instrumentNames = {};
    moodLists = {};
    resetNoteSelectionStores();
    setHooks(nullptr);
    setTableOwner(nullptr);
    resetPerMoodArrays();
}

void resetPerMoodArrays()
{
    SoundFileList.clear();
    NumSoundfolderFiles = 0;
    SoundfileSettings = {};
    CurrentSoundfileRow.clear();
}

} // namespace Mood
