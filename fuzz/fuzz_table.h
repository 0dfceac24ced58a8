/*
 * Gives a fuzz target the steps around its own work: reportsAreFindings once at start-up, reset
 * before each input, and checkTable after whatever changed the table. The table lives in static
 * state that outlasts an input, so without reset one input would start from what the last one
 * left. A broken rule prints its label to stderr and aborts, which libFuzzer reports as a crash
 * together with the input.
 */
#pragma once

// What the mood-table fuzz targets share: a table back at its built-in
// moods, the check that the table is whole, and an error handler and
// message presenter that turn a report into a finding.

#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_library.h"
#include "model/mood_tables.h"
#include "model/mood_lists.h"
#include "model/scales.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "state/state_hooks.h"
#include "state/time_of_day_table.h"

#include <cstdio>
#include <cstdlib>

namespace FuzzTable {

// Unlike assert, this still runs in a build with NDEBUG defined.
inline void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

inline void checkTable()
{
    const int n = Mood::NumMoods;
    check(n >= 1, "mood count");
    check(Mood::Set.rows() == n && Mood::SetTemp.rows() == n, "table rows");
    check(Mood::Name.size() == n && Mood::NameTemp.size() == n, "names");
    check(Mood::SoundFileList.size() == n && Mood::SaveSoundFileList.size() == n, "soundfile lists");
    check(static_cast<int>(Mood::CurrentSoundfileRow.size()) == n, "editor rows");
    check(Mood::Num >= 0 && Mood::Num < n, "current mood");
    check(Mood::NumThemes >= 1 && Mood::ThemeRef.rows() >= Mood::NumThemes
            && Mood::ThemeName.size() >= Mood::NumThemes,
        "themes");
    check(Mood::ThemeNum >= 0 && Mood::ThemeNum < Mood::NumThemes, "current theme");
    for (int t = 0; t < Mood::NumThemes; ++t) {
        // Column 0 of a theme's row holds its member count and the members follow from column 1,
        // so the count must stay below the column count: with 5 columns, at most 4 members.
        const int count = Mood::ThemeRef(t, 0);
        check(count >= 0 && count < Mood::ThemeRef.cols(), "theme member count");
        for (int k = 1; k <= count; ++k)
            check(Mood::ThemeRef(t, k) >= 0 && Mood::ThemeRef(t, k) < n, "theme member");
    }
    check(Mood::NumUserMoods == static_cast<int>(Mood::UserMoodNums.size()), "mood-timer count");
    // Entries here count moods from 1, while theme members and Mood::Num count from 0: with 10
    // moods, 10 is valid here but not there.
    for (const int entry : Mood::UserMoodNums)
        check(entry >= 1 && entry <= n, "mood-timer entry");
    check(MoodTables::NumScales == Mood::ScaleName.size() && Mood::ScaleNotes.rows() >= MoodTables::NumScales,
        "scales");
    check(Mood::notePattern.size() == Mood::notePatternName.size(), "note patterns");
}

inline void reset()
{
    Globals::resetModuleState();
    Mood::resetModuleState();
    ScheduleTable::resetModuleState();
    StateHooks::install(nullptr);
    Mood::SetupNotes();
    Mood::InitInstNames();
    Mood::InitMoods(Mood::NumBuiltinMoods);
}

// Any report of the error handler is a finding; every question takes its default.
inline void reportsAreFindings()
{
    ErrorReporter::setPresenter([](const QString& where, const QString& message) {
        std::fprintf(stderr, "error handler: %s in %s\n", qPrintable(message), qPrintable(where));
        std::abort();
    });
    // A request to quit would end the run without a finding, so it aborts too.
    ErrorReporter::setQuitHandler([](int) { std::abort(); });
    myMsg::setPresenter([](const myMsg::Request&) { return 0; });
}

} // namespace FuzzTable
