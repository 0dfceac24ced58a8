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

QTNotePlayer* installedPlayer = nullptr;

QTNotePlayer& player()
{
    return notePlayer();
}

} // namespace

QTNotePlayer& notePlayer()
{
    if (installedPlayer == nullptr)
        throw NilObjectException(QStringLiteral("no note player"));
    return *installedPlayer;
}

bool hasNotePlayer()
{
    return installedPlayer != nullptr;
}

void setNotePlayer(QTNotePlayer* player)
{
    installedPlayer = player;
}

void SetInstNum(int i, int n)
{
    player().SetInstrumentNumber(i, n);
}

void PianoPlayerInstrument(int n)
{
    ErrorReporter::Guarded([n] { player().SetInstrumentNumber(kPianoChannel, n); });
}

void PianoPlayerNote(int pitch, int velocity)
{
    ErrorReporter::Guarded([=] {
        QTNotePlayer& p = player();
        p.SetPan(kPianoChannel, 64);
        p.SetChannelVolume(kPianoChannel, 100, 100);
        p.PlayNote(kPianoChannel, pitch, velocity);
    });
}

void PianoPlayerReady()
{
    ErrorReporter::Guarded([] { player().SelectWaitingProgram(kPianoChannel); });
}

} // namespace MoodSound

using namespace MoodSound;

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
    play.fadeUpMood = false;
    if (play.fadeDnMood)
        play.fadeMoodVol = play.MasterVolSet;
    SetSoundfileVolumes(SoundfileStart::GoalOnly, play.MasterVolSet);
    // A fade-down under way goes on from the same place on its curve at the
    // new volume, rather than back to full level until its next tick.
    if (play.fadeDnMood && play.fadeDnMoodVolTime > 0)
        notePlayer().FadeMasterVolume(play.MasterVolSet, play.MasterVolSet,
            FadeGain(play.fadeTime / play.fadeDnMoodVolTime), 0);
    else
        notePlayer().SetMasterVolume(play.MasterVolSet);
}
