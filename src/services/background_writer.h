#pragma once

#include <functional>

// One worker thread that writes files in the order they were handed over, so
// a slow disk, a sync or a locked file never holds up the main thread. A job
// runs on the worker and returns what the main thread does with its outcome;
// that runs later on the main thread, in order, from the event loop or from
// WaitIdle.
namespace BackgroundWriter {

using MainThreadStep = std::function<void()>;
using Job = std::function<MainThreadStep()>;

// Queues job behind every job handed over before it. Main thread only.
// Without an application object (no event loop to come back through) the job
// and its step run at once.
void Post(Job job);

// Waits until every queued job has run, then runs their main-thread steps
// that have not run yet. Main thread only.
void WaitIdle();

} // namespace BackgroundWriter
