#pragma once

#include <QList>

#include <functional>

// The piano keyboard's held and sounding notes: which keys are down (by the
// mouse or by a computer key), which notes the keyboard has started and not
// yet ended, and sustain. Everything it does goes out through Outputs, so the
// window and the tests share it. Main thread only.
class PianoNotes {
public:
    struct Outputs {
        std::function<void(int note, int velocity)> note; // velocity 0 ends it
        std::function<void(int keyIndex, bool pressed)> showKey;
        std::function<void(int note)> offerScaleNote; // each newly held note
    };
    explicit PianoNotes(Outputs out);

    int velocity() const { return m_velocity; }
    void setVelocity(int velocity);
    bool sustain() const { return m_sustain; }
    // Switching sustain off ends every note.
    void setSustain(bool on);

    // Presses key 0..59, held by computer key `code`, or -1 for the mouse.
    // The note-on goes out on every press, also for a note already sounding.
    void press(int keyIndex, int code, int octave, bool shift, int key);
    // The mouse let go of the key its press began on.
    void releaseMouse(int keyIndex);
    // The computer key `code` went up.
    void releaseCode(int code);
    // Every key held by a computer key goes up (the window lost the focus,
    // so their releases would never arrive).
    void releaseAllCodes();
    // Ends every note of the keyboard, held or sustained, with exactly one
    // note-off each, and shows every key released. Sustain stays as it was.
    void stopAll();

    bool holdsCode(int code) const { return m_activeCodes.contains(code); }
    bool anyCodeHeld() const;
    const QList<int>& activeNotes() const { return m_activeNotes; }
    const QList<int>& playingNotes() const { return m_playingNotes; }
    // Key 0..59 is shown pressed.
    bool keyShownPressed(int keyIndex) const;

private:
    void stopNote(qsizetype position, bool sendNoteOff);
    void release(qsizetype position) { stopNote(position, !m_sustain); }

    Outputs m_out;
    int m_velocity = 64;
    bool m_sustain = false;
    // Parallel lists, one entry per held key: its note, the computer key
    // holding it (-1: the mouse) and its key index (negative for a black key).
    QList<int> m_activeNotes;
    QList<int> m_activeCodes;
    QList<int> m_activeKeys;
    QList<int> m_playingNotes; // held notes and those kept by sustain
    QList<int> m_shownPressed;
};
