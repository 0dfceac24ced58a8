/*
 * Drives the time control with key and mouse events on an open window under a fixed clock, and
 * checks its text, seconds, focus and undo entries. A table covers typing into a plain control,
 * both as a duration and as a clock time. The other tests use the undoable control, whose user
 * changes land in the window's stack under the name given to records(). Values set by code go in
 * through a setter followed by setEventTime(), typed ones through the field that has the focus.
 */
#include "timectl/undoable_time_control.h"

#include "controls/widgets/list_button.h"
#include "time_test_clock.h"
#include "time_test_window.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Fields are numbered 0 days, 1 hours, 2 minutes, 3 seconds; -1 means that none of the four has
// the focus.
int focusedField(const TimeControl& c)
{
    for (int i = 0; i < 4; ++i)
        if (c.time(i)->hasFocus())
            return i;
    return -1;
}

// Typed keys on a control at 10:00:00 AM: what it shows, its seconds and
// where the focus is left. Clock starts are hours of today (24 and more:
// tomorrow); duration starts are seconds.
struct TypingCase {
    const char* name;
    bool clock;
    double start;
    int field;
    int digit;
    // One character per key for typeKeys(): ^ and v are Up and Down, < and > Left and Right, ~
    // Backspace and # Delete; the rest are typed as they stand.
    const char* keys;
    const char* shows;
    // Counted from the fixed 10:00 AM for a clock as well, so 9 PM is 11 hours away, or 39600.
    double secondsLeft;
    int focusField;
    int focusDigit;
};

// The 31-day limit acts after each digit, which is why 40 ends at 30: the 4 makes 40 days, cut to
// 31, and the 0 then overwrites the units. On a clock the number before the slash is the days from
// today: ten hours more than 3 PM is 1 AM tomorrow, 15 hours after 10 AM, or 54000 seconds.
const TypingCase kTyping[] = {
    { "eight digits give 1:30", false, 0, 0, 0, "00013000", "00/01:30:00", 5400, 3, 1 },
    { "a ninth digit overwrites the last", false, 0, 0, 0, "000130007", "00/01:30:07", 5407, 3, 1 },
    { "99 days show 31", false, 0, 0, 0, "99", "31/00:00:00", 2678400, 1, 0 },
    { "40 days typed show 30", false, 0, 0, 0, "40", "30/00:00:00", 2592000, 1, 0 },
    { "R resets", false, 5400, 1, 1, "R", "00/00:00:00", 0, 1, 1 },
    { "lower-case r resets", false, 5400, 2, 0, "r", "00/00:00:00", 0, 2, 0 },
    { "Up on the first days digit adds ten days", false, 0, 0, 0, "^", "10/00:00:00", 864000, 0, 0 },
    { "Up Up Down on the minutes units", false, 0, 2, 1, "^^v", "00/00:01:00", 60, 2, 1 },
    { "Left off the first field wraps to the seconds", false, 5400, 0, 0, "<", "00/01:30:00", 5400, 3, 1 },
    { "Right off the last field wraps to the days", false, 5400, 3, 1, ">", "00/01:30:00", 5400, 0, 0 },
    { "Backspace moves left and deletes nothing", false, 5400, 1, 1, "~~", "00/01:30:00", 5400, 0, 1 },
    { "Delete types a zero", false, 5400, 2, 0, "#", "00/01:00:00", 3600, 2, 1 },
    { "other keys are ignored", false, 5400, 2, 0, "xAP,. ", "00/01:30:00", 5400, 2, 0 },
    { "A at 9 PM moves to 9 AM tomorrow", true, 21, 1, 1, "A", "01/09:00:00 AM", 82800, 1, 1 },
    { "p at 9 AM tomorrow moves to 9 PM", true, 33, 1, 1, "p", "00/09:00:00 PM", 39600, 1, 1 },
    { "a minutes digit at 3 PM", true, 15, 2, 0, "3", "00/03:30:00 PM", 19800, 2, 1 },
    { "Up on the first hours digit adds ten hours", true, 15, 1, 0, "^", "01/01:00:00 AM", 54000, 1, 0 },
    { "R is ignored on a clock", true, 15, 1, 0, "R", "00/03:00:00 PM", 18000, 1, 0 },
};

class TypingTable : public ::testing::TestWithParam<TypingCase> { };

} // namespace

TEST_P(TypingTable, ShowsSecondsAndFocus)
{
    const TypingCase& c = GetParam();
    // Declared first, the clock is in place before the control is made and is destroyed after it.
    FixedClock clock(june10(10));
    TimeTestWindow window;
    TimeControl control(c.clock, &window);
    control.move(10, 10);
    // A start of 33 is 33 hours after today's midnight, which is 9 AM tomorrow.
    if (c.clock)
        control.setTotalSeconds(clock.at(0) + c.start * 3600);
    else
        control.setSecondsLeft(c.start);
    control.setEventTime();
    window.open();
    // The digit is chosen before the field gets the focus, so the expected results also rely on
    // the focus leaving digitPosition alone.
    control.time(c.field)->digitPosition = c.digit;
    control.time(c.field)->setFocus();

    typeKeys(QString::fromLatin1(c.keys));
    EXPECT_EQ(shown(control), QString::fromLatin1(c.shows));
    EXPECT_EQ(control.secondsLeft(), c.secondsLeft);
    // The end time must be exactly the fixed now plus the seconds left, for durations and clock
    // times alike.
    EXPECT_EQ(control.totalSeconds(), clock.seconds() + c.secondsLeft);
    EXPECT_EQ(focusedField(control), c.focusField);
    EXPECT_EQ(control.time(c.focusField)->digitPosition, c.focusDigit);
}

INSTANTIATE_TEST_SUITE_P(Keys, TypingTable, ::testing::ValuesIn(kTyping), CaseName());

namespace {

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.move(10, 10);
        // Changes are recorded while the control's mode is its owner's; with mode 0 the same
        // fixture records nothing.
        control.setMyTimeMode(1);
        window.records(&control, QStringLiteral("Elapsed"));
        window.open();
    }

    // Members are destroyed in reverse order, so the control leaves its parent window before the
    // window goes and is not deleted twice.
    FixedClock clock { june10(10) };
    TimeTestWindow window;
    UndoableTimeControl control { false, &window };
};

} // namespace

TEST_F(ControlTest, EveryTypedDigitIsOneUndoStep)
{
    control.time(1)->digitPosition = 0;
    control.time(1)->setFocus();
    // The 1 gives 10 hours, the 3 makes it 13 and moves on to the minutes, and the 5 gives 50
    // minutes: three values, three entries.
    typeKeys(QStringLiteral("135"));
    EXPECT_EQ(shown(control), "00/13:50:00");
    ASSERT_EQ(window.entries(), 3u);
    EXPECT_EQ(window.stack.undoMenuText(), "Undo Elapsed Time Change");

    // Created after the typing, the spy counts just the signals raised by the three undo steps.
    QSignalSpy updates(&control, &TimeControl::updateTime);
    window.stack.Undo();
    EXPECT_EQ(control.secondsLeft(), 13 * 3600);
    window.stack.Undo();
    EXPECT_EQ(control.secondsLeft(), 10 * 3600);
    window.stack.Undo();
    EXPECT_EQ(shown(control), "00/00:00:00");
    EXPECT_EQ(updates.count(), 3) << "the owner hears every restored value";
    EXPECT_EQ(window.entries(), 3u) << "undo records nothing of its own";
    EXPECT_EQ(window.stack.redoMenuText(), "Redo Elapsed Time Change");
    window.stack.Redo();
    window.stack.Redo();
    EXPECT_EQ(control.secondsLeft(), 13 * 3600);
    window.stack.Redo();
    EXPECT_EQ(control.secondsLeft(), 13 * 3600 + 50 * 60);
}

TEST_F(ControlTest, ValuesSetByCodeRecordNothing)
{
    // The same calls that load a value from the program; they change what is shown but leave the
    // stack empty.
    control.setSecondsLeft(600);
    control.setEventTime();
    control.UpdateEventLength();
    EXPECT_EQ(shown(control), "00/00:10:00");
    EXPECT_EQ(window.entries(), 0u);
}

TEST_F(ControlTest, AControlOutsideTheOwnersModeRecordsNothing)
{
    control.setMyTimeMode(0);
    control.time(2)->setFocus();
    // The run ends with R, which resets a duration, so 0 seconds are expected whatever the first
    // two keys did.
    typeKeys(QStringLiteral("5^R"));
    EXPECT_EQ(window.entries(), 0u);
    EXPECT_EQ(control.secondsLeft(), 0);
}

TEST_F(ControlTest, TheArrowsStepTheFieldUnderEditAndTakeTheFocusFirst)
{
    // The minutes field is the last to have the focus before the window takes it away. The control
    // has to remember that field, so the arrow adds one minute, 60 seconds, and gives the focus
    // back to it.
    control.time(3)->setFocus();
    control.time(2)->digitPosition = 1;
    control.time(2)->setFocus();
    window.setFocus();
    QTest::mouseClick(control.arrowUp(), Qt::LeftButton);
    EXPECT_EQ(control.secondsLeft(), 60);
    EXPECT_TRUE(control.time(2)->hasFocus());
    EXPECT_TRUE(control.focusIsHere());
    ASSERT_EQ(window.entries(), 1u);
    QTest::mouseClick(control.arrowDown(), Qt::LeftButton);
    EXPECT_EQ(control.secondsLeft(), 0);
    // The value is already 0 after the down arrow, yet the reset is still recorded, as the third
    // entry.
    QTest::mouseClick(control.aButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window.entries(), 3u) << "the Reset button is a change too";
}

TEST_F(ControlTest, TabMovesThroughTheFieldsInOrder)
{
    control.time(0)->setFocus();
    QStringList order;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QString::number(focusedField(control));
    }
    EXPECT_EQ(order, QStringList({ "1", "2", "3" }));
}

TEST_F(ControlTest, ScreenReadersReadAndSetTheWholeValue)
{
    // 90061 is 86400 + 3600 + 60 + 1, a one in each unit, so a swapped or dropped unit would show.
    control.setSecondsLeft(90061);
    control.setEventTime();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::SpinBox);
    EXPECT_EQ(a->text(QAccessible::Value), "01 days 01:01:01");
    ASSERT_NE(a->valueInterface(), nullptr);
    // The number is the whole duration in seconds, and one call makes one undo entry, as setText
    // does below.
    a->valueInterface()->setCurrentValue(5400);
    EXPECT_EQ(shown(control), "00/01:30:00");
    EXPECT_EQ(window.entries(), 1u);
    a->setText(QAccessible::Value, QStringLiteral("02 days 03:04:05"));
    EXPECT_EQ(control.secondsLeft(), 2 * 86400 + 3 * 3600 + 4 * 60 + 5);
    EXPECT_EQ(window.entries(), 2u);
    window.stack.Undo();
    EXPECT_EQ(control.secondsLeft(), 5400);

    QAccessibleInterface* hours = QAccessible::queryAccessibleInterface(control.time(1));
    ASSERT_NE(hours, nullptr);
    EXPECT_EQ(hours->role(), QAccessible::SpinBox);
    EXPECT_EQ(hours->text(QAccessible::Name), "Hours");
    EXPECT_EQ(hours->text(QAccessible::Value), "01 hours");
    // A field's own interface counts in its unit, here hours, and leaves the others alone: 1:30
    // becomes 2:30.
    hours->valueInterface()->setCurrentValue(2);
    EXPECT_EQ(shown(control), "00/02:30:00");
}

TEST(ClockControl, ScreenReadersReadTheClockTimeAndSetOne)
{
    FixedClock clock(june10(10));
    TimeTestWindow window;
    UndoableTimeControl tod(true, &window);
    window.records(&tod, QStringLiteral("Clock"));
    tod.setTotalSeconds(clock.at(21));
    tod.setEventTime();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&tod);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Value), "9:00:00 PM");
    a->setText(QAccessible::Value, QStringLiteral("9:00:00 AM"));
    EXPECT_EQ(a->text(QAccessible::Value), "9:00:00 PM") << "9 AM has passed at 10 AM";
    a->setText(QAccessible::Value, QStringLiteral("8:15 AM, 1 day from today"));
    EXPECT_EQ(tod.totalSeconds(), clock.at(8, 15, 0, 1));
    EXPECT_EQ(a->text(QAccessible::Value), "8:15:00 AM, 1 day from today");
    EXPECT_EQ(window.entries(), 2u);
    // Text that cannot be read as a time is turned down with false.
    EXPECT_FALSE(tod.setAccessibleValue(QStringLiteral("soon")));
}

TEST(ClockControl, ARestoredTimeThatHasPassedComesBackAsNow)
{
    FixedClock clock(june10(10));
    TimeTestWindow window;
    UndoableTimeControl tod(true, &window);
    tod.move(10, 10);
    window.records(&tod, QStringLiteral("Clock"));
    tod.setTotalSeconds(clock.at(10, 30));
    tod.setEventTime();
    window.open();
    tod.time(1)->digitPosition = 1;
    tod.time(1)->setFocus();
    typeKeys(QStringLiteral("^"));
    EXPECT_EQ(tod.totalSeconds(), clock.at(11, 30));
    // The undo entry holds 10:30, but the clock has moved on to 10:45. Restoring a time that lies
    // in the past gives the current time with 0 seconds left.
    clock.now = june10(10, 45);
    window.stack.Undo();
    EXPECT_EQ(tod.totalSeconds(), clock.seconds());
    EXPECT_EQ(tod.secondsLeft(), 0);
}
