#pragma once

#include <QString>

// A colour block of the note colours window, 0..255 per component.
struct NoteColour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The sound engine's calls up into the windows and the program state above
// it (now-playing lines, mood lists, chimes, colours, recording), which the
// engine may not include. Every method does nothing by default; the
// application installs a host that forwards to its windows, and tests
// install recorders. Whoever needs a further call adds a virtual method here.
// Main thread only.
class EngineHost {
public:
    virtual ~EngineHost() = default;

    // --- Windows that follow the notes -----------------------------------
    // Pushes a chime tube with a strength proportional to velocity 0..127.
    virtual void ChimeMove(int velocity) { (void)velocity; }
    // Fills slot's block in instrument inst's column of the colours window.
    virtual void ColorDisplay(int inst, int slot, NoteColour colour)
    {
        (void)inst;
        (void)slot;
        (void)colour;
    }
    // Clears slot's block in instrument inst's column.
    virtual void ColorErase(int inst, int slot)
    {
        (void)inst;
        (void)slot;
    }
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
    // Redraws the main window's mood-timer bar.
    virtual void MoodTimerBarRefresh() { }
    // Sets the mood-timer bar's total in seconds.
    virtual void SetMoodTimerBarTotal(int seconds) { (void)seconds; }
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
    // The play/pause displays: the application's pause copy, the Pause menu
    // and Dock items, the pause buttons of the main window and the mini
    // controller.
    virtual void ShowPlayState(bool playing) { (void)playing; }

    // --- Application ---------------------------------------------------------
    // Sets the next daily synthesizer restart one day from now.
    virtual void SetupRestart() { }

    // --- Other windows -----------------------------------------------------
    // The open mood editor shows the edited mood's name again.
    virtual void MoodNameDisplay() { }
    // Rewrites the picture window's information line when that window is
    // visible; nothing when it is hidden.
    virtual void UpdateSceneGWname() { }
    // Pauses a running recording or resumes a paused one; nothing without one.
    virtual void ToggleRecord() { }
    // Sets the recording window's sign and its flashing.
    virtual void RecordSignFlashing() { }
};

namespace MoodSound {
// Installs the host; nullptr puts back the default, which does nothing.
void setHost(EngineHost* host);
EngineHost& host();
} // namespace MoodSound
