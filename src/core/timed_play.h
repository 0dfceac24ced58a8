#pragma once

#include "engine/timing/carbon_timer.h"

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
class TimedPlay {
public:
    TimedPlay(CoreEngineHost& host, StateEvents& state, LibraryEvents& library);
    ~TimedPlay();
    TimedPlay(const TimedPlay&) = delete;
    TimedPlay& operator=(const TimedPlay&) = delete;

    // A scheduled mood change starts its fade-down early by the fade-down
    // time: from now on the schedule follows every change of it.
    void followFadeDownTime(SoundSettings& settings);

private:
    CoreEngineHost& m_host;
    CarbonTimer::TickRegistration m_sleepWakeTick;
    CarbonTimer::TickRegistration m_scheduleTick;
};
