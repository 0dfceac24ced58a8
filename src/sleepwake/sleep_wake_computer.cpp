/*
 * Keeps a pointer to the backend in use, without owning it, and hands out a do-nothing fallback
 * while none is set.
 */
#include "sleepwake/sleep_wake_computer.h"

#include "state/kept_settings.h"

bool SleepWakeComputer::allowSleepWake() const
{
    return ComputerSleepSettings::allowSleepWake;
}

namespace sleepWakeComputer {
namespace {

SleepWakeComputer*& current()
{
    static SleepWakeComputer* computer = nullptr;
    return computer;
}

} // namespace

void install(SleepWakeComputer* computer)
{
    current() = computer;
}

SleepWakeComputer& installed()
{
    // Static because the caller gets a reference that must outlive this call.
    static SleepWakeComputer none;
    SleepWakeComputer* computer = current();
    return computer ? *computer : none;
}

} // namespace sleepWakeComputer
