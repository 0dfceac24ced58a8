#pragma once

#include "services/module_reset.h"

#include <QString>

// Where the program keeps its files. Folder references are absolute paths;
// the empty text stands for none. Main thread only.
namespace ProgramFolders {
struct Folders {
    QString GlimWaverPrefsPath; // "GlimWaver" in the configuration folder
    QString GlimWaverSupportPath; // set by the loading sequence
    QString SceneFolderPath; // set by the loading sequence
    bool FirstTimeRun = false;
    bool ResetPrefs = false; // the user confirmed a reset of the preferences at this start
};
inline Folders folders;
inline QString& GlimWaverPrefsPath = folders.GlimWaverPrefsPath;
inline QString& GlimWaverSupportPath = folders.GlimWaverSupportPath;
inline QString& SceneFolderPath = folders.SceneFolderPath;
inline bool& FirstTimeRun = folders.FirstTimeRun;
inline bool& ResetPrefs = folders.ResetPrefs;

// Every value back to its first-run value, GlimWaverPrefsPath from the
// configuration folder of this moment. For tests.
void resetModuleState();
inline const bool kResetAdded = ModuleReset::add(&resetModuleState);
} // namespace ProgramFolders
