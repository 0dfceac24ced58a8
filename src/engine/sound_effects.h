#pragma once

// The movements of the playing mood's sound (module MoodSound): each
// instrument's modulation, pitch bend and volume swell, the overall-volume
// fades between moods, and the pan sweeps of the instruments and of the
// soundfiles. Every movement follows a phase in -pi..pi that advances once
// per effects tick; a setting is taken from the phase before it moves on.
// Main thread only.
//
// The operations are MoodEngine's (engine/mood_sound.h: SetMoodPanPhase,
// DoSoundEffects, UpdatePhase); the running pan phases are in its sweeps.
namespace MoodSound {

// The gain (0..1) of a fade at `fraction` (0..1) of the way from silence to
// full: even steps of decibels over kFadeRangeDb, so a fade moves evenly to
// the ear at every level, and silence at 0. The fades between moods and
// the soundfiles' own fades follow it; their volume units move as before.
inline constexpr double kFadeRangeDb = 48.0;
double FadeGain(double fraction);

} // namespace MoodSound
