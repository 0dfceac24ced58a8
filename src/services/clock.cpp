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

namespace {

// The local date and time of a moment, read as if it were UTC: a scale with
// no daylight-saving steps.
QDateTime wallClock(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

} // namespace

double wallSecondsBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(wallClock(from).msecsTo(wallClock(to))) / 1000.0;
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
