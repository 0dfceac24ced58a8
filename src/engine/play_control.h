#pragma once

// Play, pause and stop. Play and pause is the one switch MoodSound::PlayIt:
// a caller sets or toggles it, then calls UpdatePlayIt and PauseResumePlay
// (MoodEngine's, engine/mood_sound.h, as are BeginSound and StopSound).
// Main thread only.
class MoodEngine;

namespace CarbonTimer {

// Stops every timer of the engine and the program and all of engine's sound;
// afterwards none of theirs is armed (the windows' own timers are theirs to
// stop). Failures go to the caller.
void stopAllTimers(MoodEngine& engine);

} // namespace CarbonTimer
