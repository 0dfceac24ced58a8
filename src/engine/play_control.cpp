#include "engine/play_control.h"

#include "engine/instruments/instrument_voices.h"
#include "engine/engine_host.h"
#include "engine/instruments/note_scheduler.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/sound_effects.h"
#include "engine/sound_switches.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/carbon_timer.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <algorithm>
#include <cmath>

using CarbonTimer::timerSet;
using namespace MoodSound;

void MoodEngine::PauseResumePlay()
{
    ErrorReporter::Guarded([this] {
        if (play.PlayIt)
            BeginSound();
        else
            StopSound();
        if (SoundSwitches::GlimWaverPausesRecording && play.PlayIt == recording.RecordPaused)
            host().recordingFollowsPlay();
    });
}

void MoodEngine::BeginSound()
{
    ErrorReporter::Guarded([this] {
        QTNotePlayer& player = notePlayer();
        if (play.fadeUpMoodOK) {
            // A fade-up that interrupts a fade-down goes on from where it stood.
            play.fadeMoodVol = play.fadeDnMood ? player.GetMasterVolume() : 0;
            play.fadeTime = 0;
        } else {
            play.fadeMoodVol = play.MasterVolSet;
        }
        play.fadeUpMood = play.fadeUpMoodOK;
        play.fadeDnMood = false;
        // Over a silent mix (the program's start, a resume once the last
        // notes have died away) the fade starts at once, and the soundfiles
        // come in under it: the sound rises from the moment play starts.
        // Over sound still ringing (a pause a moment ago, a mood change's
        // last notes) the fade first comes down over a few ms, and the
        // soundfiles wait for its first tick, so nothing bursts.
        play.fadeUpOverSilence = play.fadeUpMood && player.MixSilent();
        timerSet(CarbonTimer::theFadeTimer).Start();
        timerSet(CarbonTimer::theSoundEffectsTimer).Start();
        scheduler.UpdateInstrumentSound();
        playback.UpdateSoundfileSound();
        if (play.fadeUpMood) {
            // A fade-up starts where its curve has the level it starts
            // from and moves on at once towards the first tick's place, as
            // each tick moves towards the next one's (DoMoodFade).
            const double period = timerSet(CarbonTimer::theSoundEffectsTimer).Period;
            const auto gainOf = [this](double place) {
                return play.MasterVolSet > 0 ? FadeGain(place / play.MasterVolSet) : 0.0;
            };
            const double firstTick = play.fadeUpMoodVolTime > 0
                ? play.fadeMoodVol + (play.MasterVolSet - play.fadeMoodVol) * period / play.fadeUpMoodVolTime
                : static_cast<double>(play.MasterVolSet);
            // Over silence it starts at the curve's foot rather than at
            // silence itself, so that its first glide, too, rises in even
            // steps of decibels instead of leaping up from nothing.
            const double foot = std::pow(10.0, -kFadeRangeDb / 20);
            const double from = play.fadeUpOverSilence && play.MasterVolSet > 0
                ? std::max(gainOf(play.fadeMoodVol), foot)
                : gainOf(play.fadeMoodVol);
            player.StartFadeUp(play.fadeMoodVol, play.MasterVolSet, from, gainOf(firstTick), period);
        } else {
            player.SetMasterVolume(play.fadeMoodVol);
        }
    });
}

void MoodEngine::StopSound()
{
    ErrorReporter::Guarded([this] {
        timerSet(CarbonTimer::theSoundEffectsTimer).Stop();
        timerSet(CarbonTimer::theFadeTimer).Stop();
        scheduler.KillInstruments();
        playback.PlaySoundfileSounds(false);
    });
}

void MoodEngine::UpdatePlayIt()
{
    ErrorReporter::Guarded([this] { host().playStateChanged(play.PlayIt); });
}

namespace CarbonTimer {

void stopAllTimers(MoodEngine& engine)
{
    for (const auto* set : { &theDoSaveTimer, &theOneSecTimer, &theRecSignTimer, &theRestartTimer,
             &theTODeventTimer, &theWakeEventTimer })
        timerSet(*set).Stop();
    engine.StopSound();
}

} // namespace CarbonTimer
