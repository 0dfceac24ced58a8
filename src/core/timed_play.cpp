#include "core/timed_play.h"

#include "core/engine_events.h"
#include "core/library_events.h"
#include "core/sound_settings.h"
#include "core/state_events.h"
#include "services/global_methods.h"
#include "sleepwake/sleep_wake.h"
#include "state/kept_settings.h"
#include "timers/time_of_day.h"

#include <algorithm>

TimedPlay::TimedPlay(CoreEngineHost& host, StateEvents& state, LibraryEvents& library)
    : m_host(host)
{
    TimeOfDay::resetTimingState();
    sleepWake::resetModuleState();

    host.scheduleMinPlayTime = [] { return TimeOfDay::minPlayTime; };
    host.scheduleCounting = [] { return TimeOfDay::doTODcount; };
    host.nextScheduleStart = [](QDateTime& start, int& mood) {
        if (!ScheduleTable::timerOn || ScheduleTable::lastScheduleEntry < 0)
            return false;
        start = TimeOfDay::myTimeOfDayTimer.EventTime;
        mood = GlobalMethods::truncated(ScheduleTable::schedule(0, 0).toDouble());
        return true;
    };
    host.sleepFadeInProgress = [] { return sleepWake::inProgress; };
    QObject::connect(&host.events(), &EngineEvents::SetScheduleCounting, &host.events(),
        [](bool counting) { TimeOfDay::doTODcount = counting; });

    QObject::connect(&state, &StateEvents::RestartSchedule, &state, [] { TimeOfDay::init(); });
    QObject::connect(&state, &StateEvents::ScheduleSwitchedOff, &state, [&host] {
        TimeOfDay::myTimeOfDayTimer.On = false;
        host.scheduleChanged();
    });
    QObject::connect(&library, &LibraryEvents::InitSchedule, &library, [] { ScheduleTable::initSchedule(); });

    m_sleepWakeTick = CarbonTimer::onTick(CarbonTimer::Tick::SleepWake, [] { sleepWake::DoEventUpdate(); });
    m_scheduleTick = CarbonTimer::onTick(CarbonTimer::Tick::TimeOfDay, [] { TimeOfDay::DoEventUpdate(); });
}

void TimedPlay::followFadeDownTime(SoundSettings& settings)
{
    // Whether or not the fade itself is on, so the change lands on the row's time.
    QObject::connect(&settings, &SoundSettings::fadeDownTimeChanged, &settings,
        [](int seconds) { TimeOfDay::myTimeOfDayTimer.earlyStartInterval = seconds; });
}

int TimedPlay::sleepFadeTime() const
{
    return SleepWakeSettings::TotalFadeTime;
}

void TimedPlay::setSleepFadeTime(int seconds)
{
    seconds = std::clamp(seconds, 0, SleepWakeSettings::kMaxFadeTime);
    sleepWake::mySleepTimer.earlyStartInterval = seconds;
    sleepWake::myWakeTimer.earlyStartInterval = seconds;
    if (seconds == SleepWakeSettings::TotalFadeTime)
        return;
    SleepWakeSettings::TotalFadeTime = seconds;
    Q_EMIT sleepFadeTimeChanged(seconds);
}

TimedPlay::~TimedPlay()
{
    m_host.scheduleMinPlayTime = nullptr;
    m_host.scheduleCounting = nullptr;
    m_host.nextScheduleStart = nullptr;
    m_host.sleepFadeInProgress = nullptr;
}
