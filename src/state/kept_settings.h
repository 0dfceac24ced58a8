#pragma once

#include "engine/timing/event_timer.h"

// Settings of modules above this layer that the preferences file keeps: plain
// values, one namespace per owner named after it, living here because the
// preferences' line table (state/prefs_file_layout) binds each to its line.
// Every value starts at its first-run value. Main thread only.

// Sleep and wake: the two events (the file keeps EventTime, On, EventInterval
// and TimeLeft of each) and their settings. No administrator credentials are
// kept anywhere: the lines that once held them are written empty.
namespace SleepWakeSettings {
inline EventTimer mySleepTimer;
inline EventTimer myWakeTimer;
inline constexpr int kMaxFadeTime = 120;
inline int TotalFadeTime = 60; // seconds of the sleep fade-out and the wake fade-in, 0..kMaxFadeTime
inline int sleepTimeDisplayMode = 0; // sleep timer panel: 0 "At:", 1 "In:"
inline int wakeTimeDisplayMode = 1;
inline bool linkSleepWake = true; // the two events are switched on and off together
} // namespace SleepWakeSettings

namespace ComputerSleepSettings {
inline bool allowSleepWake = false; // the sleep event also suspends the computer and schedules its wake-up
} // namespace ComputerSleepSettings

// Digital recording's choices, indices into the recording window's lists
// (recording/recording_formats), which have these numbers of rows.
namespace RecordingSettings {
inline constexpr int kBitsizeRows = 2; // 8 and 16 bits
inline constexpr int kCompressorRows = 12;
inline constexpr int kSampleRateRows = 6;
inline constexpr int kFiletypeRows = 10;
inline int AudioBitsizeIndex = 1;
inline int AudioCompressorIndex = 0;
inline int AudioSampleRateIndex = 5;
inline int AudioFiletypeIndex = 0;
} // namespace RecordingSettings

namespace UndoSettings {
inline int theUndoLimit = 0; // actions each undo history keeps; 0 unlimited
} // namespace UndoSettings

namespace PictureListSettings {
inline bool CloseOption = false; // a double-click in the picture list also closes that window
} // namespace PictureListSettings

namespace WindowZoomSettings {
inline bool GWwindowZoomNormal = false; // WindowZoom.Normal of the main window's zoom handler
} // namespace WindowZoomSettings

// The play-schedule window and the values new schedule rows start with.
namespace ScheduleSettings {
inline int TimerWindowWidth = 465;
inline int TimerWindowHeight = 430;
inline double defaultMinPlayTime = 0; // seconds
inline double defaultRepeatTime = 0; // seconds
} // namespace ScheduleSettings

// The update check.
namespace UpdateCheckSettings {
inline bool checkForNewVersion = false; // check at start-up
inline bool SkipVersionCheck = false; // do not offer the version the automatic check found
} // namespace UpdateCheckSettings

namespace ListColourSettings {
inline bool allowDeactivateColor = true; // lists take their deactivated colours in the background
} // namespace ListColourSettings

namespace KeptSettings {

// Every value back to its first-run value; both events at the present time
// (Clock::now()), off, repeating daily, 0 seconds left. For start-up and tests.
void resetModuleState();

} // namespace KeptSettings
