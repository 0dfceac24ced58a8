/*
 * Stands between the keyboard window and the engine's piano player, limiting what goes in and
 * passing on calls only while the engine has a note player. Notes go to the engine first and are
 * then announced by notePlayed. The keyboard's saved settings live in the KeyboardSettings globals
 * rather than in the object, so the static functions work without a PianoChannel.
 */
#include "core/piano_channel.h"

#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "model/mood.h"
#include "services/globals.h"
#include "state/window_settings.h"

#include <algorithm>

PianoChannel::PianoChannel(MoodEngine& engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
{
}

void PianoChannel::playNote(int note, int velocity)
{
    // Saved settings allow a velocity of 128, which is played and announced as 127.
    velocity = std::clamp(velocity, 0, 127);
    // Before the engine starts and after it stops there is nothing to play.
    if (!m_engine.hasNotePlayer())
        return;
    m_engine.PianoPlayerNote(note, velocity);
    Q_EMIT notePlayed(note, velocity);
}

void PianoChannel::setInstrument(int program)
{
    // The choice is kept even with no note player, so instrument() already reports it; 0 becomes 1
    // and 200 becomes 128.
    m_program = std::clamp(program, 1, 128);
    if (m_engine.hasNotePlayer())
        m_engine.PianoPlayerInstrument(m_program);
}

void PianoChannel::prepare()
{
    if (m_engine.hasNotePlayer())
        m_engine.PianoPlayerReady();
}

PianoChannel::Settings PianoChannel::settings()
{
    Settings s;
    s.key = std::clamp(KeyboardSettings::PianoKey, 0, 11);
    s.octave = std::clamp(KeyboardSettings::PianoOctave, 0, 7);
    s.velocity = std::clamp(KeyboardSettings::pianoKeyVel, 0, 128);
    s.sustain = KeyboardSettings::pianoHoldNotes;
    s.allInstruments = KeyboardSettings::pianoAllInst;
    s.instrumentRow = KeyboardSettings::pianoInstNum;
    s.top = KeyboardSettings::KeyboardTop;
    s.left = KeyboardSettings::KeyboardLeft;
    s.firstPlace = KeyboardSettings::AtFirstRunPlace();
    s.shown = KeyboardSettings::ShowKeyboard;
    return s;
}

// Stores the values as given; limits apply on reading, so an octave saved as 9 comes back from
// settings() as 7.
void PianoChannel::setSettings(const Settings& s)
{
    KeyboardSettings::PianoKey = s.key;
    KeyboardSettings::PianoOctave = s.octave;
    KeyboardSettings::pianoKeyVel = s.velocity;
    KeyboardSettings::pianoHoldNotes = s.sustain;
    KeyboardSettings::pianoAllInst = s.allInstruments;
    KeyboardSettings::pianoInstNum = s.instrumentRow;
    KeyboardSettings::KeyboardTop = s.top;
    KeyboardSettings::KeyboardLeft = s.left;
    KeyboardSettings::ShowKeyboard = s.shown;
}

QStringList PianoChannel::instrumentNames()
{
    return Mood::InstrumentName;
}
