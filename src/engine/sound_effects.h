#pragma once

// The movements of the playing mood's sound (module MoodSound): each
// instrument's modulation, pitch bend and volume swell, the overall-volume
// fades between moods, and the pan sweeps of the instruments and of the
// soundfiles. Every movement follows a phase in -pi..pi that advances once
// per effects tick; a setting is taken from the phase before it moves on.
// Main thread only.
namespace MoodSound {

// Running phases of the instrument and soundfile pan sweeps. Never reset by
// a mood change: a new mood's sweep goes on from where the last one stood.
inline double MoodPanDelta = 0;
inline double SoundfilePanDelta = 0;

// Sets the instruments' pans, the offsets of their pan sweep (asin of the
// pan, so the sweep passes through the set pan at running phase 0) and the
// sweep's switch for mood m (always the playing mood). Failures go to the
// error handler.
void SetMoodPanPhase(int m);

// One effects tick (every 0.2 s while sound plays): modulation, pitch bend
// and swell of the three instruments as triangle waves of their periods
// (sent on every tick), then the overall-volume fade (DoMoodFade), then the
// instrument and soundfile pan sweeps. Failures go to the error handler.
void DoSoundEffects();

// The phase one tick on: type 0 steady (one cycle per period seconds),
// 1 random steps of up to 2 pi / period, 2 a random walk whose spread shrinks
// as the period nears 70 s; any other type keeps the phase. Period 0 gives
// 0. A steady or random-step phase past pi continues from -pi (and the other
// way round); the random walk is held within -pi..pi and never wraps. A
// failure goes to the error handler and gives 0.
double UpdatePhase(int type, double period, double phase);

// The gain (0..1) of a fade at `fraction` (0..1) of the way from silence to
// full: even steps of decibels over kFadeRangeDb, so a fade moves evenly to
// the ear at every level, and silence at 0. The fades between moods and
// the soundfiles' own fades follow it; their volume units move as before.
inline constexpr double kFadeRangeDb = 48.0;
double FadeGain(double fraction);

} // namespace MoodSound
