#pragma once

#include "services/notice.h"

// What the engine tells the user in the middle of work no caller waits for:
// a soundfiles folder scan that met files it cannot play, a timer the timer
// registry could not start or remove. The engine hands each notice to the
// sink the program installs (it shows them); without one they go to
// standard error. Main thread only.
namespace EngineNotices {

inline NoticeHook hook;

} // namespace EngineNotices
