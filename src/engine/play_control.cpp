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

using CarbonTimer::timerSet;

namespace MoodSound {

void PauseResumePlay()
{
    ErrorReporter::Guarded([] {
        if (engine().play.PlayIt)
            BeginSound();
        else
            StopSound();
        if (SoundSwitches::GlimWaverPausesRecording && engine().play.PlayIt == engine().recording.RecordPaused)
            host().recordingFollowsPlay();
    });
}

void BeginSound()
{
    ErrorReporter::Guarded([] {
        QTNotePlayer& player = notePlayer();
        if (engine().play.fadeUpMoodOK) {
            // A fade-up that interrupts a fade-down goes on from where it stood.
            engine().play.fadeMoodVol = engine().play.fadeDnMood ? player.GetMasterVolume() : 0;
            engine().play.fadeTime = 0;
        } else {
            engine().play.fadeMoodVol = engine().play.MasterVolSet;
        }
        engine().play.fadeUpMood = engine().play.fadeUpMoodOK;
        engine().play.fadeDnMood = false;
        timerSet(CarbonTimer::theFadeTimer).Start();
        timerSet(CarbonTimer::theSoundEffectsTimer).Start();
        UpdateInstrumentSound();
        UpdateSoundfileSound();
        // A fade-up starts where its curve has the level it starts from.
        if (engine().play.fadeUpMood)
            player.FadeMasterVolume(engine().play.fadeMoodVol, engine().play.MasterVolSet,
                engine().play.MasterVolSet > 0
                    ? FadeGain(engine().play.fadeMoodVol / static_cast<double>(engine().play.MasterVolSet))
                    : 0.0,
                0);
        else
            player.SetMasterVolume(engine().play.fadeMoodVol);
    });
}

void StopSound()
{
    ErrorReporter::Guarded([] {
        timerSet(CarbonTimer::theSoundEffectsTimer).Stop();
        timerSet(CarbonTimer::theFadeTimer).Stop();
        KillInstruments();
        PlaySoundfileSounds(false);
    });
}

void UpdatePlayIt()
{
    ErrorReporter::Guarded([] { host().playStateChanged(engine().play.PlayIt); });
}

} // namespace MoodSound

namespace CarbonTimer {

void stopAllTimers()
{
    for (const auto* set : { &theDoSaveTimer, &theOneSecTimer, &theRecSignTimer, &theRestartTimer,
             &theTODeventTimer, &theWakeEventTimer })
        timerSet(*set).Stop();
    MoodSound::StopSound();
}

} // namespace CarbonTimer
