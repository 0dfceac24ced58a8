#include "services/clock.h"

#include <cmath>
#include <utility>

namespace Clock {
namespace {

Source& source()
{
    static Source s;
    return s;
}

} // namespace

QDateTime now()
{
    const Source& s = source();
    return s ? s() : QDateTime::currentDateTime();
}

void setSource(Source s)
{
    source() = std::move(s);
}

QDateTime wallClock(const QDateTime& moment)
{
    // A local moment already holds its date and time: converting it to local
    // time again would ask the system's time zone (a file check) each time,
    // and this runs at every check of every event.
    if (moment.timeSpec() == Qt::LocalTime)
        return QDateTime(moment.date(), moment.time(), Qt::UTC);
    const QDateTime local = moment.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

qint64 wallMSecs(const QDateTime& moment)
{
    // From the date and time fields: every event's check runs this, and
    // building a date-time for it costs as much again.
    const QDateTime local = moment.timeSpec() == Qt::LocalTime ? moment : moment.toLocalTime();
    const QDate date = local.date();
    if (!date.isValid())
        return 0;
    constexpr qint64 kMSecsPerDay = 86400000;
    constexpr qint64 kUnixDay = 2440588; // QDate(1970, 1, 1).toJulianDay()
    return (date.toJulianDay() - kUnixDay) * kMSecsPerDay + local.time().msecsSinceStartOfDay();
}

qint64 nowWallMSecs()
{
    return wallMSecs(now());
}

double wallSecondsBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(wallMSecs(to) - wallMSecs(from)) / 1000.0;
}

QDateTime fromWallClock(const QDateTime& wall)
{
    QDateTime moment(wall.date(), wall.time());
    if (moment.isValid() || !wall.date().isValid() || !wall.time().isValid())
        return moment;
    // A time the clock skips: read it with the offset in force a day earlier,
    // before the change.
    const QDateTime dayBefore(wall.date().addDays(-1), wall.time());
    const int offset = dayBefore.isValid() ? dayBefore.offsetFromUtc() : 0;
    return QDateTime(wall.date(), wall.time(), Qt::OffsetFromUTC, offset).toLocalTime();
}

QDateTime addWallSeconds(const QDateTime& moment, double seconds)
{
    if (!moment.isValid())
        return moment;
    return fromWallClock(wallClock(moment).addMSecs(std::llround(seconds * 1000.0)));
}

} // namespace Clock
