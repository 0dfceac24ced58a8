/*
 * Returns free heap pages to the system, at once or through a single shared timer.
 */
#include "services/heap_trim.h"

#include <QTimer>

#include <malloc.h>

namespace HeapTrim {

namespace {
bool pending = false;
} // namespace

void now()
{
    malloc_trim(0);
}

void after(int ms)
{
    // The waiting timer keeps its own delay; this ms is dropped.
    if (pending)
        return;
    pending = true;
    QTimer::singleShot(ms, [] {
        pending = false;
        now();
    });
}

} // namespace HeapTrim
