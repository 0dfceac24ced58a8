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

void SetInstrumentVolume(int i)
{
    player().SetChannelVolume(i, Mood::cellInt(Mood::Num, RelativeVolume + i), engine().play.InstrumentVol);
}

void SetInstrumentsVolumes()
{
    ErrorReporter::Guarded([] {
        for (int i = 0; i < kInstruments; ++i)
            SetInstrumentVolume(i);
    });
}

void SetMasterVol()
{
    engine().play.fadeUpMood = false;
    if (engine().play.fadeDnMood)
        engine().play.fadeMoodVol = engine().play.MasterVolSet;
    SetSoundfileVolumes(SoundfileStart::GoalOnly, engine().play.MasterVolSet);
    // A fade-down under way goes on from the same place on its curve at the
    // new volume, rather than back to full level until its next tick.
    if (engine().play.fadeDnMood && engine().play.fadeDnMoodVolTime > 0)
        player().FadeMasterVolume(engine().play.MasterVolSet, engine().play.MasterVolSet,
            FadeGain(engine().play.fadeTime / engine().play.fadeDnMoodVolTime), 0);
    else
        player().SetMasterVolume(engine().play.MasterVolSet);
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

} // namespace MoodSound
