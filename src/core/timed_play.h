#pragma once

#include "engine/timing/carbon_timer.h"

#include <QObject>

class CoreEngineHost;
class LibraryEvents;
class SoundSettings;
class StateEvents;

// The play schedule and the sleep and wake events joined to the program:
// their checks run on the timer registry's schedule and sleep/wake ticks,
// the engine's questions about them are answered here (the minimum play time
// being counted, the next scheduled start, a sleep holding the program), and
// the mood file's and the library's calls reach them (a schedule read or
// merged starts again, an emptied one stops). Construction sets both
// modules' run state to its first values, as the program's start does.
// Main thread only.
class TimedPlay : public QObject {
    Q_OBJECT

public:
    TimedPlay(CoreEngineHost& host, StateEvents& state, LibraryEvents& library);
    ~TimedPlay() override;
    TimedPlay(const TimedPlay&) = delete;
    TimedPlay& operator=(const TimedPlay&) = delete;

    // A scheduled mood change starts its fade-down early by the fade-down
    // time: from now on the schedule follows every change of it.
    void followFadeDownTime(SoundSettings& settings);

    // Seconds of the sleep fade-down and of the wake fade-up (as kept, which
    // the preferences file limits to 0..SleepWakeSettings::kMaxFadeTime).
    int sleepFadeTime() const;
    // Sets the fade time, limited to 0..kMaxFadeTime, and aims both events
    // that much early so the fades end at the set times; every window that
    // shows it hears sleepFadeTimeChanged.
    void setSleepFadeTime(int seconds);

Q_SIGNALS:
    void sleepFadeTimeChanged(int seconds);

private:
    CoreEngineHost& m_host;
    CarbonTimer::TickRegistration m_sleepWakeTick;
    CarbonTimer::TickRegistration m_scheduleTick;
};
