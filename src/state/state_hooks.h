#pragma once

#include <QString>

// Calls from the program state and the mood file up into the sound engine, the
// play schedule, the windows and the platform, which these layers may not
// include. The default keeps the engine's file settings in memory and does
// nothing else; the application installs its own, tests a recorder.
// Main thread only.

// What a mood file keeps of the sound engine's settings (MoodSound and
// VolumeControl own them).
struct EngineFileSettings {
    int synthNum = 1; // 1-based
    QString synthName = QStringLiteral("QuickTime Music Synthesizer");
    QString soundFolderPath; // saved reference of the earlier soundfiles folder; empty for none
    bool soundfileChgAll = false; // soundfile edits apply to all moods
    bool volumesChangeAll = false; // volume and tempo changes apply to all moods
    bool operator==(const EngineFileSettings&) const = default;
};

class StateHooks {
public:
    virtual ~StateHooks() = default;

    // --- Sound engine -------------------------------------------------------
    virtual EngineFileSettings engineFileSettings() { return m_engine; }
    virtual void setEngineFileSettings(const EngineFileSettings& settings) { m_engine = settings; }
    // MoodSound.MuteMasterVol: true mutes the overall volume, false gives it back.
    virtual void MuteMasterVol(bool mute) { (void)mute; }
    // MoodSound.LoadSynth: loads synthesizer n (1-based) with the playing mood's instruments.
    virtual void LoadSynth(int n) { (void)n; }
    // MoodSound.SetMood: makes mood m current and plays it unless paused.
    virtual void SetMood(int m) { (void)m; }

    // --- Play schedule ------------------------------------------------------
    // Events about the schedule's table; whoever runs the schedule follows.
    // The table has just been emptied and switched off (ScheduleTable::initSchedule).
    virtual void scheduleEmptied() { }
    // Rows were just read or merged from a mood file into the table (cells as
    // read, not yet checked).
    virtual void scheduleRowsRead() { }

    // --- What the program shows of its state -----------------------------------
    // The status text changed (the program shows it on its status line).
    virtual void statusTextChanged(const QString& text) { (void)text; }
    // The mood table was replaced: an open mood editor reopens on it; a
    // closed one ignores it.
    virtual void moodTableReplaced() { }

    // --- What the preferences file and the colour schemes changed --------------
    // Events named for what happened; whoever shows these values reads them
    // anew (none of them names a window).
    // A preferences file was read: the windows' kept settings
    // (state/window_settings.h: places, the lists' widths, ...) hold what it gave.
    virtual void windowSettingsRead() { }
    // The lists' font size (WinSchemes::globalFontSize) changed.
    virtual void fontSizeChanged() { }
    // The working colours (WinSchemes::CurrentColors) changed.
    virtual void coloursChanged() { }
    // SceneSupport.SaveSceneData: writes the picture data file.
    virtual void SaveSceneData() { }

    // --- Platform --------------------------------------------------------------
    // Blocks the calling thread for ms milliseconds; the file writers' wait for a
    // locked file (on the background writer when the save is queued).
    virtual void SleepCurrentThread(int ms);

    // The hooks the state and the mood file call. nullptr restores a fresh
    // default (its engine settings at their first-run values).
    static void install(StateHooks* hooks);
    static StateHooks& installed();

private:
    EngineFileSettings m_engine;
};


