#pragma once

#include "engine/timing/carbon_timer.h"
#include "engine/timing/event_timer.h"
#include "state/kept_settings.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The sleep and wake events and their volume fades (module sleepWake).
// Some seconds before the sleep time the overall volume falls one step a
// second from what is heard (a mood's own fade under way stops where it
// stands); at silence play stops, the volume is put back a second later and,
// with the computer option on, the computer is put to sleep. Some seconds
// before the wake time play starts at volume 0 and rises back to where it
// was. Both fades last TotalFadeTime steps and both events fire that many
// seconds early, so they end at about the set times. Moving the overall
// volume during a fade cancels it. From the start of a sleep event until the
// next wake event starts (inProgress) the one-second tick, the play schedule
// and autosave stand still.
//
// Everything is driven by DoEventUpdate, once a second from the timer
// registry's sleep/wake tick; it reads the wall clock (Clock::now()) through
// the two event timers, so a check after the computer slept sees the real
// time and fires what came due once. The fades set the overall volume in
// use (MoodSound::MasterVolSet) only: the user's stored level stays, so a
// quit or a save during a fade keeps the user's volume.
//
// Operations marked "failures go to the error handler" hand any failure to
// ErrorReporter::HandleError and return; the others pass them on.
// Main thread only.
class MoodEngine;

namespace sleepWake {

// The two events and the settings the preferences file keeps live with the
// preferences (SleepWakeSettings); these are their names here.
inline EventTimer& mySleepTimer = SleepWakeSettings::mySleepTimer;
inline EventTimer& myWakeTimer = SleepWakeSettings::myWakeTimer;
inline int& TotalFadeTime = SleepWakeSettings::TotalFadeTime;
inline bool& linkSleepWake = SleepWakeSettings::linkSleepWake;
inline int& sleepTimeDisplayMode = SleepWakeSettings::sleepTimeDisplayMode;
inline int& wakeTimeDisplayMode = SleepWakeSettings::wakeTimeDisplayMode;

// The run's state, never kept: a fade never outlives the run.
struct FadeState {
    bool timerWindowOpen = false; // the sleep and wake window is open: nothing fires, a fade holds
    bool Fade = false; // a fade is running
    bool wakeUp = false; // the step serves the wake event (else the sleep event)
    double startVol = 0; // overall volume when the fade began; the sleep fade puts it back at its end
    // The level the sleep fade falls from: what was heard when it began,
    // which is below startVol when a mood's own fade was under way.
    double fadeFrom = 0;
    double FadeTime = 0; // seconds along the fade: down from TotalFadeTime (sleep), up from 0 (wake)
    double TimeStep = 0; // change of FadeTime per step, negative for the sleep fade
    int setVolNext = 0; // the volume the next setVol applies
    int lastVol = 0; // MasterVolSet right after the fade last set it
    // The sleep fade has stopped play; the next check puts the volume back
    // and hands over to the computer's sleep (a second with events served,
    // never a wait inside the tick).
    bool restorePending = false;
    bool operator==(const FadeState&) const = default;
};
inline FadeState state;
inline bool& timerWindowOpen = state.timerWindowOpen;
inline bool& Fade = state.Fade;
// From the start of a sleep event until the next wake event starts: the
// timer registry's hold on the one-second, schedule and autosave ticks.
inline bool& inProgress = CarbonTimer::sleepHold;

// What the fades do to the sound of the engine they fade: the engine's
// commands by default; tests install a recorder to follow the levels second
// by second.
class FadeSound {
public:
    virtual ~FadeSound() = default;
    // Puts the engine's play.MasterVolSet in force (SetMasterVol).
    virtual void applyOverallVolume(MoodEngine& engine);
    // Shows the engine's play.PlayIt (UpdatePlayIt).
    virtual void showPlayState(MoodEngine& engine);
    // Starts or stops the sound as the engine's play.PlayIt says (PauseResumePlay).
    virtual void startOrStopSound(MoodEngine& engine);
    // Stops a mood fade under way where it stands and gives the overall
    // volume that sounds as loud as what is heard now; nothing when no mood
    // fade runs (StopMoodFade).
    virtual std::optional<int> stopMoodFade(MoodEngine& engine);
};
// nullptr puts back the engine's commands.
void setSound(FadeSound* sound);

// While the sleep and wake window is open the check only calls this (the
// window's clock display), when set.
inline std::function<void()> windowClockTick;

// The check, once a second, fading engine's volume. Returns whether the
// events' state changed: a fade began or ended (the events may have been
// re-armed with it), which the events' owner announces. Failures go to the
// error handler.
bool DoEventUpdate(MoodEngine& engine);
// One step of the sleep event (false) or the wake event (true): starts its
// fade, or moves the running fade on. Returns whether a fade began or ended.
// Failures go to the error handler.
bool fadeVolume(MoodEngine& engine, bool wakeUp);
// Re-arms both events at the fade time (initialize): past repeating events
// move to their next occurrence, an occurrence inside the fade time is
// passed over, and a repeating wake moves on until it lies after the sleep.
// Failures go to the caller.
void resetSleepWake();
// At start-up, after the preferences were read, before anything shows the
// events. Failures go to the error handler.
void initializeSleepWake();

// The status texts: "Sleep at 9:05:00 PM" or "Sleep off", "Wake at 7:00:00
// AM" or "Wake off". Failures go to the error handler ("").
QString getSleepTime();
QString getWakeTime();
// The same texts for any event.
QString sleepText(bool on, const QDateTime& at);
QString wakeText(bool on, const QDateTime& at);

// The fade time in use, limited to 0..kMaxFadeTime.
int fadeSeconds();

// The run's state back to its first values (the kept settings stay). For tests.
void resetModuleState();

} // namespace sleepWake
