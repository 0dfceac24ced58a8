/*
 * Keeps one current hooks object, which install swaps and installed hands out.
 */
#include "state/state_hooks.h"

#include <QThread>

#include <memory>

void StateHooks::SleepCurrentThread(int ms)
{
    // A negative ms would convert to a huge unsigned wait.
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

namespace {
std::unique_ptr<StateHooks> defaultHooks = std::make_unique<StateHooks>();
StateHooks* currentHooks = defaultHooks.get();
} // namespace

void StateHooks::install(StateHooks* h)
{
    if (h == nullptr) {
        defaultHooks = std::make_unique<StateHooks>();
        h = defaultHooks.get();
    }
    // Only the pointer is kept, so the caller's h must outlive its installation.
    currentHooks = h;
}

StateHooks& StateHooks::installed()
{
    return *currentHooks;
}
