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

// Clock times are wall-clock times: 9:00 PM stays 9:00 PM across a
// daylight-saving change. These measure and move them as the clock on the
// wall reads, not as elapsed seconds.
// The local date and time of a moment, read as if it were UTC: a scale with
// no daylight-saving steps.
QDateTime wallClock(const QDateTime& moment);
// Milliseconds from 1 January 1970, 00:00 to the moment's local date and
// time, both read off the wall clock; 0 for an invalid moment.
qint64 wallMSecs(const QDateTime& moment);
// wallMSecs of now: one reading of the clock, for checks that compare it
// against event times worked out beforehand.
qint64 nowWallMSecs();
// Seconds from `from` to `to` as their local dates and times read.
double wallSecondsBetween(const QDateTime& from, const QDateTime& to);
// `moment` moved on by `seconds` of wall-clock time, to the millisecond, in
// local time. A result that falls into the hour a daylight-saving change
// skips is taken with the offset from before the change (2:30 becomes 3:30).
// An invalid moment stays invalid.
QDateTime addWallSeconds(const QDateTime& moment, double seconds);
// The local moment whose date and time read as `wall` (a date and time
// whose time spec is ignored), with the same rule for a skipped hour.
QDateTime fromWallClock(const QDateTime& wall);

} // namespace Clock
