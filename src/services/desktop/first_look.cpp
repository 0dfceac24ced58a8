/*
 * Keeps the watch in one atomic pointer, so any thread can consult it while another replaces it.
 */
#include "services/desktop/first_look.h"

#include <atomic>

namespace FirstLook {

namespace {

std::atomic<Watch> g_watch { nullptr };

} // namespace

void setWatch(Watch watch)
{
    g_watch.store(watch, std::memory_order_release);
}

bool taken(QObject* receiver, QEvent* event)
{
    // Loaded once, so a concurrent setWatch(nullptr) cannot fall between the null test and the
    // call.
    const Watch watch = g_watch.load(std::memory_order_acquire);
    return watch != nullptr && watch(receiver, event);
}

} // namespace FirstLook
