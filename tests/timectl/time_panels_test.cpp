/*
 * Tests the timer panel, which edits one EventTimer through a clock-time field (At, mode 0) and a
 * duration field (In, mode 1), and the repeat panel with its single interval field. The field of
 * the current mode leads and the other is worked out from it, anew at each DisplayCurrentTime() as
 * the clock runs. User changes, including a change of mode, go to the undo manager of the window
 * around the panel, while loading and clock ticks record nothing. Mode and timer are set before
 * init() and setTime(), which load them into the fields.
 */
#include "timectl/repeat_time_control.h"
#include "timectl/timer_controls.h"

#include "controls/widgets/list_button.h"
#include "state/text_file_values.h"
#include "time_test_clock.h"
#include "time_test_window.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undo_window.h"
#include "zone_scope.h"

#include <QDir>
#include <QSignalSpy>

#include <vector>

#include <gtest/gtest.h>

namespace {

// The program's windows record the panels' changes; this one does the same.
class PanelWindow : public UndoWindow {
public:
    PanelWindow()
    {
        skipPrompt = true;
        resize(300, 200);
    }
    void open()
    {
        show();
        // Qt gives the focus to widgets of the active window, so without this the setFocus() calls
        // and typed keys would not reach the fields.
        QApplication::setActiveWindow(this);
    }
    size_t entries() const { return uMgr()->actions().size(); }
    QString undoText() const { return uMgr()->undoMenuText(); }
};

class TimerPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel->move(20, 20);
        // 9 PM is 11 hours after the fixed 10 AM, which is where the 11:00:00 in the tests comes
        // from.
        timer.EventTime = june10(21);
        panel->setMyTimer(&timer);
    }
    // The sleep and wake window's order: mode, init, load; then shown.
    void start(int mode)
    {
        panel->timeMode = mode;
        panel->init();
        panel->setTime();
        window.open();
    }
    QDateTime timerTime() const { return timer.EventTime; }

    FixedClock clock { june10(10) };
    PanelWindow window;
    // The window is the parent and deletes the panel, so no test does.
    TimerControls* panel = new TimerControls(&window);
    EventTimer timer;
};

} // namespace

TEST_F(TimerPanelTest, TheStatusSaysOffOrTheEventsTime)
{
    QSignalSpy status(panel, &TimerControls::eventStatus);
    start(0);
    EXPECT_EQ(status.last().at(0).toString(), " (off)");
    EXPECT_EQ(shown(*panel->tod()), "00/09:00:00 PM");
    EXPECT_EQ(shown(*panel->et()), "00/11:00:00");
    timer.Start();
    // The timer is started first and the panel told afterwards; the panel then changes its status
    // text from off to the event's time.
    panel->setTimerState(true);
    EXPECT_TRUE(timer.On);
    EXPECT_EQ(status.last().at(0).toString(), "at 9:00:00 PM");
    EXPECT_EQ(window.entries(), 1u) << "switching on in At mode records the clock time";
    EXPECT_EQ(window.undoText(), "Undo Clock Time Change");
    timer.Stop();
    panel->setTimerState(false);
    EXPECT_EQ(status.last().at(0).toString(), " (off)");
}

TEST_F(TimerPanelTest, SwitchingOnInInModeRecordsNothingAndCountsFromNow)
{
    timer.TimeLeft = 11 * 3600;
    start(1);
    // Half an hour passes between loading and switching on. The 11 hours are counted again from
    // 10:30, so the event moves from 21:00 to 21:30.
    clock.now = june10(10, 30);
    timer.Start();
    panel->setTimerState(true);
    EXPECT_EQ(window.entries(), 0u);
    EXPECT_EQ(timerTime(), june10(21, 30)) << "11 hours from the moment it is switched on";
}

TEST_F(TimerPanelTest, APastEventLoadsAsNow)
{
    // Two hours before the fixed clock. Loading moves the event up to now with nothing left to
    // run, and does so without an undo entry.
    timer.EventTime = june10(8);
    QSignalSpy status(panel, &TimerControls::timerStatus);
    start(0);
    EXPECT_EQ(timerTime(), june10(10));
    EXPECT_EQ(timer.TimeLeft, 0);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_FALSE(status.last().at(0).toBool());
    EXPECT_EQ(window.entries(), 0u);
}

TEST_F(TimerPanelTest, InModeTheAtFieldFollowsTheClockWhileTheTimerStays)
{
    timer.TimeLeft = 3600;
    // In this mode TimeLeft decides: one hour from 10:00 replaces the fixture's 21:00 with 11:00.
    start(1);
    EXPECT_EQ(timerTime(), june10(11));
    EXPECT_EQ(shown(*panel->tod()), "00/11:00:00 AM");
    clock.now = june10(10, 1, 5);
    // After 65 seconds the clock field shows now plus the unchanged hour, 11:01:05. The timer
    // keeps 11:00, because the tick refreshes the display and does not write the event.
    panel->DisplayCurrentTime();
    EXPECT_EQ(shown(*panel->tod()), "00/11:01:05 AM");
    EXPECT_EQ(shown(*panel->et()), "00/01:00:00");
    EXPECT_EQ(timerTime(), june10(11));
    EXPECT_EQ(panel->currentTime(0)->text() + panel->currentTime(1)->text() + panel->currentTime(2)->text(),
        "100105");
    EXPECT_EQ(panel->currentTime(3)->text(), "00");
    EXPECT_EQ(panel->AMPMdisplay()->text(), "AM");
    EXPECT_EQ(window.entries(), 0u);
}

TEST_F(TimerPanelTest, AtModeTheInFieldCountsDown)
{
    start(0);
    clock.now = june10(20, 59, 30);
    panel->DisplayCurrentTime();
    EXPECT_EQ(shown(*panel->et()), "00/00:00:30");
    EXPECT_EQ(panel->AMPMdisplay()->text(), "PM");
    EXPECT_EQ(panel->currentTime(3)->text(), "00");
    // Ten seconds past the event the duration stays at zero instead of going negative, and the
    // event time is not moved.
    clock.now = june10(21, 0, 10);
    panel->DisplayCurrentTime();
    EXPECT_EQ(shown(*panel->et()), "00/00:00:00");
    EXPECT_EQ(timerTime(), june10(21));
}

TEST_F(TimerPanelTest, TypingRecordsInTheCurrentModesFieldAndTheOtherFollows)
{
    start(0);
    panel->tod()->time(2)->digitPosition = 0;
    panel->tod()->time(2)->setFocus();
    // The 1 gives 9:10 and the 5 gives 9:15, each an entry of its own, so one undo goes back to
    // 9:10 and the duration follows to 11:10.
    typeKeys(QStringLiteral("15"));
    EXPECT_EQ(shown(*panel->tod()), "00/09:15:00 PM");
    EXPECT_EQ(shown(*panel->et()), "00/11:15:00");
    EXPECT_EQ(timerTime(), june10(21, 15));
    EXPECT_EQ(window.entries(), 2u);
    EXPECT_EQ(window.undoText(), "Undo Clock Time Change");
    window.uMgr()->Undo();
    EXPECT_EQ(timerTime(), june10(21, 10));
    EXPECT_EQ(shown(*panel->et()), "00/11:10:00");
}

TEST_F(TimerPanelTest, UsingTheOtherFieldSwitchesTheModeAsOneUndoStep)
{
    start(1);
    EXPECT_TRUE(panel->et()->focusIsHere());
    // Clicking into the field of the other mode is enough to switch over. The switch is recorded
    // like a click on the radio button, before anything is typed.
    QTest::mouseClick(panel->tod()->time(1), Qt::LeftButton, {}, QPoint(15, 9));
    EXPECT_EQ(panel->timeMode, 0);
    EXPECT_EQ(panel->tod()->myTimeMode(), 0);
    ASSERT_EQ(window.entries(), 1u);
    EXPECT_EQ(window.undoText(), "Undo At/In Radio Button");

    typeKeys(QStringLiteral("^"));
    EXPECT_EQ(window.entries(), 2u);
    EXPECT_EQ(window.undoText(), "Undo Clock Time Change");
    // The first undo takes back the typed hour, the second the change of mode along with its radio
    // button and focus. Undone entries stay in the list for redo, so the count remains 2.
    window.uMgr()->Undo();
    window.uMgr()->Undo();
    EXPECT_EQ(panel->timeMode, 1);
    EXPECT_TRUE(panel->modeSelectRadioButton(1)->isChecked());
    EXPECT_TRUE(panel->et()->focusIsHere());
    EXPECT_EQ(window.entries(), 2u);
}

TEST_F(TimerPanelTest, TheRadioButtonOfTheCurrentModeRecordsNothing)
{
    start(0);
    // This mode is already chosen, so the click leaves no entry; the other button below makes one
    // and moves the focus to its field.
    QTest::mouseClick(panel->modeSelectRadioButton(0), Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(window.entries(), 0u);
    QTest::mouseClick(panel->modeSelectRadioButton(1), Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(panel->timeMode, 1);
    EXPECT_EQ(window.entries(), 1u);
    EXPECT_TRUE(panel->et()->focusIsHere());
}

TEST(TimerPanel, AnUnboundPanelEditsATimerOfItsOwn)
{
    FixedClock clock(june10(10));
    TimerControls panel;
    QSignalSpy status(&panel, &TimerControls::eventStatus);
    // No timer was given, so the panel has to supply one of its own, and its event time comes out
    // as the fixed now.
    panel.init();
    panel.setTime();
    panel.myTimer()->Start();
    panel.setTimerState(true);
    ASSERT_NE(panel.myTimer(), nullptr);
    EXPECT_EQ(panel.myTimer()->EventTime, june10(10));
    EXPECT_EQ(status.last().at(0).toString(), "at 10:00:00 AM");
}

// A panel loaded with a copy edits the copy, never the timer it came from,
// and tells every time it writes, so the timer's owner can take it over.
TEST(TimerPanel, ALoadedCopyIsEditedAndEveryWrittenTimeIsTold)
{
    FixedClock clock(june10(10));
    PanelWindow window;
    auto* panel = new TimerControls(&window);
    EventTimer owners;
    owners.EventTime = june10(21);
    owners.TimeLeft = 11 * 3600;
    // loadTimer() takes the values over, whereas setMyTimer() in the other tests makes the panel
    // write to the timer it is given.
    panel->loadTimer(owners);
    std::vector<std::pair<QDateTime, double>> told;
    QObject::connect(panel, &TimerControls::eventTimeChanged, panel,
        [&told](const QDateTime& at, double left) { told.emplace_back(at, left); });
    panel->init();
    panel->setTime();
    window.open();
    EXPECT_EQ(shown(*panel->tod()), "00/09:00:00 PM");
    panel->tod()->setFocus();
    panel->tod()->time(0)->setFocus();
    typeKeys(QStringLiteral("^"));
    // Just the last report is compared, so writes made while loading do not matter here.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().first, panel->myTimer()->EventTime);
    EXPECT_EQ(told.back().second, panel->myTimer()->TimeLeft);
    EXPECT_NE(panel->myTimer()->EventTime, june10(21)) << "the panel's copy took the new time";
    EXPECT_EQ(owners.EventTime, june10(21)) << "the owner's timer is not written";
    EXPECT_EQ(owners.TimeLeft, 11 * 3600);
    // Loading again gives the panel the owner's values back.
    panel->loadTimer(owners);
    EXPECT_EQ(panel->myTimer()->EventTime, june10(21));
}

TEST(TimerPanel, TheClockTimeFollowsTheWallClockAcrossAClockChange)
{
    // The zone comes first, because the QDateTime values below are in local time and depend on it.
    ZoneScope berlin("Europe/Berlin");
    // Clocks go forward from 2:00 to 3:00 in the night to 29 March 2026.
    FixedClock clock(QDateTime(QDate(2026, 3, 28), QTime(22, 0)));
    PanelWindow window;
    auto* panel = new TimerControls(&window);
    EventTimer timer;
    timer.EventTime = QDateTime(QDate(2026, 3, 29), QTime(21, 0));
    panel->setMyTimer(&timer);
    panel->init();
    panel->setTime();
    EXPECT_EQ(shown(*panel->tod()), "01/09:00:00 PM");

    // From 22:00 to 10:00 the wall clock advances 12 hours but only 11 pass, as one is skipped.
    // The event must still read 9 PM, now 11 hours away.
    clock.now = QDateTime(QDate(2026, 3, 29), QTime(10, 0));
    // 7200 seconds is UTC+2. If the zone were not in force the test stops here, as the checks
    // below would then prove nothing about the change.
    ASSERT_EQ(clock.now.offsetFromUtc(), 7200) << "summer time";
    panel->DisplayCurrentTime();
    // Redraws the clock field, whose day count falls from 01 to 00 now that the event is today.
    panel->tod()->DisplayEventTime();
    EXPECT_EQ(shown(*panel->tod()), "00/09:00:00 PM");
    EXPECT_EQ(shown(*panel->et()), "00/11:00:00");
    EXPECT_EQ(panel->currentTime(0)->text(), "10");
    EXPECT_EQ(timer.EventTime.time(), QTime(21, 0));
    EXPECT_EQ(clock.now.secsTo(timer.EventTime), 11 * 3600);
}

TEST(TimerPanel, ATimeInTheHourThatIsSkippedStillGivesTheTimerATime)
{
    ZoneScope berlin("Europe/Berlin");
    FixedClock clock(QDateTime(QDate(2026, 3, 28), QTime(22, 0)));
    TimerControls panel;
    EventTimer timer;
    panel.setMyTimer(&timer);
    panel.init();
    // 2:30 AM on 29 March does not exist on the clock there.
    panel.tod()->setTotalSeconds(clock.at(2, 30, 0, 1));
    panel.tod()->setEventTime();
    ASSERT_TRUE(timer.EventTime.isValid());
    EXPECT_EQ(timer.EventTime.date(), QDate(2026, 3, 29));
    // The bounds are loose on purpose: moving 2:30 on by the missing hour gives 3:30, and any
    // valid time in between passes.
    EXPECT_GE(timer.EventTime.time(), QTime(2, 30));
    EXPECT_LE(timer.EventTime.time(), QTime(3, 30));
}

namespace {

class RepeatPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel->move(20, 20);
        connect();
        window.open();
    }
    void connect()
    {
        // updateTime reports loaded, typed and undone values alike; intervalEntered below is for
        // what the user enters, so a loaded or undone interval must not show up in entered.
        QObject::connect(panel, &RepeatTimeControl::updateTime, panel,
            [this](double, double interval) { ownerInterval = interval; });
        QObject::connect(panel, &RepeatTimeControl::intervalEntered, panel,
            [this](double interval) { entered.push_back(interval); });
    }
    UndoableTimeControl* field() const { return panel->repeatControl(); }

    FixedClock clock { june10(10) };
    PanelWindow window;
    RepeatTimeControl* panel = new RepeatTimeControl(&window);
    // Starts at -1, so that a reported interval of 0 can be told from no report.
    double ownerInterval = -1;
    // What the panel offered its owner as the default repeat interval.
    std::vector<double> entered;
};

} // namespace

TEST_F(RepeatPanelTest, TheFocusStartsOnTheSecondHoursDigit)
{
    // Nothing in the fixture sets the focus, so this is where the panel puts it by itself when the
    // window opens.
    EXPECT_TRUE(field()->time(1)->hasFocus());
    EXPECT_EQ(field()->time(1)->digitPosition, 1);
    EXPECT_EQ(field()->aButton()->Caption(), "Reset");
}

TEST_F(RepeatPanelTest, WhatTheUserEntersBecomesTheDefaultAndIsUndoable)
{
    field()->setSecondsLeft(86400);
    field()->setEventTime();
    EXPECT_EQ(ownerInterval, 86400);
    EXPECT_TRUE(entered.empty()) << "loaded by code";

    // Goes to the units of the hours, where the focus starts: one day plus 2 hours is 93600
    // seconds.
    typeKeys(QStringLiteral("2"));
    EXPECT_EQ(shown(*field()), "01/02:00:00");
    EXPECT_EQ(ownerInterval, 86400 + 7200);
    EXPECT_EQ(entered, std::vector<double> { 86400 + 7200 });
    EXPECT_EQ(window.undoText(), "Undo Repeat Time Change");

    window.uMgr()->Undo();
    EXPECT_EQ(ownerInterval, 86400);
    EXPECT_EQ(entered.size(), 1u) << "undo offers no default";

    // A reset counts as something entered, so 0 is offered as a default too.
    typeKeys(QStringLiteral("R"));
    EXPECT_EQ(ownerInterval, 0);
    EXPECT_EQ(entered, (std::vector<double> { 86400 + 7200, 0 }));
}

TEST_F(RepeatPanelTest, MoreThanThirtyOneDaysIsLimited)
{
    field()->time(0)->digitPosition = 0;
    field()->time(0)->setFocus();
    // The 4 asks for 40 days and the 5 for 35; both are cut to 31 days, which is 31 * 86400 =
    // 2678400 seconds.
    typeKeys(QStringLiteral("45"));
    EXPECT_EQ(ownerInterval, 2678400);
    EXPECT_EQ(shown(*field()), "31/00:00:00");
}

TEST(TimePanels, ScreenshotsAtTheirSizes)
{
    // Set GW_TIMECTL_SHOTS to a folder to keep the pictures for a look.
    FixedClock clock(june10(10, 4, 27));
    const QString folder = qEnvironmentVariable("GW_TIMECTL_SHOTS");
    // Draws the widget into a picture and returns its size, which the callers compare. A file is
    // written only when the folder is set, so a normal run leaves nothing behind.
    const auto keep = [&](QWidget& w, const QString& name) {
        const QPixmap shot = w.grab();
        EXPECT_FALSE(shot.isNull());
        if (!folder.isEmpty()) {
            EXPECT_TRUE(shot.save(QDir(folder).filePath(name)));
        }
        return shot.size();
    };
    // Mode 0 is At and mode 1 is In. Each round has its own window, panel and timer, so nothing
    // carries over, and the panel must measure 240 by 100 in both.
    for (int mode = 0; mode < 2; ++mode) {
        PanelWindow window;
        auto* panel = new TimerControls(&window);
        EventTimer timer;
        timer.EventTime = june10(21);
        timer.TimeLeft = 5400;
        panel->setMyTimer(&timer);
        panel->timeMode = mode;
        panel->init();
        panel->setTime();
        panel->DisplayCurrentTime();
        window.open();
        EXPECT_EQ(
            keep(*panel, QStringLiteral("timer-panel-%1.png").arg(mode ? "in" : "at")), QSize(240, 100));
    }
    PanelWindow window;
    auto* repeat = new RepeatTimeControl(&window);
    // One day and 1:30, so that the days, hours and minutes in the picture are not zero.
    repeat->repeatControl()->setSecondsLeft(86400 + 5400);
    repeat->repeatControl()->setEventTime();
    window.open();
    EXPECT_EQ(keep(*repeat, QStringLiteral("repeat-panel.png")), QSize(190, 80));
}
