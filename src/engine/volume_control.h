#pragma once

// The user's levels (module VolumeControl): slider 0 the overall volume,
// 1 the instruments volume, 2 the soundfiles volume, 3 the instrument tempo.
// Only the engine side is built yet: storing and applying a level. The
// sliders, mute buttons and speakers of the windows come later, so the
// refresh operations do nothing and a mute button's state is taken to be the
// one its stored level says.
// Main thread only.
namespace VolumeControl {

// Sliders 1..3 change every mood instead of the playing one.
inline bool ChangeAll = false;

// The stored level of the slider for the playing mood: MasterVolSave,
// columns 14 and 13, or 10 x the tempo limited to 0..100; 0 for other
// sliders. Failures go to the error handler.
int GetSetting(int slider);
// Stores and applies a level: value >= 0 is stored and used (ending a mute);
// value -1 re-applies the stored level. With ChangeAll and allowAll the
// instrument and soundfile levels go to every mood; the tempo follows
// ChangeAll alone. Failures go to the error handler.
void SetVolume(int slider, bool allowAll, int value);
// Refresh the controls that show a slider's level. Nothing yet.
void SetVolumeSlider(int slider);
void SetVolumeSliders();
// Shows mood m's tempo on the tempo slider. Nothing yet.
void SetTempo(int m);

} // namespace VolumeControl
