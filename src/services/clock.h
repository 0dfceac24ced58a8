#pragma once

#include <QDateTime>

#include <functional>

// The program's wall clock: the date and time that clock-time events (the
// schedule, sleep and wake, the next-mood line) are measured against. Tests
// and offline renders install their own source so that nothing waits on the
// real clock.
// Main thread only.
namespace Clock {

using Source = std::function<QDateTime()>;

// The current local date and time from the installed source.
QDateTime now();
// Installs a source; an empty one puts the system clock back.
void setSource(Source source);

} // namespace Clock
