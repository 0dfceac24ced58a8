#pragma once

// Giving freed memory back to the system. The C library keeps what the
// program frees in its heaps (the main one and one per thread that
// allocated) and gives pages back by itself only from the top of a heap;
// after a large part of the program has gone (a window with its pictures,
// a recording's buffers) it is asked to give back every free page.
// Main thread only.
namespace HeapTrim {

// Gives back every whole page the heaps hold free, now (a millisecond or
// so with the program's heaps).
void now();
// The same once the event loop has run for ms milliseconds, so that what
// is deleted later goes too; requests made meanwhile share that one.
void after(int ms = 0);

} // namespace HeapTrim
