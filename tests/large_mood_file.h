#pragma once

#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "moodfile/mood_file_layout.h"
#include "services/globals.h"
#include "state/time_of_day_table.h"

#include <QByteArray>
#include <QString>

#include <numeric>
#include <vector>

// The modules at their first-run values and a mood table of `moods`
// built-in moods (the 37 over again), as a loader finds them.
inline void FirstRunMoodTable(int moods)
{
    Globals::resetModuleState();
    Mood::resetModuleState();
    ScheduleTable::resetModuleState();
    Mood::SetupNotes();
    Mood::InitInstNames();
    Mood::InitMoods(moods);
}

// A mood file as a user's years of moods make it: `moods` of the program's
// own, each with a name of its own (none is a built-in one), written by the
// program's own writer. It sets the mood table up to write it and leaves
// the modules at their first-run values: make it before the program or the
// test sets up its own.
inline QByteArray LargeMoodFile(int moods)
{
    FirstRunMoodTable(moods);
    for (int m = 0; m < moods; ++m)
        Mood::Name[m] = QStringLiteral("Imported mood %1").arg(m);
    std::vector<int> indices(static_cast<size_t>(moods));
    std::iota(indices.begin(), indices.end(), 0);
    const QByteArray contents = MoodFileLayout::Write(indices);
    Globals::resetModuleState();
    Mood::resetModuleState();
    ScheduleTable::resetModuleState();
    return contents;
}
