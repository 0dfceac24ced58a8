#pragma once

// The only engine state that note choice reads. The rest of MoodSound
// lives in engine/, which includes this header rather than declaring it again.
// Main thread only.
namespace MoodSound
{

// Semitones 0..11 that the random key change adds to the playing mood's key;
// 0 after a mood loads.
inline int ScaleKeyOffset = 0;

} // namespace MoodSound
