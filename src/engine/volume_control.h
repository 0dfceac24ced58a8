#pragma once

// The engine's commands for the levels (module VolumeControl): slider 0 the
// overall volume (one level for all moods), 1 the instruments volume (column
// InstrumentsVolume), 2 the soundfiles volume (column SoundfilesVolume), 3
// the instrument tempo (column Tempo, shown x 10). A stored level of kMuted
// or more is muted and keeps the level + kMuted; the level in use is then 0.
//
// The overall level is the player's (PlayerValues): the engine is only told
// the level to put in force (SetOverall). The layer levels and the tempo are
// mood data: these commands store them in the mood table and put them in
// force. The levels reach the render through the audio engine's command
// queue. Whether a change reaches every mood is the caller's to say. The
// commands keep no control state and announce nothing: the player that calls
// them announces its changes; a change the engine makes on its own is
// reported by ReportLevel. Nothing here makes undo records.
//
// Slider numbers outside their range do nothing.
// Main thread only.
namespace VolumeControl {

inline constexpr int kMuted = 101;
constexpr bool IsSlider(int slider) { return slider >= 0 && slider <= 3; }
constexpr bool HasMute(int slider) { return slider >= 0 && slider <= 2; }
// A stored level with its sound switched on (the kept level) or off (muted;
// a level already muted stays as it is).
constexpr int WithSound(int stored, bool soundOn)
{
    if (soundOn)
        return stored >= kMuted ? stored - kMuted : stored;
    return stored < kMuted ? stored + kMuted : stored;
}

} // namespace VolumeControl

class MoodEngine;

// One engine's level commands (MoodEngine::levels), on its play state and
// the playing mood's row. The levels in force are the engine's own working
// copy (play.InstrumentVol, play.SoundfileVol, play.MasterVolSet), which the
// render follows; the stored levels and tempo are cells of the mood table,
// written through the table's owner (Mood::tableOwner().setValue).
class LevelCommands {
public:
    explicit LevelCommands(MoodEngine& engine)
        : m_engine(engine)
    {
    }
    LevelCommands(const LevelCommands&) = delete;
    LevelCommands& operator=(const LevelCommands&) = delete;

    // Puts the overall level in force (0..100; the player gives 0 while muted):
    // ends a fade-up, lets a fade-down go on from it, and sets the soundfiles'
    // goals. Failures go to the error handler.
    void SetOverall(int inUse);
    // The level slider 0..2 plays at now (0 while muted or faded out); 0 for
    // other sliders.
    int LevelInUse(int slider) const;

    // The stored level of slider 1..3 for the playing mood: columns 14 and 13,
    // or 10 x the tempo limited to 0..100; 0 for other sliders. Failures go to
    // the error handler (then 0).
    int GetSetting(int slider) const;
    // Switches the sound of slider 1 or 2 on (soundOn, taking a muted level
    // back) or off (muting an audible level) in the playing mood, or in every
    // mood, and applies it. Failures go to the error handler.
    void MuteToggle(int slider, bool soundOn, bool everyMood);
    // Stores and applies slider 1..3's level: value >= 0 is stored and used
    // (ending a mute); value -1 applies the stored level as it is, muted or not.
    // everyMood stores it in every mood; the tempo then gives every mood a whole
    // tempo, while the playing mood alone keeps the fraction (45 gives 4.5 or
    // 4). Failures go to the error handler.
    void SetVolume(int slider, int value, bool everyMood);
    // Reports that the engine changed slider 0..3's level on its own
    // (EngineHost::levelChanged); ReportLevels does so for all four.
    void ReportLevel(int slider);
    void ReportLevels();

private:
    // SetVolume, with value -1 taking the stored level with its sound on or off.
    void apply(int slider, int value, bool everyMood, bool soundOn);

    MoodEngine& m_engine;
};
