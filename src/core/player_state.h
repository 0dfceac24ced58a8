#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class EngineEvents;
class MoodEngine;
class MoodStore;
struct PlayerValues;

// What a play or pause command changed.
struct PlayChange {
    bool before = true;
    bool after = true;
};

// What a volume, tempo or mute command changed: the stored levels it
// overwrote (VolumeControl's units: 101 and above muted).
struct VolumeChange {
    int slider = -1; // -1: nothing changed
    int mood = -1; // the playing mood at the change
    bool everyMood = false; // the levels of every mood were written
    std::vector<double> before; // slider 0: the overall level; else the mood's (or every mood's) column
};

// The player as windows, menus and the tray see it: play or pause, the
// overall, instrument and soundfile volumes and the tempo (sliders 0..3),
// their mute switches, the mood timer and the next-mood line, each with a
// signal, and the commands that change them. It is the one way the user's
// side reads and writes these values, and the home of the player's own
// (PlayerValues: the overall level and its mute, the change-all switch, the
// volumes window's place): the engine holds no copy of them, it is handed the
// level to put in force (LevelCommands::SetOverall, posted to the audio
// engine's command queue). The layer levels and the tempo are mood data; a
// command stores them through the engine's level commands, which put them in
// force the same way. A command announces its change itself, once; a change
// the engine makes on its own (a mood's start, the mood timer, a schedule
// row) comes up as one of the engine's player events and leaves by the same
// signal. Signals fire after the change, whoever made it, once per change.
// Main thread only.
class PlayerState : public QObject {
    Q_OBJECT
public:
    // values: the player's own values (the program's are keptPlayerValues()).
    PlayerState(
        MoodEngine& engine, MoodStore& moods, EngineEvents& events, PlayerValues& values, QObject* parent = nullptr);

    bool playing() const;
    // The level slider 0..3 shows, 0..100 (a muted level shows what it keeps).
    int level(int slider) const;
    // Slider 0..2's sound is off.
    bool muted(int slider) const;
    bool moodTimerOn() const;
    bool shuffle() const;
    // The next-mood line ("Next: ..."); empty while nothing comes next.
    QString nextMoodText() const;
    // Sliders 1..3 and mute buttons 1 and 2 change every mood, not the playing one.
    bool volumesChangeAll() const;

    // Plays or pauses all sound, as the Pause command does.
    PlayChange setPlaying(bool play);
    PlayChange togglePause();
    // Sets slider 0..3 to level 0..100 as the user's slider does: for the
    // playing mood, or every mood while the volumes change all moods. Ends a mute.
    VolumeChange setLevel(int slider, int level);
    // Switches slider 0..2's sound off or back on, as its mute button does.
    VolumeChange setMuted(int slider, bool muted);
    // Switches the mood timer on or off, as its button does.
    void toggleMoodTimer();
    // Asks for the mood timer's settings sheet over window
    // (moodTimerSheetRequested; it returns once the sheet has closed), then
    // applies the settings.
    void setupMoodTimer(QObject* window);
    // Shows the volumes window, or closes it when it is shown (the main
    // window's button). The menu's toggle (menuToggle) brings a minimised
    // window forward instead of closing it. The window itself answers
    // whether it is visible or minimised (volumesWindowVisible, ...Minimised)
    // and follows showVolumesWindow and closeVolumesWindow.
    void toggleVolumesWindow(bool menuToggle);
    std::function<bool()> volumesWindowVisible;
    std::function<bool()> volumesWindowMinimised;
    // The volumes window's kept switch (it reopens at the next start) and
    // place; the window reports a close by the user and each move while shown.
    bool volumesWindowShown() const;
    void setVolumesWindowShown(bool shown);
    void setVolumesWindowPlace(int left, int top);
    // The mood timer's play order (0 shuffled, 1 in order, 2 marked moods)
    // and the seconds counted towards the next change.
    int moodChangeMode() const;
    int moodTimeCount() const;
    // A schedule row holds the mood timer and its minimum play time is being
    // counted (in moodTimeCount, towards moodTimerTotal).
    bool scheduleCounting() const;
    // The seconds that count runs to (the playing mood's play time, or a
    // schedule row's minimum play time).
    int moodTimerTotal() const;
    // Turns the mood timer's random order on or off (the Shuffle command).
    void toggleShuffle();
    // Moves slider 0..2 by steps tens from the level in use, snapped to a
    // multiple of 10 within 0..100 (the volume up and down commands).
    VolumeChange stepLevel(int slider, int steps);
    // Mutes the overall volume when it is audible, else gives its level back.
    VolumeChange toggleOverallMute();
    // Whether the playing mood has its instruments / soundfiles on (exactly 1).
    bool instrumentsOn() const;
    bool soundfilesOn() const;
    // Switches the playing mood's instruments / soundfiles on or off and
    // starts or stops them. Only while playing: paused, nothing changes
    // (false). A stored value other than 0 and 1 counts as off, as the
    // player and the menu's tick read it, so the switch turns it on.
    bool toggleInstruments();
    bool toggleSoundfiles();
    // Switches the mood timer on or off and applies it.
    void setMoodTimerOn(bool on);
    // What the mood timer's sheet hands back: the switch, the order (0
    // shuffled, 1 in order, 2 marked only; anything else counts as shuffled)
    // and whether a new length is for every mood. Put in force by the end of
    // setupMoodTimer; marks both files for the deferred save, since the play
    // times the sheet writes belong to the mood file.
    void setMoodTimerSettings(bool on, int mode, bool changeAll);
    // The volumes window's switch between the playing mood and every mood.
    void setVolumesChangeAll(bool all);

    // The inverses: the play state, or the stored levels, from before the
    // change. Each returns its own record, whose undo makes the change again
    // (redo).
    PlayChange undo(const PlayChange& change);
    VolumeChange undo(const VolumeChange& change);

Q_SIGNALS:
    void playingChanged(bool playing);
    // Slider's level, mute or enabled state changed.
    void levelChanged(int slider);
    // Switched on or off, its play order or its total changed.
    void moodTimerChanged(bool on, bool shuffle);
    // The mood timer's (or a schedule row's) count moved on or started again.
    void moodTimeCounted();
    // The mood that comes next changed (the next-mood line reads anew); a
    // change of the schedule is TimedPlay::scheduleChanged alone.
    void nextMoodChanged();
    // The sliders' reach changed: their help tags read differently.
    void volumesChangeAllChanged(bool all);
    // The mood timer's settings sheet is wanted over window (the window that
    // asked), shown modally: the listener returns once it has closed.
    void moodTimerSheetRequested(QObject* window);
    // The volumes window is to be shown at a place (brought to the front and
    // un-minimised when already shown), or closed.
    void showVolumesWindow(int left, int top);
    void closeVolumesWindow();
    // Sound was begun or stopped while the recording follows the play and
    // stands the other way: the recording pauses or resumes.
    void recordingFollowsPlay();

private:
    // Slider 0..3's stored level (kMuted and above: muted).
    int stored(int slider) const;
    // Hands the engine the overall level to put in force.
    void applyOverall();
    VolumeChange record(int slider) const;
    VolumeChange record(int slider, bool everyMood, int mood) const;

    MoodEngine& m_engine;
    MoodStore& m_moods; // the mood table's writer: the levels and switches are mood data
    PlayerValues& m_values;
};
