#pragma once

// Whether the program is on its way out. Main thread only.
namespace Quitting {
// Set as soon as the program has been asked to quit; windows that close
// then are closing for good.
inline bool ShutDown = false;
// The main window has closed for good: the program is quitting.
inline bool GWwindowClosed = false;
// The session asked the program to end (a termination request or Ctrl+C: a
// logout, the service manager). Nobody is left to answer a question: from
// then on none is shown, the ones up close without an answer, and the end
// cannot be called off.
inline bool StopRequested = false;
// A question went unanswered because of a stop request (closed, or never
// shown). What waited for its answer must not go on as if it had one: a
// start-up ends there.
inline bool QuestionUnanswered = false;
// Start-up's reading of the mood file was given up for a stop request: the
// program has nothing it read to play or to save, so a start-up ends there,
// before play, and writes nothing.
inline bool StartUpReadGivenUp = false;
} // namespace Quitting
