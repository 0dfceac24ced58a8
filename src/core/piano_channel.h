#pragma once

#include <QObject>
#include <QStringList>

class MoodEngine;

// The piano keyboard's own channel of the synthesizer (channel 3, beside the
// playing mood's three instruments): the one way the keyboard window plays
// its notes and chooses its instrument. Main thread only.
class PianoChannel : public QObject {
    Q_OBJECT
public:
    explicit PianoChannel(MoodEngine& engine, QObject* parent = nullptr);

    // Starts note (limited to 0..127 by the engine) at velocity 1..127, or
    // with velocity 0 ends it. Failures go to the error handler.
    void playNote(int note, int velocity);
    // General MIDI program 1..128. Failures go to the error handler.
    void setInstrument(int program);
    // Gets the instrument ready for the first key: the keyboard window calls
    // it as it opens. The channel's program, which otherwise waits for the
    // first note, is selected now, and in the live program a SoundFont no
    // instrument has needed yet starts loading, so that a key pressed
    // meanwhile sounds as soon as the bank is in. Failures go to the error
    // handler.
    void prepare();
    int instrument() const { return m_program; }

    // The keyboard's saved settings, kept in the preferences.
    struct Settings {
        int key = 0; // transposition 0..11
        int octave = 5; // 0..7
        int velocity = 64; // 0..128
        bool sustain = false;
        bool allInstruments = false; // the menu lists every instrument
        int instrumentRow = 0;
        int top = 0; // the window's place; 0, 0 before it was ever shown
        int left = 0;
        // The place is the first start's, which names a place below the main
        // window: read, never written.
        bool firstPlace = false;
        bool shown = false; // open, so it opens again at the next start
    };
    // Read values out of range come back limited.
    static Settings settings();
    static void setSettings(const Settings& s);
    // The General MIDI names of programs 1..128, in order.
    static QStringList instrumentNames();

Q_SIGNALS:
    // A key went down (velocity > 0) or up on the channel.
    void notePlayed(int note, int velocity);

private:
    MoodEngine& m_engine;
    int m_program = 1;
};
