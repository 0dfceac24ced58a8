/*
 * Keeps five lists that turn key presses and releases into note, key picture and scale outputs. A
 * press sounds its note at once and adds an entry to the three parallel lists if the note is not
 * held yet. Releases look up that entry by computer key or mouse and hand its position to
 * stopNote, which drops it from the three lists together. Sustain withholds the note-off, so the
 * note stays in the playing list until stopAll ends it.
 */
#include "visual/piano_notes.h"

#include "visual/piano_keys.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

PianoNotes::PianoNotes(Outputs out)
    : m_out(std::move(out))
{
}

void PianoNotes::setVelocity(int velocity)
{
    m_velocity = std::clamp(velocity, 0, 128);
}

void PianoNotes::setSustain(bool on)
{
    m_sustain = on;
    if (!on)
        stopAll();
}

void PianoNotes::press(int keyIndex, int code, int octave, bool shift, int key)
{
    if (keyIndex < 0 || keyIndex >= PianoKeys::kKeyCount)
        return;
    // Key 1 is stored as -1. Key 0 is white, so the sign stays unambiguous.
    const int k = PianoKeys::isBlack(keyIndex) ? -keyIndex : keyIndex;
    if (!m_shownPressed.contains(keyIndex))
        m_shownPressed.append(keyIndex);
    if (m_out.showKey)
        m_out.showKey(keyIndex, true);
    const int note = PianoKeys::noteNumber(keyIndex, octave, shift, key);
    if (m_out.note)
        m_out.note(note, m_velocity);
    if (!m_playingNotes.contains(note))
        m_playingNotes.append(note);
    // Different keys can reach one note: key 12 at octave 5 and key 0 at octave 6 both give 72
    // when key is 0. The second press sounds again but gets no entry, so a note is held at most
    // once.
    if (m_activeNotes.contains(note))
        return;
    if (m_out.offerScaleNote)
        m_out.offerScaleNote(note);
    m_activeNotes.append(note);
    m_activeCodes.append(code);
    m_activeKeys.append(k);
}

void PianoNotes::stopNote(qsizetype position, bool sendNoteOff)
{
    const int note = m_activeNotes.at(position);
    const int keyIndex = std::abs(m_activeKeys.at(position));
    m_shownPressed.removeAll(keyIndex);
    if (m_out.showKey)
        m_out.showKey(keyIndex, false);
    if (sendNoteOff) {
        if (m_out.note)
            m_out.note(note, 0);
        m_playingNotes.removeAll(note);
    }
    m_activeCodes.removeAt(position);
    m_activeNotes.removeAt(position);
    m_activeKeys.removeAt(position);
}

void PianoNotes::releaseMouse(int keyIndex)
{
    // Found by the key and the mouse, not by recomputing its note: the
    // octave, the key or Shift may have changed while the button was down.
    const int k = PianoKeys::isBlack(keyIndex) ? -keyIndex : keyIndex;
    for (qsizetype p = 0; p < m_activeKeys.size(); ++p) {
        if (m_activeKeys.at(p) == k && m_activeCodes.at(p) == -1) {
            release(p);
            return;
        }
    }
    // A press that held no entry of its own (its note was already held)
    // still showed the key pressed.
    if (m_shownPressed.contains(keyIndex) && !m_activeKeys.contains(k)) {
        m_shownPressed.removeAll(keyIndex);
        if (m_out.showKey)
            m_out.showKey(keyIndex, false);
    }
}

void PianoNotes::releaseCode(int code)
{
    if (code < 0)
        return;
    const qsizetype p = m_activeCodes.indexOf(code);
    if (p >= 0)
        release(p);
}

void PianoNotes::releaseAllCodes()
{
    // Backwards, because release removes the entry and shifts those after it.
    for (qsizetype p = m_activeCodes.size() - 1; p >= 0; --p) {
        if (m_activeCodes.at(p) >= 0)
            release(p);
    }
}

bool PianoNotes::anyCodeHeld() const
{
    return std::any_of(m_activeCodes.begin(), m_activeCodes.end(), [](int c) { return c >= 0; });
}

void PianoNotes::stopAll()
{
    for (qsizetype p = m_activeNotes.size() - 1; p >= 0; --p)
        stopNote(p, true);
    // stopNote has already taken the held notes out, so only sustained ones remain here.
    for (qsizetype p = m_playingNotes.size() - 1; p >= 0; --p) {
        const int note = m_playingNotes.takeAt(p);
        if (m_out.note)
            m_out.note(note, 0);
    }
    for (int keyIndex : std::exchange(m_shownPressed, {})) {
        if (m_out.showKey)
            m_out.showKey(keyIndex, false);
    }
}

bool PianoNotes::keyShownPressed(int keyIndex) const
{
    return m_shownPressed.contains(keyIndex);
}
