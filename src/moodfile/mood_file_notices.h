#pragma once

#include "services/notice.h"

// What the mood file's reading, switching, saving and importing tell the
// user: a damaged mood file set aside, a file that cannot be added or held
// values out of range, soundfiles that could not be copied, a save that
// failed or had nowhere to go. These are met deep inside work the core and
// the batches start (a switch of mood file, a batch that ends later), so
// they are handed to the sink the program installs, which shows them, with
// the window handle the command was given; without one they go to standard
// error. Main thread only.
namespace MoodFileNotices {

inline NoticeHook hook;

} // namespace MoodFileNotices
