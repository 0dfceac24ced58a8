#include "core/piano_channel.h"

#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "model/mood.h"
#include "services/globals.h"

#include <algorithm>

PianoChannel::PianoChannel(QObject* parent)
    : QObject(parent)
{
}

void PianoChannel::playNote(int note, int velocity)
{
    velocity = std::clamp(velocity, 0, 127);
    // Before the engine starts and after it stops there is nothing to play.
    if (!MoodSound::hasNotePlayer())
        return;
    MoodSound::PianoPlayerNote(note, velocity);
    Q_EMIT notePlayed(note, velocity);
}

void PianoChannel::setInstrument(int program)
{
    m_program = std::clamp(program, 1, 128);
    if (MoodSound::hasNotePlayer())
        MoodSound::PianoPlayerInstrument(m_program);
}

PianoChannel::Settings PianoChannel::settings()
{
    Settings s;
    s.key = std::clamp(Globals::PianoKey, 0, 11);
    s.octave = std::clamp(Globals::PianoOctave, 0, 7);
    s.velocity = std::clamp(Globals::pianoKeyVel, 0, 128);
    s.sustain = Globals::pianoHoldNotes;
    s.allInstruments = Globals::pianoAllInst;
    s.instrumentRow = Globals::pianoInstNum;
    s.top = Globals::KeyboardTop;
    s.left = Globals::KeyboardLeft;
    s.shown = Globals::ShowKeyboard;
    return s;
}

void PianoChannel::setSettings(const Settings& s)
{
    Globals::PianoKey = s.key;
    Globals::PianoOctave = s.octave;
    Globals::pianoKeyVel = s.velocity;
    Globals::pianoHoldNotes = s.sustain;
    Globals::pianoAllInst = s.allInstruments;
    Globals::pianoInstNum = s.instrumentRow;
    Globals::KeyboardTop = s.top;
    Globals::KeyboardLeft = s.left;
    Globals::ShowKeyboard = s.shown;
}

QStringList PianoChannel::instrumentNames()
{
    return Mood::InstrumentName;
}
