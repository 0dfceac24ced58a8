#include "engine/timing/event_timer.h"

#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"

#include <cmath>

EventMoment::EventMoment(const QDateTime& moment)
    : QDateTime(moment)
    , m_wallMSecs(Clock::wallMSecs(moment))
    , m_valid(moment.isValid())
{
}

EventMoment& EventMoment::operator=(const QDateTime& moment)
{
    QDateTime::operator=(moment);
    m_wallMSecs = Clock::wallMSecs(moment);
    m_valid = moment.isValid();
    return *this;
}

namespace {

// Event times are clock times: a daily 11 PM stays 11 PM across a
// daylight-saving change, so times are compared and moved on the wall clock.
// Both readings are wall-clock milliseconds (Clock::wallMSecs).
double secondsBetween(qint64 fromWallMSecs, qint64 toWallMSecs)
{
    return static_cast<double>(toWallMSecs - fromWallMSecs) / 1000.0;
}

} // namespace

const EventMoment& EventTimer::eventTime() const
{
    if (!EventTime.valid())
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
    ErrorReporter::Guarded([this] { check(Clock::nowWallMSecs()); });
}

void EventTimer::checkAt(qint64 nowWallMSecs)
{
    ErrorReporter::Guarded([this, nowWallMSecs] { check(nowWallMSecs); });
}

void EventTimer::check(qint64 nowWallMSecs)
{
    // While nothing is due this is all a check does: one subtraction and one
    // comparison against the event's reading, worked out when it was set.
    TimeLeft = secondsBetween(nowWallMSecs, eventTime().wallMSecs());
    if (TimeLeft >= earlyStartInterval)
        return;
    if (RecurringEvent && TimeLeft < 0 && EventInterval > 0) {
        // Late (the computer slept, or the check was held): on to the first
        // occurrence after now, so missed occurrences fire once between
        // them, not once each at the following checks.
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

void EventTimer::initialize(int earlyStart)
{
    earlyStartInterval = earlyStart;
    RecurringEvent = EventInterval > 0;
    if (RecurringEvent) {
        const double d = secondsBetween(Clock::nowWallMSecs(), eventTime().wallMSecs());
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
