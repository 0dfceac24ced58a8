#pragma once

#include <QDateTime>
#include <QtGlobal>

// An event's date and time, with what it reads on the wall clock
// (Clock::wallMSecs) worked out once, whenever it is set: the once-a-second
// checks compare the clock's reading against that number and never take the
// date apart again. It is set only by assignment (QDateTime's setters are
// hidden), so the number always belongs to the date and time it holds.
class EventMoment : public QDateTime {
public:
    EventMoment() = default;
    explicit EventMoment(const QDateTime& moment);
    EventMoment& operator=(const QDateTime& moment);

    // The wall-clock milliseconds of the moment; 0 when it has no valid date.
    qint64 wallMSecs() const { return m_wallMSecs; }
    // isValid() as it was when the moment was set.
    bool valid() const { return m_valid; }

    template <class... A> void setDate(A&&...) = delete;
    template <class... A> void setTime(A&&...) = delete;
    template <class... A> void setTimeSpec(A&&...) = delete;
    template <class... A> void setOffsetFromUtc(A&&...) = delete;
    template <class... A> void setTimeZone(A&&...) = delete;
    template <class... A> void setMSecsSinceEpoch(A&&...) = delete;
    template <class... A> void setSecsSinceEpoch(A&&...) = delete;
    template <class... A> void swap(A&&...) = delete;

private:
    qint64 m_wallMSecs = 0;
    bool m_valid = false;
};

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
    // The longest repeat interval the time controls take: 31 days.
    static constexpr double kLongestInterval = 2678400;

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
    // CheckTime at a clock reading the caller has taken
    // (Clock::nowWallMSecs), so that one reading serves several checks of
    // the same second. Failures go to the error handler.
    void checkAt(qint64 nowWallMSecs);
    // Sets the early start, derives RecurringEvent from EventInterval and
    // moves a repeating event that lies in the past to its first occurrence
    // at or after now, without firing for the occurrences missed. When On, it
    // then checks and starts again, so it never leaves eventHappened set.
    // Failures (a repeating event without an EventTime) go to the caller.
    virtual void initialize(int earlyStart);
    // EventTime moves on by EventInterval seconds. Failures (no EventTime) go
    // to the caller.
    virtual void nextEvent();

    EventMoment EventTime; // invalid until the owner assigns one
    bool Expired = false; // a one-time event has fired
    bool RecurringEvent = false; // repeats every EventInterval
    bool On = false; // the owner polls the event
    double TimeLeft = 0; // seconds from the last check (or initialize) to EventTime
    double EventInterval = 86400; // repeat interval in seconds: 0 (none) or 1..kLongestInterval
    bool eventHappened = false;
    int earlyStartInterval = 0; // seconds before EventTime at which the event fires

private:
    // EventTime moved on by seconds, to the millisecond.
    void moveEvent(double seconds);
    const EventMoment& eventTime() const;
    void check(qint64 nowWallMSecs);
};
