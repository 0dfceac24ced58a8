#pragma once

#include <QString>

// A colour block of the note colours window, 0..255 per component.
struct NoteColour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// A note of the playing mood began or ended, for the windows that follow the
// notes; sent only while one of them is on. A begun note swings a chime tube
// with a strength proportional to its velocity (while `chime`), and fills its
// slot's block in its instrument's column of the colours window (while
// `colours`); an ended note clears that block (while `colours`).
struct NoteEvent {
    bool began = false; // false: the note ended
    int inst = 0; // instrument 0..2
    int slot = 0; // note slot 0..15
    int velocity = 0; // 0..127, of a begun note
    NoteColour colour; // a begun note's block, while `colours`
    bool chime = false; // the chimes follow the note
    bool colours = false; // the colours window follows the note

    // An ended note, for the colours window.
    static NoteEvent ended(int inst, int slot)
    {
        NoteEvent note;
        note.inst = inst;
        note.slot = slot;
        note.colours = true;
        return note;
    }
    // A begun note with its velocity.
    static NoteEvent begun(int inst, int slot, int velocity)
    {
        NoteEvent note;
        note.began = true;
        note.inst = inst;
        note.slot = slot;
        note.velocity = velocity;
        return note;
    }
};

// The sound engine's events, for the windows and the program state above it
// (now-playing lines, mood lists, chimes, colours, recording), which the
// engine may not include. Only events: what the engine needs to know of the
// layers above is given to it as values (the schedule's counting and minimum
// play time in MoodEngine::moodTimer, the sleep fade's hold on the timer
// registry, CarbonTimer::sleepHold) or through an interface it is handed
// (MoodEngine::setSchedule), and what it does it does through its own
// commands. Periodic work (saving, the schedule, sleep and wake, the
// recording's sign, the picture timer, the synthesizer restart) is not called
// through here: its owner registers it on a tick of the timer registry
// (CarbonTimer::onTick). Every method does nothing by default; the program's
// core installs a host that announces them as signals, and tests install
// recorders. At most 12 events (a lint test counts them): a new need is a
// value or a command first.
// Main thread only.
class EngineHost {
public:
    virtual ~EngineHost() = default;

    // --- Windows that follow the notes -----------------------------------
    // A note of the playing mood began or ended (see NoteEvent).
    virtual void NoteChanged(const NoteEvent& note) { (void)note; }
    // The playing mood's note slots were counted anew (its instruments and
    // their note lengths were set up): the colours window, while its switch
    // is on, lays out its grid for them.
    virtual void noteSlotsChanged() { }

    // --- The playing mood -------------------------------------------------
    // SetMood made mood current: its sound is set up and plays unless
    // paused. Everything that shows the playing mood (its name, key,
    // instruments and soundfiles, its row's marker, the highlighted theme)
    // shows it anew.
    virtual void MoodStarted(int mood) { (void)mood; }
    // The playing mood's key wandered (its random key change): the lines
    // that show the key show it anew.
    virtual void KeyChanged() { }
    // Mood's soundfiles were set up again (found, opened or chosen anew):
    // what shows its soundfiles shows them anew.
    virtual void SoundfilesChanged(int mood) { (void)mood; }
    // The mood that comes next (by the mood timer, or the next-mood line's
    // text) changed. A change of the schedule is the schedule's event alone.
    virtual void nextMoodChanged() { }

    // --- Player --------------------------------------------------------------
    // What the engine changed of the player on its own (a mood's start, a
    // schedule row, a level read from a file), for whoever shows it; the
    // player's own commands are announced by the player. Nothing here names
    // a window: what shows these values is chosen above.
    // Play or pause was set, or shown anew at a mood's start.
    virtual void playStateChanged(bool playing) { (void)playing; }
    // The level, mute or reach of slider 0..3 (overall, instruments,
    // soundfiles, tempo) changed.
    virtual void levelChanged(int slider) { (void)slider; }
    // The mood timer was switched on or off, its play order changed, or the
    // seconds its count runs to (MoodSound::MoodTimerTotal) changed.
    virtual void moodTimerChanged() { }
    // The mood timer's (or a schedule row's) count moved on or started again.
    virtual void moodTimeCounted() { }

    // --- Synthesizers --------------------------------------------------------
    // Synthesizer `synth` (1-based), chosen earlier and loading on the
    // loader thread since, did not load: the engine has put another in its
    // place (MoodSound::synthNum), and whoever offered the choice tells the
    // user.
    virtual void synthLoadFailed(int synth) { (void)synth; }

    // --- Recording ---------------------------------------------------------
    // Sound was begun or stopped while the recording follows the play
    // (SoundSwitches::GlimWaverPausesRecording) and stands the other way: the
    // recording's owner pauses a running recording or resumes a paused one.
    virtual void recordingFollowsPlay() { }
};

namespace MoodSound {
// Installs the host; nullptr puts back the default, which does nothing.
void setHost(EngineHost* host);
EngineHost& host();
} // namespace MoodSound
