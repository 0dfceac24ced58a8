#pragma once

// Waiting while the program goes on (module GlobalMethods).
namespace GlobalMethods {

// Waits ms milliseconds (at least that long) while the thread's event loop
// keeps delivering timers, window and control events. A wait started while
// another wait of the same thread is in progress (from an event handler or
// timer callback run by that wait) returns at once, and so does a wait of 0
// or less, without handling any event. Any thread; the guard is per thread.
void Wait(int ms);

} // namespace GlobalMethods
