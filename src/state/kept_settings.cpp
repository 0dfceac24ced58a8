/*
 * Puts the kept settings back to their first-run values by assigning each one; the plain numbers
 * repeat the header's initialisers, so both places must change together.
 */
#include "state/kept_settings.h"

#include "services/clock.h"

namespace KeptSettings {

void resetModuleState()
{
    // Read once, so both events get exactly the same time even if the clock moves on between them.
    const QDateTime now = Clock::now();
    for (EventTimer* timer : { &SleepWakeSettings::mySleepTimer, &SleepWakeSettings::myWakeTimer }) {
        *timer = EventTimer();
        timer->EventTime = now;
    }
    SleepWakeSettings::TotalFadeTime = 60;
    SleepWakeSettings::sleepTimeDisplayMode = 0;
    SleepWakeSettings::wakeTimeDisplayMode = 1;
    SleepWakeSettings::linkSleepWake = true;
    ComputerSleepSettings::allowSleepWake = false;
    UpdateCheckSettings::checkForNewVersion = false;
    UpdateCheckSettings::SkipVersionCheck = false;
    RecordingSettings::AudioBitsizeIndex = 1;
    RecordingSettings::AudioCompressorIndex = 0;
    // Indices count from 0, so 5 is the last of the kSampleRateRows (6) rows.
    RecordingSettings::AudioSampleRateIndex = 5;
    RecordingSettings::AudioFiletypeIndex = 0;
    UndoSettings::theUndoLimit = 0;
    PictureListSettings::CloseOption = false;
    ListColourSettings::allowDeactivateColor = true;
    WindowZoomSettings::GWwindowZoomNormal = false;
    ScheduleSettings::TimerWindowWidth = 465;
    ScheduleSettings::TimerWindowHeight = 430;
    ScheduleSettings::defaultMinPlayTime = 0;
    ScheduleSettings::defaultRepeatTime = 0;
}

} // namespace KeptSettings
