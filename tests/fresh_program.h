#pragma once

#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/volume_control.h"
#include "model/mood.h"
#include "model/note_selection.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "state/time_of_day_table.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"
#include "state/player_values.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QString>

// What every test of the whole program starts from: a user account the
// program has never run in, and every module at its first-run values.
namespace FreshProgram {

// No GlimWaver folders in the account's data and config locations; the small
// General MIDI font, whether or not a bigger one is installed; banks in
// banksFolder.
inline void account(const QString& banksFolder)
{
    for (const auto location : { QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation })
        QDir(QStandardPaths::writableLocation(location) + QStringLiteral("/GlimWaver")).removeRecursively();
    Synthesizers::setSoundFontFolders({ QStringLiteral("/usr/share/sounds/sf2") });
    Synthesizers::setSoundFontFile(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
    Synthesizers::setBanksFolder(banksFolder);
}

// The state of the modules as a new process has it; a failure that would end
// the program fails the test instead.
inline void resetModules()
{
    ErrorReporter::resetForTests();
    ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
    Globals::resetModuleState();
    MainWindowSettings::resetModuleState();
    Mood::resetModuleState();
    Mood::resetNoteSelectionStores();
    MoodSound::resetModuleState();
    keptPlayerValues() = {};
    ScheduleTable::resetModuleState();
    WinSchemes::resetModuleState();
}

} // namespace FreshProgram
