#pragma once

// Play, pause and stop. Play and pause is the one switch MoodSound::PlayIt:
// a caller sets or toggles it, then calls UpdatePlayIt and PauseResumePlay.
// Main thread only.
namespace MoodSound {

// Starts or stops all sound according to PlayIt, then refreshes what shows
// the play state: the picture window's line, a running recording (paused and
// resumed with play while the preference says so) and the playing mood's
// speaker marker in the moods list. Failures go to the error handler.
void PauseResumePlay();
// Starts all sound of the playing mood: the soundfile-fade and effects
// timers, the instruments, the soundfiles, and the overall volume (from 0,
// or from where an interrupted fade-down stood, when fading up). Drops a
// pending fade-down and the mood change waiting for it. Failures go to the
// error handler.
void BeginSound();
// Stops the effects and soundfile-fade timers, every note slot and all
// sound. Fade flags stay as they are. Failures go to the error handler.
void StopSound();
// Reports the play state to whoever shows it (EngineHost::playStateChanged).
// Failures go to the error handler.
void UpdatePlayIt();

} // namespace MoodSound

namespace CarbonTimer {

// Stops every timer of the engine and the program and all sound; afterwards
// none of theirs is armed (the windows' own timers are theirs to stop).
// Failures go to the caller.
void stopAllTimers();

} // namespace CarbonTimer
