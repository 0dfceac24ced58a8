#include "engine/timing/event_timer.h"

#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"

#include <cmath>

namespace {

double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

const QDateTime& EventTimer::eventTime() const
{
    if (!EventTime.isValid())
        throw NilObjectException(QStringLiteral("event timer without an event time"));
    return EventTime;
}

void EventTimer::moveEvent(double seconds)
{
    EventTime = eventTime().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

void EventTimer::Start()
{
    ErrorReporter::Guarded([this] {
        Expired = false;
        eventHappened = false;
        On = true;
    });
}

void EventTimer::Stop()
{
    On = false;
}

void EventTimer::CheckTime()
{
    ErrorReporter::Guarded([this] {
        NowTime = Clock::now();
        TimeLeft = secondsBetween(NowTime, eventTime());
        if (TimeLeft < earlyStartInterval) {
            if (RecurringEvent) {
                nextEvent();
            } else {
                Stop();
                Expired = true;
            }
            eventHappened = true;
            TimeLeft = 0;
        }
    });
}

void EventTimer::initialize(int earlyStart)
{
    earlyStartInterval = earlyStart;
    RecurringEvent = EventInterval > 0;
    if (RecurringEvent) {
        NowTime = Clock::now();
        const double d = secondsBetween(NowTime, eventTime());
        if (d < 0) {
            const auto n = static_cast<long long>(std::ceil(-d / EventInterval));
            moveEvent(static_cast<double>(n) * EventInterval);
        }
    }
    if (On) {
        CheckTime();
        Start();
    }
}

void EventTimer::nextEvent()
{
    moveEvent(EventInterval);
}
