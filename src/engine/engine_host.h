#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

// A colour block of the note colours window, 0..255 per component.
struct NoteColour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The sound engine's calls up into the windows and the program state above
// it (now-playing lines, mood lists, chimes, colours, recording), which the
// engine may not include. Every method does nothing by default (ChangeMood
// excepted, see there); the application installs a host that forwards to its
// windows, and tests install recorders. Whoever needs a further call adds a
// virtual method here.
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
    // The mood timer or a schedule row changes the mood. The default makes
    // it current (MoodSound::ChangeMood); a test host may only record it.
    virtual void ChangeMood(int mood);
    // Refreshes the next-mood line and the schedule time display.
    virtual void UpdateGWnext() { }
    // Redraws the main window's mood-timer bar.
    virtual void MoodTimerBarRefresh() { }
    // Sets the mood-timer bar's total in seconds.
    virtual void SetMoodTimerBarTotal(int seconds) { (void)seconds; }
    // The minimum play time in seconds of the schedule row whose mood plays.
    virtual double ScheduleMinPlayTime() const { return 0; }
    // The mood timer was switched on or off, or its order changed (shuffle:
    // random order, which the Shuffle items show checked): the mood-timer
    // button and the Shuffle items of the Controls and the tray menus redraw.
    virtual void MoodTimerStateChanged(bool timerOn, bool shuffle)
    {
        (void)timerOn;
        (void)shuffle;
    }
    // Whether the mood-timer bar shows a running timer.
    virtual void SetMoodTimerBarOn(bool on) { (void)on; }
    // Play or pause was shown anew (after a change, or a mood's start): the
    // pause buttons of the main window and the mini controller and the Pause
    // items of the Controls and the tray menus redraw.
    virtual void PlayStateChanged(bool playing) { (void)playing; }
    // Redraws the main window and the mini controller.
    virtual void RefreshPlayWindows() { }

    // --- Sheets -------------------------------------------------------------
    // Shows the mood timer sheet modally over the window (on/off, play order,
    // play time) and returns when it has closed.
    virtual void ShowMoodTimerSheet(QWidget* window) { (void)window; }

    // --- Application ---------------------------------------------------------
    // Sets the next daily synthesizer restart one day from now.
    virtual void SetupRestart() { }
    // Reloads the synthesizer when the daily restart is due.
    virtual void DoRestartCheck() { }
    // The application's copy of the pause state (App.MuteOn).
    virtual void SetMuteOn(bool muted) { (void)muted; }
    // The application is shutting down.
    virtual bool ShuttingDown() const { return false; }

    // --- Program state ---------------------------------------------------------
    // The deferred save's tick (Globals.DoSave): counts toward the save delay
    // and writes the dirty files once it is reached.
    virtual void DoSave() { }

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
    // The schedule's once-a-second check (TimeOfDay.DoEventUpdate).
    virtual void TimeOfDayUpdate() { }
    // From the start of a sleep fade until the next wake fade begins.
    virtual bool SleepFadeInProgress() const { return false; }
    // The sleep and wake events' once-a-second check (sleepWake.DoEventUpdate).
    virtual void SleepWakeUpdate() { }

    // --- Volume controls -------------------------------------------------------
    // VolumeControl's control state for slider 0..3 changed (slider value,
    // enabled, logarithmic scale, label, help tag, mute button, and for
    // slider 0 the main window's and the mini controller's): the windows
    // that show it redraw those controls and their speaker icons.
    virtual void VolumeControlsChanged(int slider) { (void)slider; }
    // The volumes window "Volumes & Tempo": shown, minimised; shown at a
    // place (brought to the front and un-minimised when already shown); closed.
    virtual bool VolsWindowVisible() const { return false; }
    virtual bool VolsWindowMinimised() const { return false; }
    virtual void ShowVolsWindow(int left, int top)
    {
        (void)left;
        (void)top;
    }
    virtual void CloseVolsWindow() { }

    // --- Other windows -----------------------------------------------------
    // Pauses a running recording or resumes a paused one; nothing without one.
    virtual void ToggleRecord() { }
    // Sets the recording window's sign and its flashing.
    virtual void RecordSignFlashing() { }
    // The recording window's elapsed time, then its blinking sign (which
    // stops a recording whose set length is reached).
    virtual void UpdateRecordTime() { }
    virtual void UpdateRecordDisplay() { }
    // The picture window: whether it is visible, its next picture and its
    // timer bar's redraw.
    virtual bool SceneWindowVisible() const { return false; }
    virtual void NextPic() { }
    virtual void SceneProgressBarRefresh() { }
};

namespace MoodSound {
// Installs the host; nullptr puts back the default, which does nothing.
void setHost(EngineHost* host);
EngineHost& host();
} // namespace MoodSound
