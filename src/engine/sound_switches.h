#pragma once

#include "services/module_reset.h"

// The sound engine's switches: the user's choices from the preferences and
// the mood file, and what the engine needs to know of the windows it feeds.
// Main thread only.
namespace SoundSwitches {
struct Switches {
    bool RandomKeyChange = true; // the playing mood makes random key changes; SetMood sets it
    bool UseLogVol = false;
    bool RandomStartVolume = true;
    bool RestartEnabled = true; // daily synthesizer restart
    bool GlimWaverPausesRecording = true; // pausing play also pauses a recording
};
inline Switches switches;
inline bool& RandomKeyChange = switches.RandomKeyChange;
inline bool& UseLogVol = switches.UseLogVol;
inline bool& RandomStartVolume = switches.RandomStartVolume;
inline bool& RestartEnabled = switches.RestartEnabled;
inline bool& GlimWaverPausesRecording = switches.GlimWaverPausesRecording;
} // namespace SoundSwitches

// The windows that show the notes as they play: the engine passes its notes
// on only while one of them is switched on.
namespace NoteWindows {
struct Shown {
    bool ShowChimes = false; // the chimes window is switched on
    bool ShowColors = false; // the note colours window is switched on
};
inline Shown shown;
inline bool& ShowChimes = shown.ShowChimes;
inline bool& ShowColors = shown.ShowColors;
} // namespace NoteWindows

namespace SoundSwitches {
// Every switch back to its first-run value, both note windows off. For tests.
inline void resetModuleState()
{
    switches = {};
    NoteWindows::shown = {};
}
inline const bool kResetAdded = ModuleReset::add(&resetModuleState);
} // namespace SoundSwitches
