#pragma once

// The user's levels (module VolumeControl): slider 0 the overall volume (one
// level for all moods, MoodSound::MasterVolSave), 1 the instruments volume
// (column InstrumentsVolume), 2 the soundfiles volume (column
// SoundfilesVolume), 3 the instrument tempo (column Tempo, shown x 10).
// A stored level of 101 or more is muted and keeps the level + 101; the
// level in use is then 0. With ChangeAll, sliders 1..3 and mute switches 1
// and 2 change every mood instead of the playing one.
//
// These are the engine's commands for the levels: they store a level and
// put it in force (the overall volume and the channel volumes go to the
// audio engine's command queue). They keep no control state and announce
// nothing: the player (PlayerState) that calls them announces its changes;
// a change the engine makes on its own is reported by ReportLevel. Nothing
// here makes undo records.
//
// Slider numbers outside 0..3 (0..2 for mute operations) do nothing.
// Main thread only.
namespace VolumeControl {

// The module's settings, with their first-run values, owned by one object;
// the properties below are names for its members.
struct Settings {
    // Sliders 1..3 change every mood instead of the playing one.
    bool ChangeAll = false;
    // The volumes window is shown; kept in the preferences.
    bool ShowVolsWindow = false;
    // Where the volumes window opens; kept in the preferences.
    int VolsWindowLeft = 0;
    int VolsWindowTop = 0;
    bool operator==(const Settings&) const = default;
};
inline Settings settings;
inline bool& ChangeAll = settings.ChangeAll;
inline bool& ShowVolsWindow = settings.ShowVolsWindow;
inline int& VolsWindowLeft = settings.VolsWindowLeft;
inline int& VolsWindowTop = settings.VolsWindowTop;

// Sliders 0 (overall), 1 (instruments), 2 (soundfiles) and 3 (tempo). A
// stored level of kMuted or more is muted and keeps level + kMuted; the
// tempo has no mute.
inline constexpr int kMuted = 101;
constexpr bool IsSlider(int slider) { return slider >= 0 && slider <= 3; }
constexpr bool HasMute(int slider) { return slider >= 0 && slider <= 2; }

// The stored level of the slider for the playing mood: MasterVolSave,
// columns 14 and 13, or 10 x the tempo limited to 0..100; 0 for other
// sliders. Failures go to the error handler (then 0).
int GetSetting(int slider);
// Switches the sound of slider 0..2 on (soundOn, taking a muted level back,
// - 101) or off (muting an audible level, + 101; a level already so stays)
// and applies it: with ChangeAll, sliders 1 and 2 change every mood's level.
// Failures go to the error handler.
void MuteToggle(int slider, bool soundOn);
// Stores and applies a level: value >= 0 is stored and used (ending a mute);
// value -1 applies the stored level as it is, muted or not. With ChangeAll
// and allowAll the instrument and soundfile levels go to every mood; the
// tempo follows ChangeAll alone (every mood gets a whole tempo, the playing
// mood alone keeps the fraction: 45 gives 4.5 or 4). Failures go to the
// error handler.
void SetVolume(int slider, bool allowAll, int value);
// Reports that the engine changed slider 0..3's level on its own
// (EngineHost::levelChanged); ReportLevels does so for all four.
void ReportLevel(int slider);
void ReportLevels();

// Every property back to its first-run state.
void resetModuleState();

} // namespace VolumeControl
