#pragma once

#include "services/clock.h"
#include "state/text_file_values.h"

#include <QDateTime>

// A fixed "now" for the time controls: the program's clock reads `now` until
// the fixture ends; tests move it by hand. Nothing reads the real time.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& start)
        : now(start)
    {
        Clock::setSource([this] { return now; });
    }
    ~FixedClock() { Clock::setSource({}); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    // The model's seconds (local wall clock) of now.
    double seconds() const { return TextFileValues::TotalSeconds(now); }
    // The model's seconds of a time of day, days after today.
    double at(int hour, int minute = 0, int second = 0, int daysAhead = 0) const
    {
        return TextFileValues::TotalSeconds(
            QDateTime(now.date().addDays(daysAhead), QTime(hour, minute, second)));
    }

    QDateTime now;
};

// Wednesday 10 June 2026 at a given time of day, local time.
inline QDateTime june10(int hour, int minute = 0, int second = 0)
{
    return { QDate(2026, 6, 10), QTime(hour, minute, second) };
}
