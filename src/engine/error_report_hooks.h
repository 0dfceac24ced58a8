#pragma once

// What the error reporter, which sits below the mood model and the engine,
// reads and does through them: the program-state report's mood and engine
// lines, and stopping every timer and all sound on the fatal-error path once
// play has started. The application calls it once at start-up, before the
// loading sequence: the sources read only the model's and the engine's
// module state, and the timer stopper runs only once play has started.
// Main thread only.
class MoodEngine;

namespace MoodSound {

// Installs the state report's MoodModel and SoundEngine sources and the fatal
// path's timer stopper (CarbonTimer::stopAllTimers), the engine's on
// `engine`, which outlives what is installed. The mood model source
// reads the playing mood's name, columns 27, 35 and 65-67 and soundfile
// list; a playing mood outside the table leaves the first-run values, so the
// report of a failure during start-up can still be sent.
void InstallErrorReporting(MoodEngine& engine);

} // namespace MoodSound
