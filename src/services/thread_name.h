#pragma once

// Names the calling thread, so that top, perf and /proc/<pid>/task tell the
// program's threads apart; a thread started without a name carries the
// program's. The kernel keeps 15 characters; a longer name is cut there.
// The thread itself only.
void nameThisThread(const char* name);
