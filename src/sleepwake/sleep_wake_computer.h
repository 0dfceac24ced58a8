#pragma once

// Putting the computer to sleep at the end of a sleep fade and waking it
// before the wake time (module sleepWakeComputer), as the sleep and wake
// events use it. The events only ask; how a wake-up is scheduled, verified
// and removed, and how the computer is suspended, belongs to the installed
// backend. The default backend does nothing and schedules no wake-up, so
// without one the fades run and the computer is never put to sleep.
// Main thread only.
class SleepWakeComputer {
public:
    virtual ~SleepWakeComputer() = default;

    // The computer sleep and wake option is on.
    virtual bool allowSleepWake() const;
    // A wake-up of ours is scheduled (and was verified when it was set).
    virtual bool isSetToWake() const { return false; }
    // Schedules the computer's wake-up ahead of the wake event's time; the
    // work runs in the background and reports when it is done. retry is
    // true for the backend's own later attempts.
    virtual void doSetWake(bool retry) { (void)retry; }
    // Removes every wake-up of ours that is still scheduled.
    virtual void doCancelWake() { }
    // At the end of a fade. wakeUp false (the sleep fade ended): when the
    // option is on and a wake-up is verified, suspends the computer, and
    // after it resumed removes what is left of the wake-up. wakeUp true (the
    // wake fade ended or a fade was cancelled): removes a wake-up still
    // scheduled.
    virtual void setWakeAndPutToSleep(bool wakeUp) { (void)wakeUp; }
};

namespace sleepWakeComputer {
// The backend in use; nullptr puts back the default, which does nothing.
void install(SleepWakeComputer* computer);
SleepWakeComputer& installed();
} // namespace sleepWakeComputer
