#pragma once

#include <QObject>
#include <QString>

#include <vector>

class EngineEvents;
class QWidget;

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
// signal, and the commands that change them. The values stay in the engine's
// modules (MoodSound, VolumeControl); this object reads them and is the one
// way the user's side writes them. Signals fire after the change, whoever made
// it. Main thread only.
class PlayerState : public QObject {
    Q_OBJECT
public:
    explicit PlayerState(EngineEvents& engine, QObject* parent = nullptr);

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
    // Opens the mood timer's settings sheet over window, then applies them.
    void setupMoodTimer(QWidget* window);
    // Shows the volumes window, or closes it when it is shown (the main
    // window's button; the menu's toggle differs for a minimised window).
    void toggleVolumesWindow(bool menuToggle);
    // The mood timer's play order (0 shuffled, 1 in order, 2 marked moods)
    // and the seconds counted towards the next change.
    int moodChangeMode() const;
    int moodTimeCount() const;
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
    // The volumes window's switch between the playing mood and every mood.
    void setVolumesChangeAll(bool all);

    // The inverses: the play state, or the stored levels, from before the change.
    void undo(const PlayChange& change);
    void undo(const VolumeChange& change);

Q_SIGNALS:
    void playingChanged(bool playing);
    // Slider's level, mute or enabled state changed.
    void levelChanged(int slider);
    void moodTimerChanged(bool on, bool shuffle);
    void nextMoodChanged();
    // The sliders' reach changed: their help tags read differently.
    void volumesChangeAllChanged(bool all);

private:
    VolumeChange record(int slider) const;
};
