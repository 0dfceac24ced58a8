/*
 * Passes the engine's instrument, piano keyboard and volume calls on to the note player, reached
 * through one accessor that throws when there is none. The piano calls and the loop over all
 * instruments run inside ErrorReporter::Guarded, while SetInstNum, SetInstrumentVolume and
 * SetMasterVol let the exception reach their caller.
 */
#include "engine/instruments/instrument_voices.h"

#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/sound_effects.h"
#include "engine/soundfiles/soundfiles.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"

namespace MoodSound {
namespace {

constexpr int kPianoChannel = 3;

} // namespace
} // namespace MoodSound

using namespace MoodSound;

QTNotePlayer& MoodEngine::notePlayer() const
{
    if (m_player == nullptr)
        throw NilObjectException(QStringLiteral("no note player"));
    return *m_player;
}

void MoodEngine::SetInstNum(int i, int n)
{
    notePlayer().SetInstrumentNumber(i, n);
}

void MoodEngine::PianoPlayerInstrument(int n)
{
    ErrorReporter::Guarded([this, n] { notePlayer().SetInstrumentNumber(kPianoChannel, n); });
}

void MoodEngine::PianoPlayerNote(int pitch, int velocity)
{
    // Pan and volume go out ahead of every note, so a key sounds the same whatever the channel was
    // set to before.
    ErrorReporter::Guarded([=, this] {
        QTNotePlayer& p = notePlayer();
        p.SetPan(kPianoChannel, 64);
        p.SetChannelVolume(kPianoChannel, 100, 100);
        p.PlayNote(kPianoChannel, pitch, velocity);
    });
}

void MoodEngine::PianoPlayerReady()
{
    ErrorReporter::Guarded([this] { notePlayer().SelectWaitingProgram(kPianoChannel); });
}

void MoodEngine::SetInstrumentVolume(int i)
{
    notePlayer().SetChannelVolume(i, Mood::cellInt(Mood::Num, RelativeVolume + i), play.InstrumentVol);
}

void MoodEngine::SetInstrumentsVolumes()
{
    ErrorReporter::Guarded([this] {
        for (int i = 0; i < kInstruments; ++i)
            SetInstrumentVolume(i);
    });
}

void MoodEngine::SetMasterVol()
{
    // A new master volume cancels a fade-up, but a fade-down goes on with the new volume as its
    // starting level. Its gain is worked out below only when fadeDnMoodVolTime is above 0, since
    // that time is the divisor.
    play.fadeUpMood = false;
    if (play.fadeDnMood)
        play.fadeMoodVol = play.MasterVolSet;
    playback.SetSoundfileVolumes(SoundfileStart::GoalOnly, play.MasterVolSet);
    // A fade-down under way goes on from the same place on its curve at the
    // new volume, rather than back to full level until its next tick.
    if (play.fadeDnMood && play.fadeDnMoodVolTime > 0)
        notePlayer().FadeMasterVolume(play.MasterVolSet, play.MasterVolSet,
            FadeGain(play.fadeTime / play.fadeDnMoodVolTime), 0);
    else
        notePlayer().SetMasterVolume(play.MasterVolSet);
}
