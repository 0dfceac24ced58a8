#pragma once

#include <functional>

// The disk work of the mood-file commands, on a thread of its own so that
// the windows stay responsive and a quit is never held up by it: taking in
// dropped or chosen files (MoodFileCommands::AddToFiles) and reading a mood
// file to open (MoodsFile::Switch2MoodFile). One job at a time, in the order
// given. A job begins on the main thread when its turn comes (taking what it
// needs of the program), works on the worker, and what the work hands back
// runs on the main thread once it is done, unless the job was stopped
// meanwhile: a stopped job changes nothing. Main thread only, but for what a
// job's work does on the worker.
namespace FileWork {

// Asked by the work now and then: true once it is to give up.
using Cancelled = std::function<bool()>;
using MainStep = std::function<void()>;
// From the work: a step to run on the main thread while the job is still
// under way (progress); dropped once it is not.
using Post = std::function<void(MainStep)>;
// The worker's part: what it returns runs on the main thread once it is done.
using Work = std::function<MainStep(const Cancelled& cancelled, const Post& post)>;
// The main thread's beginning of a job; no work, nothing to do.
using Job = std::function<Work()>;

// Queues job behind every job given before it. Without an application
// object (no event loop to come back through) it runs at once, on this
// thread, and its step too. A failure of the work reaches the error handler
// on the main thread, as its step would.
void Run(Job job);

// True while a job is under way or waiting, until its step has run.
bool Busy();

// Stops the job under way (its work is told to give up and waited for) and
// drops the waiting ones: nothing of them runs afterwards. For quitting.
void StopAll();

// Serves the program's events (the windows' paints, the stop request's
// notifier, what the jobs post; the user's input waits) until every job
// given so far is done: true. A stop request (Quitting::StopRequested) ends
// the wait at once: StopAll, false. For a start-up that cannot go on without
// what its jobs read.
bool WaitServing();

} // namespace FileWork
