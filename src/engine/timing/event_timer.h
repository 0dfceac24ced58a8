#pragma once

#include <QDateTime>

// A polled wall-clock event: a date and time, an optional repeat interval and
// an early-start interval by which the event is reported ahead of its time.
// Times and intervals count on the wall clock (Clock::wallSecondsBetween):
// a daily event at 11 PM stays at 11 PM across a daylight-saving change.
// It does not run by itself: its owner calls CheckTime from a once-a-second
// tick while On is set and acts once eventHappened has become true. Times
// come from Clock::now(). The sleep, wake and schedule events are instances.
//
// After CheckTime, eventHappened is true exactly when the event came due at
// this check or at an earlier one not yet handled; a repeating event is then
// still on with its next occurrence already in EventTime, a one-time event is
// off and Expired.
//
// Owners read and write the fields directly: they set EventTime,
// EventInterval together with RecurringEvent, earlyStartInterval and On, and
// clear eventHappened once they have acted on it.
// Main thread only.
class EventTimer {
public:
    // Off, not expired, nothing happened. A new timer is a one-time event
    // although EventInterval is a day: RecurringEvent comes from the interval
    // only through initialize, or from the owner.
    EventTimer() = default;
    virtual ~EventTimer() = default;

    // Expired and eventHappened cleared, On set.
    virtual void Start();
    // On cleared; eventHappened keeps its value.
    virtual void Stop();
    // Fires the event when less than earlyStartInterval seconds are left
    // (strictly less: a time left equal to it does not fire yet). A repeating
    // event moves on by one interval and stays on (one that is already past
    // moves to its first occurrence after now, so a long gap between checks
    // fires it once); a one-time event stops and
    // expires. Either way eventHappened is set and TimeLeft reads 0 until the
    // next check. It does not look at On. Without an EventTime the failure
    // goes to the error handler.
    virtual void CheckTime();
    // Sets the early start, derives RecurringEvent from EventInterval and
    // moves a repeating event that lies in the past to its first occurrence
    // at or after now, without firing for the occurrences missed. When On, it
    // then checks and starts again, so it never leaves eventHappened set.
    // Failures (a repeating event without an EventTime) go to the caller.
    virtual void initialize(int earlyStart);
    // EventTime moves on by EventInterval seconds. Failures (no EventTime) go
    // to the caller.
    virtual void nextEvent();

    QDateTime EventTime; // invalid until the owner assigns one
    bool Expired = false; // a one-time event has fired
    bool RecurringEvent = false; // repeats every EventInterval
    bool On = false; // the owner polls the event
    double TimeLeft = 0; // seconds from NowTime to EventTime at the last check
    double EventInterval = 86400; // repeat interval in seconds
    bool eventHappened = false;
    int earlyStartInterval = 0; // seconds before EventTime at which the event fires

protected:
    QDateTime NowTime; // the time of the last CheckTime or initialize

private:
    // EventTime moved on by seconds, to the millisecond.
    void moveEvent(double seconds);
    const QDateTime& eventTime() const;
};
