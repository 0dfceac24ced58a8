#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

// The value side of the time-entry control, without a widget: the four
// two-digit texts (days, hours, minutes, seconds), the value they stand for,
// its limits, stepping and the texts that show it.
//
// Times are whole seconds of the local wall clock, counted from a midnight
// (TotalSeconds of state/text_file_values.h), so floor(t / 86400) numbers
// local days and t mod 86400 is the time of day on the clock. An event at
// 9:00 PM therefore stays at 9:00 PM across a daylight-saving change, and the
// day texts roll over at local midnight. "now" is always handed in; the
// model never reads a clock itself.
//
// Two forms: clock (IsClock), whose value is totalSeconds, the event moment,
// with secondsLeft the time from now to it; and duration, whose value is
// secondsLeft, with totalSeconds = now + secondsLeft. After apply() both hold
// and minSeconds <= secondsLeft <= maxSeconds.
class TimeValueModel {
public:
    using Texts = std::array<QString, 4>;

    static constexpr int kDays = 0;
    static constexpr int kHours = 1;
    static constexpr int kMinutes = 2;
    static constexpr int kSeconds = 3;
    // Seconds per unit of each field.
    static constexpr std::array<int, 4> timeIncrement { 86400, 3600, 60, 1 };
    static constexpr double kMaxSeconds = 2678400; // 31 days

    static constexpr int kAM = 0;
    static constexpr int kPM = 1;

    explicit TimeValueModel(bool isClock = false)
        : IsClock(isClock)
    {
    }

    bool IsClock = false;
    double secondsLeft = 0;
    double totalSeconds = 0;
    double minSeconds = 0;
    double maxSeconds = kMaxSeconds;
    // The owner's mode this control stands for: 0 clock ("At"), 1 duration
    // ("In"); changes are reported for undo only while it agrees with IsClock.
    int myTimeMode = 0;
    // Set by every user edit; taken by takeUndoValue().
    bool userChanged = false;
    // The AM/PM button's value in clock form: kAM or kPM (-1: none chosen).
    int amPm = kAM;

    // The value of the form: totalSeconds for a clock, secondsLeft for a
    // duration.
    double value() const { return IsClock ? totalSeconds : secondsLeft; }
    void setValue(double v) { (IsClock ? totalSeconds : secondsLeft) = v; }

    // The number a field text stands for: its leading digits ("" and
    // anything without digits give 0).
    static int fieldNumber(const QString& text);

    // Duration from the four texts: D x 86400 + H x 3600 + M x 60 + S, hours
    // above 23 and minutes or seconds above 59 taken as they are.
    void readLength(const Texts& texts);
    // Clock time from the four texts and amPm, relative to now: every 12
    // hours taken off an hour above 12 flips AM and PM (PM to AM moves to
    // the next day); the result is H:M:S on the day D days after today, and a
    // time that has passed is pushed on by 12 hours. Marks a user change.
    void readClock(const Texts& texts, double now);

    // Limits the value relative to now and sets the other quantity. Answers
    // the timer status: true while secondsLeft is above minSeconds.
    bool apply(double now);

    // Steps the value by step units of field (ten units when digit is 0, the
    // first digit). Marks a user change; apply() limits it.
    void step(int field, int digit, int step);

    // The AM/PM (clock) or Reset (duration) choice: in clock form, choosing
    // the half that is not shown (lastShown) moves an event less than 12
    // hours ahead 12 hours later and one more than 12 hours ahead 12 hours
    // earlier; in duration form the value becomes 0. Marks a user change.
    void choose(int menuValue, int lastShown, double now);

    // The texts that show the value: days from today (clock) or whole days,
    // then hours (01..12 in clock form, with amPm set to match), minutes and
    // seconds, each two digits.
    Texts displayTexts(double now);

    // After a change: the value to record for undo when the change was the
    // user's and the form agrees with myTimeMode. Clears userChanged.
    std::optional<double> takeUndoValue();

    // Local days and clock parts of a wall-clock second count.
    static double day(double t);
    static int secondOfDay(double t);
};

// Two digits with a leading zero ("0#"), limited to 00..99 so that a text
// always fits its two-digit field.
QString twoDigitText(int n);

// The local wall clock now, in the model's seconds (Clock::now()).
double wallClockNow();
// The local date and time of a wall-clock second count, always valid: a
// reading that the clock skips (the hour lost when clocks go forward) is
// taken at the offset in force before the change, 2:30 becoming 3:30.
QDateTime wallClockMoment(double seconds);
