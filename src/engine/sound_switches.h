#pragma once

#include "services/kept_values.h"
#include "services/module_reset.h"

// The sound engine's switches: the user's choices from the preferences and
// the mood file, and what the engine needs to know of the windows it feeds.
// Main thread only.
namespace SoundSwitches {
#define GW_SOUND_SWITCHES(S)                                                                                 \
    S(bool, RandomKeyChange, true) /* the playing mood makes random key changes; SetMood sets it */          \
    S(bool, UseLogVol, false)                                                                                \
    S(bool, RandomStartVolume, true)                                                                         \
    S(bool, RestartEnabled, true) /* daily synthesizer restart */                                            \
    S(bool, GlimWaverPausesRecording, true) /* pausing play also pauses a recording */
GW_KEPT_VALUES(Switches, switches, GW_SOUND_SWITCHES)
#undef GW_SOUND_SWITCHES
} // namespace SoundSwitches

// The windows that show the notes as they play: the engine passes its notes
// on only while one of them is switched on.
namespace NoteWindows {
#define GW_NOTE_WINDOWS_SHOWN(S)                                                                             \
    S(bool, ShowChimes, false) /* the chimes window is switched on */                                        \
    S(bool, ShowColors, false) /* the note colours window is switched on */
GW_KEPT_VALUES(Shown, shown, GW_NOTE_WINDOWS_SHOWN)
#undef GW_NOTE_WINDOWS_SHOWN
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
