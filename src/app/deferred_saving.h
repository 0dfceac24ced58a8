#pragma once

#include "services/pending_saves.h"

#include <functional>

// Writing the preferences file and the mood file after changes. A change
// sets SavePrefs or SaveMoods; the autosave tick (every 10 seconds, only
// while a flag is set, automatic saving is on and no sleep fade runs) counts
// towards SaveDelayTime and then writes. PendingSaves::ResetSave (services) drops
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
// not, and resets the save state when both were written (setAfterReset
// follows); a file that stayed locked keeps its flag for the autosave tick.
// Failures go to the caller.
void ForceSave();

// What follows a save that left nothing to write, in DoSave and ForceSave:
// the windows' modified marks go (the application shell clears every open
// undo window's; none: nothing more).
void setAfterReset(std::function<void()> after);

} // namespace DeferredSaving
