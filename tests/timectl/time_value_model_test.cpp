/*
 * Exercises TimeValueModel, the value behind a time control, in its duration form and its clock
 * form. A value comes in as field texts, a step or a direct assignment; apply() then settles it
 * against a "now" in seconds, and displayTexts() gives what the fields show. The larger part is a
 * table of worked readings run through one parameterised test; the tests after it cover stepping,
 * the AM/PM choice, undo reporting and the turn of midnight. The tests that need a calendar date
 * hold the program's clock still with FixedClock.
 */
#include "timectl/time_value_model.h"

#include "time_test_clock.h"
#include "time_test_window.h"

#include <gtest/gtest.h>

namespace {

using Texts = TimeValueModel::Texts;

QString shownTexts(const Texts& t)
{
    return t[0] + u'/' + t[1] + u':' + t[2] + u':' + t[3];
}

// Field texts (and AM/PM in clock form) read at a fixed "now": what shows
// after the value is applied, its seconds and the timer status.
struct ReadCase {
    // Also becomes the test's name through CaseName, so two rows must not differ in punctuation
    // alone.
    const char* name;
    bool clock;
    int nowHour;
    Texts fields;
    // 0 is AM and 1 is PM; -1 stands in the duration rows, which have no half.
    int amPm;
    const char* display;
    int displayAmPm;
    double secondsLeft;
    bool status;
};

// Durations are cut at 31 days, 2678400 s. In clock form PM adds 12 hours to whatever hour was
// typed: 13 PM is hour 25, so 1 AM tomorrow, 15 h or 54000 s after 10 AM. A time already past
// moves on by 12 hours once: 9 AM read at 10 AM becomes 9 PM, 39600 s away. If that is still past,
// as 1 AM read at 11 PM is (1 PM), the value becomes now, with 0 s left and the status off.
const ReadCase kReadCases[] = {
    { "duration 1:30", false, 10, { "00", "01", "30", "00" }, -1, "00/01:30:00", -1, 5400, true },
    { "duration 40 days limited", false, 10, { "40", "00", "00", "00" }, -1, "31/00:00:00", -1, 2678400,
        true },
    { "duration all nines limited", false, 10, { "99", "99", "99", "99" }, -1, "31/00:00:00", -1, 2678400,
        true },
    { "duration zero is off", false, 10, { "00", "00", "00", "00" }, -1, "00/00:00:00", -1, 0, false },
    { "duration one second is on", false, 10, { "00", "00", "00", "01" }, -1, "00/00:00:01", -1, 1, true },
    { "duration 90 minutes carry", false, 10, { "00", "00", "90", "00" }, -1, "00/01:30:00", -1, 5400, true },
    { "duration empty fields", false, 10, { "", "", "", "" }, -1, "00/00:00:00", -1, 0, false },
    { "clock 3:30 PM", true, 10, { "00", "03", "30", "00" }, 1, "00/03:30:00", 1, 19800, true },
    { "clock 9 AM passed becomes 9 PM", true, 10, { "00", "09", "00", "00" }, 0, "00/09:00:00", 1, 39600,
        true },
    { "clock 13 AM reads 1 PM", true, 10, { "00", "13", "00", "00" }, 0, "00/01:00:00", 1, 10800, true },
    { "clock 13 PM reads 1 AM tomorrow", true, 10, { "00", "13", "00", "00" }, 1, "01/01:00:00", 0, 54000,
        true },
    { "clock 25 AM reads 1 AM tomorrow", true, 10, { "00", "25", "00", "00" }, 0, "01/01:00:00", 0, 54000,
        true },
    { "clock 12 AM is midnight", true, 10, { "01", "12", "00", "00" }, 0, "01/12:00:00", 0, 50400, true },
    { "clock 00 PM is noon", true, 10, { "00", "00", "00", "00" }, 1, "00/12:00:00", 1, 7200, true },
    { "clock minutes 75 carry", true, 10, { "00", "02", "75", "00" }, 1, "00/03:15:00", 1, 18900, true },
    { "clock 9 PM at 10 PM is 9 AM tomorrow", true, 22, { "00", "09", "00", "00" }, 1, "01/09:00:00", 0,
        39600, true },
    { "clock 1 AM at 11 PM is now", true, 23, { "00", "01", "00", "00" }, 0, "00/11:00:00", 1, 0, false },
    { "clock 40 days ahead limited", true, 10, { "40", "10", "00", "00" }, 0, "31/10:00:00", 0, 2678400,
        true },
};

class ReadTable : public ::testing::TestWithParam<ReadCase> { };

} // namespace

TEST_P(ReadTable, ShowsSecondsAndStatus)
{
    const ReadCase& c = GetParam();
    FixedClock clock(june10(c.nowHour));
    TimeValueModel m(c.clock);
    // The half goes in before the reading, because readClock() takes only the texts and the time
    // and finds AM or PM in the model.
    m.amPm = c.amPm;
    if (c.clock)
        m.readClock(c.fields, clock.seconds());
    else
        m.readLength(c.fields);
    const bool status = m.apply(clock.seconds());
    const Texts texts = m.displayTexts(clock.seconds());
    EXPECT_EQ(shownTexts(texts), QString::fromLatin1(c.display));
    EXPECT_EQ(m.secondsLeft, c.secondsLeft);
    // Holds in both forms: after apply() the event's absolute time and the seconds left describe
    // the same moment.
    EXPECT_EQ(m.totalSeconds, clock.seconds() + c.secondsLeft);
    EXPECT_EQ(status, c.status);
    if (c.clock) {
        EXPECT_EQ(m.amPm, c.displayAmPm);
    }
}

INSTANTIATE_TEST_SUITE_P(WorkedValues, ReadTable, ::testing::ValuesIn(kReadCases), CaseName());

TEST(TimeValueModel, ADurationShowsDaysHoursMinutesSeconds)
{
    TimeValueModel m(false);
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit, so a wrong divisor shows up in its own
    // field.
    m.secondsLeft = 90061;
    m.apply(0);
    EXPECT_EQ(shownTexts(m.displayTexts(0)), "01/01:01:01");
}

TEST(TimeValueModel, StepsByTheUnitOfTheFieldAndTenOnTheFirstDigit)
{
    TimeValueModel m(false);
    // The second argument is the digit: 0 is the tens digit, so one step on the days is ten days,
    // while digit 1 steps by a single unit.
    m.step(TimeValueModel::kDays, 0, +1);
    m.apply(0);
    EXPECT_EQ(m.secondsLeft, 10 * 86400);
    m.step(TimeValueModel::kMinutes, 1, +1);
    m.apply(0);
    EXPECT_EQ(m.secondsLeft, 10 * 86400 + 60);
    m.secondsLeft = 30;
    m.step(TimeValueModel::kMinutes, 1, -1);
    EXPECT_FALSE(m.apply(0));
    EXPECT_EQ(m.secondsLeft, 0) << "below the minimum stays at the minimum";
    // Nine steps of ten days make 90 days, well over the limit.
    m.step(TimeValueModel::kDays, 0, +9);
    m.apply(0);
    EXPECT_EQ(m.secondsLeft, TimeValueModel::kMaxSeconds);
}

TEST(TimeValueModel, ChoosingTheOtherHalfMovesTheEventTwelveHours)
{
    FixedClock clock(june10(10));
    TimeValueModel m(true);
    m.totalSeconds = clock.at(21);
    // The half chosen comes first, then the half shown until now. Twelve hours back from 9 PM
    // would be 9 AM today, already past at 10 AM, so the event moves forward instead.
    m.choose(TimeValueModel::kAM, TimeValueModel::kPM, clock.seconds());
    m.apply(clock.seconds());
    EXPECT_EQ(m.totalSeconds, clock.at(9, 0, 0, 1)) << "9 PM today, AM chosen: 9 AM tomorrow";
    m.choose(TimeValueModel::kPM, TimeValueModel::kAM, clock.seconds());
    m.apply(clock.seconds());
    EXPECT_EQ(m.totalSeconds, clock.at(21)) << "9 AM tomorrow, PM chosen: 9 PM today";
    m.choose(TimeValueModel::kPM, TimeValueModel::kPM, clock.seconds());
    EXPECT_EQ(m.totalSeconds, clock.at(21)) << "the half already shown changes nothing";

    TimeValueModel d(false);
    d.secondsLeft = 5000;
    // In duration form, with no halves to choose from, the call clears the value: 5000 s become 0.
    d.choose(-1, -1, clock.seconds());
    EXPECT_FALSE(d.apply(clock.seconds()));
    EXPECT_EQ(shownTexts(d.displayTexts(clock.seconds())), "00/00:00:00");
}

TEST(TimeValueModel, OnlyAUserChangeInTheOwnersModeIsReportedForUndo)
{
    TimeValueModel clockForm(true);
    clockForm.totalSeconds = 500;
    EXPECT_FALSE(clockForm.takeUndoValue()) << "no user change";
    // Set again before each take below, because taking clears it.
    clockForm.userChanged = true;
    EXPECT_EQ(clockForm.takeUndoValue(), 500.0);
    EXPECT_FALSE(clockForm.userChanged);

    // Clock form reports its absolute seconds in mode 0, duration form its seconds left in mode 1;
    // the other pairings report nothing.
    clockForm.myTimeMode = 1;
    clockForm.userChanged = true;
    EXPECT_FALSE(clockForm.takeUndoValue());
    EXPECT_FALSE(clockForm.userChanged) << "taken even when not reported";

    TimeValueModel duration(false);
    duration.secondsLeft = 7;
    duration.userChanged = true;
    EXPECT_FALSE(duration.takeUndoValue()) << "duration with mode 0";
    duration.myTimeMode = 1;
    duration.userChanged = true;
    EXPECT_EQ(duration.takeUndoValue(), 7.0);
}

TEST(TimeValueModel, ClockDaysCountLocalMidnights)
{
    // 11:59:50 PM with an event at 00:00:10 tomorrow: day 01, 20 s left; ten
    // seconds later, past midnight, the same event is day 00.
    FixedClock clock(june10(23, 59, 50));
    TimeValueModel m(true);
    m.totalSeconds = clock.at(0, 0, 10, 1);
    m.apply(clock.seconds());
    EXPECT_EQ(shownTexts(m.displayTexts(clock.seconds())), "01/12:00:10");
    EXPECT_EQ(m.secondsLeft, 20);
    // Now 00:00:05 on the next day. The event's absolute time has not moved, so apply() finds 5 s
    // left and the day count falls to 00.
    clock.now = clock.now.addSecs(15);
    m.apply(clock.seconds());
    EXPECT_EQ(shownTexts(m.displayTexts(clock.seconds())), "00/12:00:10");
    EXPECT_EQ(m.secondsLeft, 5);
}
