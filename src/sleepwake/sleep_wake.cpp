#include "sleepwake/sleep_wake.h"

#include "engine/instruments/instrument_voices.h"
#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "sleepwake/sleep_wake_computer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sleepWake {
namespace {

// Each check is one step of a fade: the one-second tick's period.
constexpr double kStepSeconds = 1.0;

SleepWakeComputer& computer()
{
    return sleepWakeComputer::installed();
}

FadeSound*& soundInUse()
{
    static FadeSound* sound = nullptr;
    return sound;
}

FadeSound& sound()
{
    static FadeSound commands;
    FadeSound* s = soundInUse();
    return s ? *s : commands;
}

// The fade's volume at its present place, truncated toward zero. A fade time
// of 0 has no way to go: the sleep fade is at silence and the wake fade at
// its level at once.
int volumeNow()
{
    const int total = fadeSeconds();
    const double from = state.wakeUp ? state.startVol : state.fadeFrom;
    const double v = total > 0 ? from * (state.FadeTime / total) : (state.wakeUp ? state.startVol : 0.0);
    return GlobalMethods::truncated(GlobalMethods::Limit(v, 0, 100));
}

// Puts setVolNext in use as the overall volume. The user's stored level
// (the player's overall level) is left alone, so whatever is saved meanwhile keeps it.
void setVol(MoodEngine& engine)
{
    engine.play.MasterVolSet = state.setVolNext;
    sound().applyOverallVolume(engine);
    state.lastVol = engine.play.MasterVolSet;
}

// Whether the step under way began or ended a fade, for DoEventUpdate's
// and fadeVolume's answer.
bool stepChanged = false;

// The running fade ends. The event of that fade is handled; the other one,
// if it came due during the fade, stays pending and starts at the next check.
void endFade()
{
    state.Fade = false;
    (state.wakeUp ? myWakeTimer : mySleepTimer).eventHappened = false;
    stepChanged = true;
}

void beginVolumeChange(MoodEngine& engine)
{
    const bool fadeUpWas = engine.play.fadeUpMoodOK;
    state.startVol = engine.play.MasterVolSet;
    state.TimeStep = kStepSeconds;
    if (state.wakeUp) {
        mySleepTimer.eventHappened = false;
        if (computer().isSetToWake())
            computer().doCancelWake();
        if (engine.play.PlayIt) {
            endFade();
        } else {
            // Play starts at volume 0, without the mood's own fade-up.
            engine.play.fadeUpMoodOK = false;
            state.FadeTime = 0;
            engine.play.PlayIt = true;
            sound().showPlayState(engine);
            state.setVolNext = 0;
            setVol(engine);
            sound().startOrStopSound(engine);
            engine.play.fadeUpMoodOK = fadeUpWas;
            state.Fade = true;
        }
        inProgress = false;
    } else {
        myWakeTimer.eventHappened = false;
        inProgress = true;
        if (engine.play.PlayIt) {
            // The fade falls from what is heard now. A mood's own fade under
            // way (play just started or resumed and fading up, a timed mood
            // change fading out) would otherwise go on under it, or be cut
            // short by its first step and leap back to the full level: it
            // stops where it stands, and the level it left is put in force.
            if (const std::optional<int> heard = sound().stopMoodFade(engine)) {
                state.setVolNext = *heard;
                setVol(engine);
            }
            state.fadeFrom = engine.play.MasterVolSet;
            if (computer().allowSleepWake())
                computer().doSetWake(false);
            state.TimeStep = -state.TimeStep;
            state.FadeTime = fadeSeconds();
            state.Fade = true;
        } else {
            // Paused: nothing to fade, play stays stopped, the computer stays awake.
            endFade();
        }
    }
    state.lastVol = engine.play.MasterVolSet;
    state.setVolNext = engine.play.MasterVolSet;
}

void continueVolumeChange(MoodEngine& engine)
{
    if (state.lastVol != engine.play.MasterVolSet) {
        // The overall volume was moved: the fade is off, the moved volume
        // stays and play is left as it is.
        resetSleepWake();
        endFade();
        computer().setWakeAndPutToSleep(true);
        return;
    }
    state.FadeTime = std::max(0.0, state.FadeTime + state.TimeStep);
    state.setVolNext = volumeNow();
    if (state.wakeUp) {
        if (state.setVolNext >= state.startVol) {
            state.setVolNext = GlobalMethods::truncated(state.startVol);
            endFade();
            computer().setWakeAndPutToSleep(true);
        }
        setVol(engine);
    } else if (state.setVolNext > 0) {
        setVol(engine);
    } else {
        endFade();
        engine.play.PlayIt = false;
        sound().showPlayState(engine);
        sound().startOrStopSound(engine);
        state.restorePending = true;
    }
}

// A second after the sleep fade stopped play: the volume goes back to its
// level from before the fade, ready for the next start, and the computer
// may sleep. A wake that came due meanwhile keeps it awake.
void finishSleep(MoodEngine& engine)
{
    state.restorePending = false;
    state.setVolNext = GlobalMethods::truncated(state.startVol);
    setVol(engine);
    computer().setWakeAndPutToSleep(myWakeTimer.eventHappened);
}

} // namespace

void FadeSound::applyOverallVolume(MoodEngine& engine)
{
    engine.SetMasterVol();
}

void FadeSound::showPlayState(MoodEngine& engine)
{
    engine.UpdatePlayIt();
}

void FadeSound::startOrStopSound(MoodEngine& engine)
{
    engine.PauseResumePlay();
}

std::optional<int> FadeSound::stopMoodFade(MoodEngine& engine)
{
    return engine.StopMoodFade();
}

void setSound(FadeSound* s)
{
    soundInUse() = s;
}

int fadeSeconds()
{
    return std::clamp(TotalFadeTime, 0, SleepWakeSettings::kMaxFadeTime);
}

bool DoEventUpdate(MoodEngine& engine)
{
    bool changed = false;
    ErrorReporter::Guarded([&engine, &changed] {
        if (state.restorePending)
            finishSleep(engine);
        if (timerWindowOpen) {
            if (windowClockTick)
                windowClockTick();
            return;
        }
        if (mySleepTimer.On || myWakeTimer.On) {
            // One reading of the clock serves both events.
            const qint64 wall = Clock::nowWallMSecs();
            if (mySleepTimer.On)
                mySleepTimer.checkAt(wall);
            if (myWakeTimer.On)
                myWakeTimer.checkAt(wall);
        }
        // An event that comes due while the other one's fade runs waits for
        // it to end, rather than stepping the same fade a second time.
        if (mySleepTimer.eventHappened && !(state.Fade && state.wakeUp))
            changed = fadeVolume(engine, false) || changed;
        if (myWakeTimer.eventHappened && !(state.Fade && !state.wakeUp) && !state.restorePending)
            changed = fadeVolume(engine, true) || changed;
    });
    return changed;
}

bool fadeVolume(MoodEngine& engine, bool wakeUp)
{
    stepChanged = false;
    ErrorReporter::Guarded([&engine, wakeUp] {
        state.wakeUp = wakeUp;
        if (state.Fade) {
            continueVolumeChange(engine);
        } else {
            stepChanged = true;
            beginVolumeChange(engine);
        }
    });
    return std::exchange(stepChanged, false);
}

void resetSleepWake()
{
    // An event never given a time (no preferences read yet) is at the
    // present moment, as a new event is.
    for (EventTimer* timer : { &mySleepTimer, &myWakeTimer })
        if (!timer->EventTime.isValid())
            timer->EventTime = Clock::now();
    mySleepTimer.initialize(fadeSeconds());
    myWakeTimer.initialize(fadeSeconds());
    // The wake event lies after the sleep event: a repeating wake at or
    // before it moves on by whole intervals.
    if (myWakeTimer.RecurringEvent && mySleepTimer.EventTime.isValid() && myWakeTimer.EventTime.isValid()) {
        const double behind = Clock::wallSecondsBetween(myWakeTimer.EventTime, mySleepTimer.EventTime);
        if (behind >= 0) {
            const double steps = std::floor(behind / myWakeTimer.EventInterval) + 1;
            myWakeTimer.EventTime = Clock::addWallSeconds(myWakeTimer.EventTime, steps * myWakeTimer.EventInterval);
        }
    }
}

void initializeSleepWake()
{
    ErrorReporter::Guarded([] {
        resetSleepWake();
        // Wake-ups an earlier run left behind are removed.
        if (computer().allowSleepWake())
            computer().doCancelWake();
    });
}

QString sleepText(bool on, const QDateTime& at)
{
    return on ? QStringLiteral("Sleep at ") + GlobalMethods::longTime12US(at) : QStringLiteral("Sleep off");
}

QString wakeText(bool on, const QDateTime& at)
{
    return on ? QStringLiteral("Wake at ") + GlobalMethods::longTime12US(at) : QStringLiteral("Wake off");
}

QString getSleepTime()
{
    return ErrorReporter::Guarded([] { return sleepText(mySleepTimer.On, mySleepTimer.EventTime); });
}

QString getWakeTime()
{
    return ErrorReporter::Guarded([] { return wakeText(myWakeTimer.On, myWakeTimer.EventTime); });
}

void resetModuleState()
{
    state = FadeState {};
    inProgress = false;
    windowClockTick = nullptr;
}

} // namespace sleepWake
