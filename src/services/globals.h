#pragma once

// The program's values live with their owners (the windows' settings,
// PendingSaves, Appearance, MoodTables, MoodFileExtras, SoundSwitches,
// ProgramFolders, Pictures, ...). What remains here is the one reset that
// puts them all back.
namespace Globals {

// Every module back to its first-run value: the services' own values, then
// every module reset that ModuleReset holds (the settings of the layers
// above, the random generator reseeded, FirstLaunchDate now). The tables
// the built-in library fills in stage 1 (the MoodTables) are emptied;
// Mood::InitMoods and its companions fill them. For tests.
void resetModuleState();

} // namespace Globals
