#pragma once

// The movements of the playing mood's sound: modulation, pitch bend, volume
// swell and pan sweeps. Not built yet: the instruments keep the pans and
// levels the synthesizer load gave them.
// Main thread only.
namespace MoodSound {

// Sets the instruments' pans, the offsets of their pan sweep and its switch
// for mood m (always the playing mood).
void SetMoodPanPhase(int m);

// One effects tick (every 0.2 s while sound plays). Only its overall-volume
// fade (DoMoodFade, the fade-up after play starts and the fade-down before a
// timed mood change) is built so far. Failures go to the error handler.
void DoSoundEffects();

} // namespace MoodSound
