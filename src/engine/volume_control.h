#pragma once

#include <QString>

#include <array>

// The user's levels (module VolumeControl): slider 0 the overall volume (one
// level for all moods, MoodSound::MasterVolSave), 1 the instruments volume
// (column InstrumentsVolume), 2 the soundfiles volume (column
// SoundfilesVolume), 3 the instrument tempo (column Tempo, shown x 10).
// A stored level of 101 or more is muted and keeps the level + 101; the
// level in use is then 0. With ChangeAll, sliders 1..3 and mute buttons 1
// and 2 change every mood instead of the playing one.
//
// The volume controls of the volumes window, the main window and the mini
// controller are kept here as plain state, whether or not their window is
// shown: the windows draw from it (told by EngineHost::VolumeControlsChanged)
// and write a user's change of a mute button into it before calling
// MuteToggle. Nothing here makes undo records.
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

// A slider (0..100) as a window shows it. A speaker beside it draws its
// sound waves from value while enabled, none while disabled. Its label and
// help tag are the windows' (VolumeTexts).
struct SliderControl {
    int value = 0;
    bool enabled = true;
    bool logValue = false; // logarithmic scale
};

// The volumes window "Volumes & Tempo".
struct VolsWindowControls {
    std::array<SliderControl, 4> VolumeSuperSlider;
    // True = sound on.
    std::array<bool, 3> VolumeMuteButton { true, true, true };
    bool ChangeAllButton = false;
};
// The main window's overall volume controls.
struct MainWindowControls {
    SliderControl VolumeSuperSlider;
    bool VolumeMuteButton = true; // true = sound on
};
// The mini controller's overall volume slider.
struct MiniControllerControls {
    SliderControl MasterSuperSlider;
};

inline VolsWindowControls VolsWindow;
inline MainWindowControls MainWindow;
inline MiniControllerControls MiniController;

// The stored level of the slider for the playing mood: MasterVolSave,
// columns 14 and 13, or 10 x the tempo limited to 0..100; 0 for other
// sliders. Failures go to the error handler (then 0).
int GetSetting(int slider);
// Makes a stored level follow the volumes window's mute button `slider`
// (0..2): on takes a muted level back (- 101), off mutes an audible one
// (+ 101); a level already so stays. inUse gets the level in use. Enables or
// disables the slider(s) to match. Returns the new stored level (stored
// unchanged for other sliders). Failures go to the error handler (then 0).
int GetMute(int slider, int stored, int& inUse);
// Sets the mute buttons and enables the sliders of `slider` (0..2) from its
// stored level. Failures go to the error handler.
void SetMute(int slider);
// Applies a mute button the user has just switched (its new state already in
// VolsWindow.VolumeMuteButton): with ChangeAll, sliders 1 and 2 change every
// mood's level. Failures go to the error handler.
void MuteToggle(int slider);
// Stores and applies a level: value >= 0 is stored and used (ending a mute);
// value -1 takes it from the stored level and the mute button. With ChangeAll
// and allowAll the instrument and soundfile levels go to every mood; the
// tempo follows ChangeAll alone (every mood gets a whole tempo, the playing
// mood alone keeps the fraction: 45 gives 4.5 or 4). Failures go to the
// error handler.
void SetVolume(int slider, bool allowAll, int value);
// Refreshes the slider, its mute button and speaker in every window from the
// stored level; a muted level shows its kept level on a disabled slider.
// Failures go to the error handler.
void SetVolumeSlider(int slider);
// SetVolumeSlider for 0..3. Failures go to the error handler.
void SetVolumeSliders();
// Shows mood m's tempo on the tempo slider. Failures go to the error handler.
void SetTempo(int m);
// Menu (toggle true): closes a volumes window that is visible and not
// minimised, else shows it (a minimised one comes to the front). The main
// window's button (false): closes a visible window, else shows it. Failures
// go to the error handler.
void VolsWindowToggle(bool toggle);
// Copies the overall mute button from the main window to the volumes window
// (fromMain) or back. Failures go to the caller.
void MuteSync(bool fromMain);

// Every property and control back to its first-run state.
void resetModuleState();

} // namespace VolumeControl
