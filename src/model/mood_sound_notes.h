#pragma once

// The only engine state that note choice reads; the engine's random key
// change moves it. It lives with note choice so that the model does not
// reach into the engine.
// Main thread only.
namespace Mood {

// Semitones 0..11 that the random key change adds to the playing mood's key;
// 0 after a mood loads.
inline int ScaleKeyOffset = 0;

} // namespace Mood
