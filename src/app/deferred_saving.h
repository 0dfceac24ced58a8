#pragma once

// Writing the preferences file and the mood file after changes. A change
// sets SavePrefs or SaveMoods; the autosave tick (every 10 seconds, only
// while a flag is set, automatic saving is on and no sleep fade runs) counts
// towards SaveDelayTime and then writes. Globals::ResetSave (services) drops
// pending changes. Nothing is written once the program is quitting after a
// failure (ErrorReporter::QuitOnError). Main thread only.
//
// The writers' own SavePrefsFile and SaveMoodsFile also wait for the queued
// saves first, so saves land in the order they were asked for.
namespace DeferredSaving {

// The autosave tick's period in seconds: what each tick adds to the count.
inline constexpr int kAutosaveTickSeconds = 10;

// One autosave tick: adds the tick's period to SaveDelayCount; once the count
// reaches SaveDelayTime, stops the autosave timer, hands the preferences file
// and then the mood file, whichever is dirty, to the background writer
// (QueuePrefsFileSave, QueueMoodsFileSave), resets the save state and starts
// the timer again; the tick does not wait for the disk. A writer that gave up
// (a file that stayed locked, a failed write) sets its flag again once it is
// over and the count starts again from 0. A failure goes to the error handler.
void DoSave();

// Waits for the saves already queued, then writes both files now, changed or
// not, and resets the save state when both were written; a file that stayed locked keeps its flag for the autosave
// tick. Failures go to the caller.
void ForceSave();

} // namespace DeferredSaving
