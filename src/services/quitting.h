#pragma once

// Whether the program is on its way out. Main thread only.
namespace Quitting {
// Set as soon as the program has been asked to quit; windows that close
// then are closing for good.
inline bool ShutDown = false;
// The main window has closed for good: the program is quitting.
inline bool GWwindowClosed = false;
} // namespace Quitting
