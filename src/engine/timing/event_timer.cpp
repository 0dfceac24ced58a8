#include "engine/timing/event_timer.h"

#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"

#include <cmath>

namespace {

// Event times are clock times: a daily 11 PM stays 11 PM across a
// daylight-saving change, so times are compared and moved on the wall clock.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return Clock::wallSecondsBetween(from, to);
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
    EventTime = Clock::addWallSeconds(eventTime(), seconds);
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
            if (RecurringEvent && TimeLeft < 0 && EventInterval > 0) {
                // Late (the computer slept, or the check was held): on to the
                // first occurrence after now, so missed occurrences fire once
                // between them, not once each at the following checks.
                const double late = -TimeLeft;
                moveEvent((std::floor(late / EventInterval) + 1) * EventInterval);
            } else if (RecurringEvent) {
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
