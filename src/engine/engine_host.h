#pragma once

#include <QDateTime>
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

// The sound engine's calls up into the windows and the program state above
// it (now-playing lines, mood lists, chimes, colours, recording), which the
// engine may not include. Periodic work (saving, the schedule, sleep and
// wake, the recording's sign, the picture timer, the synthesizer restart) is
// not called through here: its owner registers it on a tick of the timer
// registry (CarbonTimer::onTick). Every method does nothing by default (ChangeMood
// excepted, see there); the application installs a host that forwards to its
// windows, and tests install recorders. Whoever needs a further call adds a
// virtual method here.
// Main thread only.
class EngineHost {
public:
    virtual ~EngineHost() = default;

    // --- Windows that follow the notes -----------------------------------
    // A note of the playing mood began or ended (see NoteEvent).
    virtual void NoteChanged(const NoteEvent& note) { (void)note; }
    // Shows or closes the colours window as its switch says, rebuilding its
    // grid for the largest MaxNotes.
    virtual void UpdateShowColors() { }

    // --- Status display and main window ----------------------------------
    // Rewrites the first status line with the playing mood's name and key.
    virtual void UpdateMusicalKey() { }
    // Refreshes the key, instruments and soundfiles lines of the status display.
    virtual void UpdateGWname() { }
    // Refreshes the next-mood line and the schedule time display.
    virtual void UpdateGWnext() { }
    // The minimum play time in seconds of the schedule row whose mood plays.
    virtual double ScheduleMinPlayTime() const { return 0; }
    // Highlights the playing mood and its themes in the main window's lists.
    virtual void hiliteSelectedMoodThemes() { }
    // Rows of the main window's moods list.
    virtual int MoodsListCount() const { return 0; }
    // Writes a cell of the moods list; column 0 repaints the row's speaker
    // marker from MoodSound::PlayIt.
    virtual void SetMoodsListCell(int row, int column, const QString& text)
    {
        (void)row;
        (void)column;
        (void)text;
    }
    // The main window's ChangeMood: the mood's row in the shown theme becomes
    // Globals::currentMoodRow, the previous row loses its marker, and
    // MoodSound::SetMood makes the mood current; with select the new row is
    // brought into view. The default does the row and SetMood, so moods change
    // without windows too; a window host does its own part and the same.
    virtual void ChangeMood(int mood, bool select);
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

    // --- Application ---------------------------------------------------------
    // The application is shutting down.
    virtual bool ShuttingDown() const { return false; }

    // --- Play schedule and sleep/wake --------------------------------------------
    // TimeOfDay.doTODcount: a schedule row's minimum play time is being
    // counted in MoodSound::MoodTimeCount.
    virtual bool ScheduleCounting() const { return false; }
    virtual void SetScheduleCounting(bool counting) { (void)counting; }
    // While the schedule is on and has a row: true, with the schedule's next
    // start (its event timer's EventTime) and the first row's mood.
    virtual bool NextScheduleStart(QDateTime& start, int& mood) const
    {
        (void)start;
        (void)mood;
        return false;
    }
    // From the start of a sleep fade until the next wake fade begins.
    virtual bool SleepFadeInProgress() const { return false; }

    // --- Soundfiles ----------------------------------------------------------
    // Globals.FormatSoundfiles: the display text of a soundfile list's
    // entries; with all false only those whose MoodSound::Available is set.
    virtual QString FormatSoundfiles(const QString& list, bool all) const
    {
        (void)list;
        (void)all;
        return {};
    }
    // Globals.UpdateMoodsListbox: writes text into that column of the mood's
    // row of the moods list when the shown theme lists the mood.
    virtual void UpdateMoodsListbox(int mood, int column, const QString& text)
    {
        (void)mood;
        (void)column;
        (void)text;
    }
    // Puts the playing mood's available soundfiles into the status display.
    virtual void UpdateGWsoundfiles() { }
    // The open mood editor's soundfile page: refills its list from the
    // folder table, re-reads the edited mood's selection, rebuilds the
    // remembered settings of every mood (MoodSound::SoundfileSettings).
    virtual void SetupSoundfilesListbox() { }
    virtual void SetupSoundfilesList() { }
    virtual void SaveSoundfileSettings() { }

    // --- Other windows -----------------------------------------------------
    // The open mood editor shows the edited mood's name again.
    virtual void MoodNameDisplay() { }
    // Rewrites the picture window's information line when that window is
    // visible; nothing when it is hidden.
    virtual void UpdateSceneGWname() { }
    // Pauses a running recording or resumes a paused one, the recording
    // window (when open) showing its sign anew; nothing without a recording.
    virtual void ToggleRecord() { }
    // Whether the picture window is visible.
    virtual bool SceneWindowVisible() const { return false; }
};

namespace MoodSound {
// Installs the host; nullptr puts back the default, which does nothing.
void setHost(EngineHost* host);
EngineHost& host();
} // namespace MoodSound
