/*
 * Drives the sleep timer sheet, the message window and the wake permission window with simulated
 * mouse and key events, then compares the widgets with the shared sleepWake variables and with
 * what the core reports. The sheet's tests share a fixture: a test presets module state, open()
 * builds the sheet on it, input changes the events through the core, and signal spies or recorded
 * hooks show what was announced or written. The sleepWake state outlives a test, so the fixture
 * resets it before and after, and a clock that stands still makes exact times comparable. The
 * other two windows also have plain tests that need no core.
 */
#include "windows/sleepwake/sleep_wake_msg_window.h"
#include "windows/sleepwake/sleep_wake_timer_window.h"
#include "windows/sleepwake/wake_permission_window.h"
#include "windows/sleepwake/sleep_wake_windows.h"

#include "power/fake_power_backend.h"

#include "core/glimwaver_core.h"
#include "services/clock.h"
#include "sleepwake/power/computer_sleep_wake.h"
#include "sleepwake/sleep_wake.h"
#include "state/kept_settings.h"
#include "timectl/repeat_time_control.h"
#include "timectl/time_edit_field.h"
#include "timectl/timer_controls.h"
#include "undo/controls/undoable_choice_controls.h"
#include "undo/widgets/undoable_slider.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The time the fixture's clock gives back. Expected times are offsets from it: an hour later is 9
// PM, and five hours later is 1 AM on the next day, so some checks cross midnight on purpose.
const QDateTime kNow(QDate(2026, 12, 15), QTime(20, 0, 0));

// Writes a PNG of the widget only when GW_SCREENSHOT_DIR is set, so an ordinary run leaves no
// files. The result of the save is not checked; a folder that cannot be written to does not fail a
// test.
void saveShot(QWidget& w, const char* name)
{
    const QByteArray folder = qgetenv("GW_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        w.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}

// The sheet on the live sleep and wake settings at their first values, on a
// clock that stands at 8 PM, with the core whose commands it calls; the files
// Cancel writes and the hooks recorded.
class SleepTimerWindowTest : public ::testing::Test {
protected:
    // Runs after the fixture's members, the core included, have been constructed. Both resets come
    // first because the event times and switches set below would otherwise be overwritten. The
    // sleep event is put at 9 PM and the wake event at 7 AM the next day, both switched off.
    void SetUp() override
    {
        KeptSettings::resetModuleState();
        sleepWake::resetModuleState();
        Clock::setSource([] { return kNow; });
        sleepWake::mySleepTimer.EventTime = kNow.addSecs(3600);
        sleepWake::myWakeTimer.EventTime = kNow.addSecs(11 * 3600);
        sleepWake::mySleepTimer.On = false;
        sleepWake::myWakeTimer.On = false;
        // Both file hooks count their calls and report true in place of writing, which lets the
        // Cancel test check for one write of each file. They capture the fixture, so they must not
        // outlive it.
        UndoTools::hooks().savePrefsFile = [this] {
            ++prefsWrites;
            return true;
        };
        UndoTools::hooks().saveMoodsFile = [this] {
            ++moodWrites;
            return true;
        };
        parent.resize(600, 400);
        parent.show();
    }
    // The sheet goes first, while the clock, the hooks and the core it was built on are still
    // there. If it has already deleted itself the pointer is null and the delete does nothing.
    // Clearing the hooks drops the lambdas that hold this fixture, and the resets keep one test's
    // settings from reaching the next.
    void TearDown() override
    {
        delete window.data();
        Clock::setSource({});
        UndoTools::hooks() = {};
        sleepWake::resetModuleState();
        KeptSettings::resetModuleState();
    }
    // Builds the sheet, starts it and waits until it is on screen, since focus and mouse events
    // need an exposed window. A test that wants other starting values must set them before this
    // call. The reference is good only while the sheet lives; after Done or Cancel use the window
    // pointer, which turns null on deletion.
    SleepWakeTimerWindow& open()
    {
        SleepWakeTimerWindow::Hooks hooks;
        // The hook only records the requested value. No permission is asked for and the core's
        // option stays as it was, so a test has to set the option itself to play the answer.
        hooks.wakeCheck = [this](bool on) { wakeChecks.push_back(on); };
        hooks.help = [this](int topic, int anchor) { helps.emplace_back(topic, anchor); };
        // What a status display hears: the core's announcements.
        for (const auto announcement : { &TimedPlay::sleepWakeEventsChanged, &TimedPlay::sleepWakeTimesChanged })
            QObject::connect(&core.timedPlay(), announcement, &parent, [this] { ++statusUpdates; });
        window = new SleepWakeTimerWindow(core.timedPlay(), hooks, &parent);
        window->startUp(&parent);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        return *window;
    }
    // Clicks 8 pixels from the left edge at half height, where a check box or radio button has its
    // indicator. The middle of a wide control with a short label could fall outside the area that
    // reacts.
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

    GlimWaverCore core;
    QWidget parent;
    QPointer<SleepWakeTimerWindow> window;
    std::vector<bool> wakeChecks;
    std::vector<std::pair<int, int>> helps;
    int statusUpdates = 0;
    int prefsWrites = 0;
    int moodWrites = 0;
};

TEST_F(SleepTimerWindowTest, TheFormHasItsPlacesTextsAndAccessibleNames)
{
    SleepWakeTimerWindow& w = open();
    // "[*]" is Qt's placeholder for the modified mark in a window title. It is taken out so that
    // the comparison sees only the visible words.
    EXPECT_EQ(w.windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Sleep Timer"));
    EXPECT_EQ(w.size(), QSize(530, 300));
    struct Place {
        QWidget* control;
        QRect rect;
        const char* text;
    };
    // A null text means that only the rectangle is compared. Where a text is given, the loop looks
    // for it on labels and push buttons alone, so a text entered for another kind of control would
    // go unchecked.
    const Place places[] = {
        { w.sleepTimeLabel, { 20, 14, 240, 20 }, "Sleep  (off)" },
        { w.wakeTimeLabel, { 270, 14, 240, 20 }, "Wake  (off)" },
        { w.sleepTimeControl, { 20, 45, 240, 100 }, nullptr },
        { w.wakeTimeControl, { 270, 45, 240, 100 }, nullptr },
        { w.SleepOnOffGroupBox, { 20, 150, 145, 30 }, nullptr },
        { w.rtControl, { 170, 150, 190, 80 }, nullptr },
        { w.WakeOnOffGroupBox, { 365, 150, 145, 30 }, nullptr },
        { w.LinkSleepWakeCheck, { 20, 190, 125, 30 }, nullptr },
        { w.sleepWakeComputerCheck, { 365, 190, 145, 30 }, nullptr },
        { w.sleepWakeFadeTime, { 20, 240, 338, 40 }, nullptr },
        { w.CancelButton, { 380, 260, 60, 20 }, "Cancel" },
        { w.doneButton, { 450, 260, 60, 20 }, "Done" },
    };
    for (const Place& p : places) {
        EXPECT_EQ(p.control->geometry(), p.rect) << qPrintable(p.control->objectName());
        if (auto* l = qobject_cast<QLabel*>(p.control); l != nullptr && p.text != nullptr) {
            EXPECT_EQ(l->text(), QLatin1String(p.text));
        }
        if (auto* b = qobject_cast<QPushButton*>(p.control); b != nullptr && p.text != nullptr) {
            EXPECT_EQ(b->text(), QLatin1String(p.text));
        }
    }
    // Each On/Off pair's buttons sit where the form puts them on the window.
    EXPECT_EQ(w.SleepEventTimerOnOffButton[0]->mapTo(&w, QPoint(0, 0)), QPoint(70, 155));
    // geometry() is relative to the parent widget, so mapTo is used to add up the offsets to the
    // window. The wake box starts at (365, 150) and its second button shows at (465, 155), which
    // is 100 to the right and 5 down inside the box.
    EXPECT_EQ(w.WakeEventTimerOnOffButton[1]->mapTo(&w, QPoint(0, 0)), QPoint(465, 155));
    EXPECT_EQ(w.LinkSleepWakeCheck->accessibleName(), QStringLiteral("Link Wake On/Off with Sleep On/Off"));
    EXPECT_EQ(w.sleepWakeComputerCheck->accessibleName(), QStringLiteral("Sleep/Wake computer (requires authentication)"));
    EXPECT_EQ(w.sleepWakeFadeTime->value(), 60);
    // Index 0 of each pair is Off and index 1 is On. Both events start switched off, so the
    // buttons at index 0 are the checked ones.
    EXPECT_TRUE(w.SleepEventTimerOnOffButton[0]->isChecked());
    EXPECT_TRUE(w.WakeEventTimerOnOffButton[0]->isChecked());
    // Every control a screen reader reaches has a name.
    for (QWidget* child : w.findChildren<QWidget*>()) {
        // Hidden children and those that take no focus are skipped because the keyboard does not
        // stop at them, so a missing name there is no failure.
        if (!child->isVisible() || child->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(child);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << qPrintable(child->objectName());
    }
    saveShot(w, "sleep-timer.png");
}

TEST_F(SleepTimerWindowTest, OpenHoldsTheEventsAndDoneKeepsTheModesAndUpdatesTheStatus)
{
    SleepWakeTimerWindow& w = open();
    EXPECT_TRUE(sleepWake::timerWindowOpen);
    // First start: sleep "At:", wake "In:".
    EXPECT_EQ(w.sleepTimeControl->timeMode, 0);
    EXPECT_EQ(w.wakeTimeControl->timeMode, 1);
    EXPECT_TRUE(w.wakeTimeControl->et()->focusIsHere());
    // Switching On changes the label from "(off)" to the event's time: 8 PM plus 3600 seconds
    // reads 9:00:00 PM.
    click(w.SleepEventTimerOnOffButton[1]);
    EXPECT_TRUE(sleepWake::mySleepTimer.On);
    EXPECT_EQ(w.sleepTimeLabel->text(), QStringLiteral("Sleep at 9:00:00 PM"));
    // The pair's own entry (the panel records its recomputed time after it).
    bool recorded = false;
    for (const UndoableActionPtr& a : w.uMgr()->actions())
        recorded = recorded || a->menuText == QLatin1String("On/Off Radio Button");
    EXPECT_TRUE(recorded);
    click(w.doneButton);
    EXPECT_FALSE(sleepWake::timerWindowOpen);
    EXPECT_FALSE(sleepWake::windowClockTick);
    EXPECT_TRUE(core.timedPlay().sleepEvent().On);
    EXPECT_EQ(core.timedPlay().sleepTimeDisplayMode(), 0);
    EXPECT_EQ(core.timedPlay().wakeTimeDisplayMode(), 1);
    // The clock has not moved since SetUp, so the time left is still the whole hour between 8 PM
    // and 9 PM. With a running clock this exact comparison would fail now and then.
    EXPECT_EQ(sleepWake::mySleepTimer.TimeLeft, 3600);
    EXPECT_GE(statusUpdates, 1);
    // Closing may delete the sheet at once or merely hide it until a later deletion, so either
    // state is accepted. The null test has to come first, as the pointer is followed after it.
    EXPECT_TRUE(window.isNull() || !window->isVisible());
}

TEST_F(SleepTimerWindowTest, CancelTakesBackEveryChangeAndWritesBothFiles)
{
    // Set before opening, so that unlinked is the value Cancel has to bring back. After a reset
    // the two events are linked, which another test here relies on.
    sleepWake::linkSleepWake = false;
    SleepWakeTimerWindow& w = open();
    QSignalSpy links(&core.timedPlay(), &TimedPlay::sleepWakeLinkedChanged);
    QSignalSpy events(&core.timedPlay(), &TimedPlay::sleepWakeEventsChanged);
    click(w.LinkSleepWakeCheck);
    EXPECT_TRUE(core.timedPlay().sleepWakeLinked());
    EXPECT_EQ(links.count(), 1);
    click(w.SleepEventTimerOnOffButton[1]);
    EXPECT_TRUE(core.timedPlay().sleepEvent().On);
    EXPECT_TRUE(core.timedPlay().wakeEvent().On); // linked
    EXPECT_EQ(events.count(), 1); // one change of both, which the main window's status line shows
    EXPECT_TRUE(w.WakeEventTimerOnOffButton[1]->isChecked());
    // Clicks near the right end of the slider. Where exactly the value lands depends on the
    // slider's layout, so the checks ask only that it left 60 and that the sleep event's early
    // start follows the new fade time.
    QTest::mouseClick(w.sleepWakeFadeTime, Qt::LeftButton, {}, QPoint(w.sleepWakeFadeTime->width() - 2, 12));
    EXPECT_NE(sleepWake::TotalFadeTime, 60);
    EXPECT_EQ(sleepWake::mySleepTimer.earlyStartInterval, sleepWake::TotalFadeTime);
    click(w.CancelButton);
    EXPECT_FALSE(sleepWake::linkSleepWake);
    EXPECT_FALSE(sleepWake::mySleepTimer.On);
    EXPECT_FALSE(sleepWake::myWakeTimer.On);
    EXPECT_EQ(sleepWake::TotalFadeTime, 60);
    EXPECT_EQ(sleepWake::myWakeTimer.earlyStartInterval, 60);
    // Link, switches and fade time have all changed, yet Cancel writes each file once, not once
    // per setting taken back.
    EXPECT_EQ(prefsWrites, 1);
    EXPECT_EQ(moodWrites, 1);
    EXPECT_FALSE(sleepWake::timerWindowOpen);
}

// The fade time is the core's: the slider sets it through the command, and a
// change made elsewhere (the preferences window) shows on the open sheet
// without becoming one of its undoable changes.
TEST_F(SleepTimerWindowTest, TheFadeTimeGoesThroughTheCoreAndFollowsItsChanges)
{
    SleepWakeTimerWindow& w = open();
    QSignalSpy changes(&core.timedPlay(), &TimedPlay::sleepFadeTimeChanged);
    core.timedPlay().setSleepFadeTime(30);
    EXPECT_EQ(w.sleepWakeFadeTime->value(), 30);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(w.uMgr()->HasUndo());
    QTest::mouseClick(w.sleepWakeFadeTime, Qt::LeftButton, {}, QPoint(w.sleepWakeFadeTime->width() - 2, 12));
    EXPECT_NE(sleepWake::TotalFadeTime, 30);
    EXPECT_EQ(core.timedPlay().sleepFadeTime(), w.sleepWakeFadeTime->value());
    EXPECT_EQ(sleepWake::myWakeTimer.earlyStartInterval, sleepWake::TotalFadeTime);
    // One announcement comes from the direct call with 30 and one from the click. The slider
    // moving to 30 by itself must not send the value back as a further change.
    EXPECT_EQ(changes.count(), 2);
}

// The panels change the events only through the core's commands: a time the
// user sets reaches the event and is announced, the repeat interval reaches
// both events and becomes the default of new schedule rows, and a time or a
// switch the core is given shows on the open sheet.
TEST_F(SleepTimerWindowTest, ThePanelsSetTheEventsThroughTheCoreAndFollowIt)
{
    SleepWakeTimerWindow& w = open();
    // Read after opening, so that whatever the sheet does to the wake event on opening is already
    // in the value and only the key press below is tested.
    const QDateTime wakeAt = sleepWake::myWakeTimer.EventTime;
    QSignalSpy times(&core.timedPlay(), &TimedPlay::sleepWakeTimesChanged);
    QSignalSpy defaults(&core.timedPlay(), &TimedPlay::defaultRepeatTimeChanged);
    // Field 1 is the hour in the clock time panel. One Up turns 9 PM into 10 PM, two hours after
    // the standing 8 PM, and both the event time and the time left have to move with it.
    QTest::keyClick(w.sleepTimeControl->tod()->time(1), Qt::Key_Up);
    EXPECT_EQ(sleepWake::mySleepTimer.EventTime, kNow.addSecs(2 * 3600));
    EXPECT_EQ(sleepWake::mySleepTimer.TimeLeft, 2 * 3600);
    EXPECT_EQ(w.sleepTimeControl->myTimer()->EventTime, kNow.addSecs(2 * 3600));
    EXPECT_EQ(sleepWake::myWakeTimer.EventTime, wakeAt) << "the wake event stays";
    EXPECT_EQ(times.count(), 1);
    EXPECT_EQ(w.uMgr()->undoMenuText(), QStringLiteral("Undo Clock Time Change"));

    // The repeat field shows the events' one day; the user steps it on.
    UndoableTimeControl* repeat = w.rtControl->repeatControl();
    ASSERT_EQ(repeat->secondsLeft(), 86400);
    QTest::keyClick(repeat->time(repeat->timeIndex), Qt::Key_Up);
    // The new interval is read back and not assumed, because the size of the step depends on which
    // field is current. It needs only to exceed a day; the exact value is then expected in both
    // events and in the default.
    const double entered = repeat->secondsLeft();
    EXPECT_GT(entered, 86400);
    for (const EventTimer* event : { &sleepWake::mySleepTimer, &sleepWake::myWakeTimer }) {
        EXPECT_EQ(event->EventInterval, entered);
        EXPECT_TRUE(event->RecurringEvent);
    }
    // The clock time change was the first announcement and the repeat interval is the second.
    // Setting the interval on two events counts as one change.
    EXPECT_EQ(times.count(), 2);
    EXPECT_EQ(core.timedPlay().defaultRepeatTime(), entered);
    EXPECT_EQ(defaults.count(), 1);

    // Undo goes back through the commands as well.
    w.uMgr()->Undo();
    EXPECT_EQ(sleepWake::mySleepTimer.EventInterval, 86400);
    EXPECT_EQ(sleepWake::myWakeTimer.EventInterval, 86400);
    EXPECT_EQ(core.timedPlay().defaultRepeatTime(), entered) << "undo leaves the default";
    w.uMgr()->Undo();
    // Undo runs in reverse order: the first call took back the repeat interval, this second one
    // the hour, so the sleep event is at 9 PM again.
    EXPECT_EQ(sleepWake::mySleepTimer.EventTime, kNow.addSecs(3600));

    // What the core is given shows on the sheet.
    core.timedPlay().setWakeTime(kNow.addSecs(5 * 3600), 5 * 3600);
    // The wake time given is five hours after 8 PM. The panel has it at once, while the label is
    // checked for "1:00:00 AM" only after the event is switched on, because an event that is off
    // shows "(off)" there.
    EXPECT_EQ(w.wakeTimeControl->myTimer()->EventTime, kNow.addSecs(5 * 3600));
    core.timedPlay().setWakeOn(true);
    EXPECT_TRUE(w.wakeTimeControl->myTimer()->On);
    EXPECT_TRUE(w.sleepTimeControl->myTimer()->On) << "linked";
    EXPECT_EQ(w.wakeTimeLabel->text(), QStringLiteral("Wake at 1:00:00 AM"));
}

TEST_F(SleepTimerWindowTest, TickingLinkSwitchesTheWakeTimerOnAsItsOwnOnButtonWould)
{
    sleepWake::linkSleepWake = false;
    sleepWake::mySleepTimer.On = true;
    // A wake time from long ago: the panel's time is taken, as the wake
    // On button would take it, never the stale time behind a " (off)" label.
    sleepWake::myWakeTimer.EventTime = kNow.addSecs(-600);
    sleepWake::wakeTimeDisplayMode = 0;
    SleepWakeTimerWindow& w = open();
    click(w.LinkSleepWakeCheck);
    EXPECT_TRUE(sleepWake::myWakeTimer.On);
    EXPECT_TRUE(w.WakeEventTimerOnOffButton[1]->isChecked());
    // The stored wake time was 7:50 PM, ten minutes before the standing clock. Ticking the link
    // must give 8 PM, the time the panel holds, and not the stored 7:50 PM.
    EXPECT_EQ(sleepWake::myWakeTimer.EventTime, kNow);
    EXPECT_TRUE(w.wakeTimeLabel->text().startsWith(QStringLiteral("Wake at ")));
    // Unticking changes no timer.
    click(w.LinkSleepWakeCheck);
    EXPECT_TRUE(sleepWake::myWakeTimer.On);
    EXPECT_TRUE(sleepWake::mySleepTimer.On);
}

TEST_F(SleepTimerWindowTest, OneRepeatIntervalForBothAndAStoredFadeIsLimited)
{
    sleepWake::TotalFadeTime = 200;
    sleepWake::mySleepTimer.EventInterval = 3600;
    sleepWake::myWakeTimer.EventInterval = 86400;
    SleepWakeTimerWindow& w = open();
    // Opening corrects the shared values themselves and not just what is displayed: a stored 200
    // is cut to 120, and both early start intervals follow. Of the differing repeat intervals 3600
    // and 86400, the sleep event's wins and is copied to the wake event.
    EXPECT_EQ(sleepWake::TotalFadeTime, 120);
    EXPECT_EQ(sleepWake::mySleepTimer.earlyStartInterval, 120);
    EXPECT_EQ(sleepWake::myWakeTimer.earlyStartInterval, 120);
    EXPECT_EQ(sleepWake::myWakeTimer.EventInterval, 3600);
    EXPECT_TRUE(sleepWake::myWakeTimer.RecurringEvent);
    UndoableTimeControl* repeat = w.rtControl->repeatControl();
    // Zero means no repetition: once the field has passed it on, both events stop recurring and
    // the wake event's interval is 0 as well.
    repeat->setSecondsLeft(0);
    repeat->setEventTime();
    EXPECT_FALSE(sleepWake::mySleepTimer.RecurringEvent);
    EXPECT_FALSE(sleepWake::myWakeTimer.RecurringEvent);
    EXPECT_EQ(sleepWake::myWakeTimer.EventInterval, 0);
}

// Tab goes on from a time field to the controls beside and below it (the
// whole order is the accessibility suite's), not round the time fields alone.
TEST_F(SleepTimerWindowTest, TabGoesFromTheTimeFieldsToTheSheetsOtherControls)
{
    SleepWakeTimerWindow& w = open();
    // The number tells which time control holds the focus: 3 is the wake panel's "In:" control,
    // focused on opening, and 4, seen at the end of this test, is the repeat control.
    EXPECT_EQ(w.whoHasFocus(), 3);
    // Sends the key to whichever widget has the focus at that moment, so consecutive calls walk
    // along the order. Going back uses Backtab with Shift, which is how Qt reports Shift+Tab.
    const auto tab = [](bool back = false) {
        QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
            back ? Qt::ShiftModifier : Qt::NoModifier);
    };
    w.wakeTimeControl->et()->time(3)->setFocus(Qt::TabFocusReason);
    tab();
    EXPECT_EQ(QApplication::focusWidget(), w.wakeTimeControl->et()->aButton()) << "Reset";
    tab();
    EXPECT_EQ(QApplication::focusWidget(), w.SleepEventTimerOnOffButton[0]);
    w.rtControl->repeatControl()->aButton()->setFocus(Qt::TabFocusReason);
    tab();
    EXPECT_EQ(QApplication::focusWidget(), w.WakeEventTimerOnOffButton[0]);
    // Its On/Off pair is one stop.
    tab();
    EXPECT_EQ(QApplication::focusWidget(), w.LinkSleepWakeCheck);
    // The first step back lands on the wake On/Off pair, which is a single stop, and the second on
    // the repeat control's button.
    tab(true);
    tab(true);
    EXPECT_EQ(QApplication::focusWidget(), w.rtControl->repeatControl()->aButton());
    tab(true);
    EXPECT_EQ(w.whoHasFocus(), 4);
}

TEST_F(SleepTimerWindowTest, TheComputerOptionAsksOnClicksOnlyAndFollowsTheProgram)
{
    SleepWakeTimerWindow& w = open();
    click(w.sleepWakeComputerCheck);
    EXPECT_EQ(wakeChecks, std::vector<bool> { true });
    EXPECT_EQ(w.uMgr()->undoMenuText(), QStringLiteral("Undo Sleep/Wake Computer Checkbox"));
    // The permission was granted, later refused: the core's option goes on
    // and off, and the box follows without asking again or an undo entry.
    const int entries = w.uMgr()->index();
    core.timedPlay().setComputerSleepAllowed(true);
    EXPECT_TRUE(w.sleepWakeComputerCheck->isChecked());
    core.timedPlay().setComputerSleepAllowed(false);
    EXPECT_FALSE(w.sleepWakeComputerCheck->isChecked());
    EXPECT_EQ(wakeChecks.size(), 1u);
    EXPECT_EQ(w.uMgr()->index(), entries);
}

TEST_F(SleepTimerWindowTest, CancelRunsTheOptionAgainWithItsEarlierValue)
{
    core.timedPlay().setComputerSleepAllowed(true);
    SleepWakeTimerWindow& w = open();
    EXPECT_TRUE(w.sleepWakeComputerCheck->isChecked());
    click(w.sleepWakeComputerCheck);
    click(w.CancelButton);
    // Unticked, then given back: the option asks for permission again.
    EXPECT_EQ(wakeChecks, (std::vector<bool> { false, true }));
}

// The box ticked, the permission asked for and refused (or the asking given
// up): the box shows the option as kept, off, whatever the reason.
TEST_F(SleepTimerWindowTest, AfterARefusalTheBoxShowsTheKeptOption)
{
    struct Case {
        const char* name;
        const char* why; // empty: the user gives up before asking
    };
    const Case cases[] = {
        { "no system bus", "The system message bus is not available, so the computer cannot be asked to sleep." },
        { "no wake-up helper", "The wake-up helper /usr/local/libexec/glimwaver/glimwaver-wakealarm is not installed." },
        { "polkit refuses", "You may not set the computer's wake alarm: the polkit rule for GlimWaver's helper is missing." },
        { "cancelled", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own backend, computer object and window manager, declared in the
        // order in which they depend on each other so that they are destroyed in reverse. This
        // sheet is opened by SleepWakeWindows and not by open(), so its box leads to the real
        // permission window and the fixture's recorder is not involved.
        FakePowerBackend backend;
        backend.permission = { false, QString::fromLatin1(c.why) };
        ComputerSleepWake computer(backend);
        computer.setRetryDelay(0);
        SleepWakeWindows windows(computer, core.timedPlay());
        SleepWakeTimerWindow* sheet = windows.openTimerSheet(&parent);
        ASSERT_NE(sheet, nullptr);
        ASSERT_FALSE(sheet->sleepWakeComputerCheck->isChecked());

        click(sheet->sleepWakeComputerCheck);
        QPointer<WakePermissionWindow> asking = WakePermissionWindow::existing();
        ASSERT_TRUE(asking) << "the permission is asked for";
        if (*c.why != '\0') {
            asking->OKpushbutton()->click();
            // The refusal arrives through the event loop, so the test waits until the work is
            // finished and the failure sheet exists. Checking the box any earlier could look at a
            // state before the answer.
            ASSERT_TRUE(QTest::qWaitFor([&] { return computer.idleNow() && asking->failureSheet() != nullptr; }, 20000));
            EXPECT_EQ(asking->failureSheet()->informativeText(), QString::fromLatin1(c.why));
            EXPECT_FALSE(core.timedPlay().computerSleepAllowed());
            EXPECT_FALSE(sheet->sleepWakeComputerCheck->isChecked()) << "the refusal shows at once";
            asking->failureSheet()->buttons().first()->click();
        }
        asking->CancelPushbutton()->click();
        EXPECT_FALSE(core.timedPlay().computerSleepAllowed());
        EXPECT_FALSE(sheet->sleepWakeComputerCheck->isChecked());
        // The permission window must be gone before the next case, or existing() could hand back
        // this one.
        EXPECT_TRUE(QTest::qWaitFor([&asking] { return asking.isNull(); }, 20000));
        sheet->doneButton->click();
    }
}

TEST(SleepWakeMsgWindow, ANewMessageReplacesTheTextAndTheWindowClosesByItself)
{
    SleepWakeMsgWindow::show(QStringLiteral("Unable to Sleep computer! Retry #1"));
    QPointer<SleepWakeMsgWindow> w = SleepWakeMsgWindow::existing();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), QSize(300, 98));
    EXPECT_TRUE(w->displayMsgTimer().isActive());
    EXPECT_EQ(w->displayMsgTimer().interval(), 2000);
    EXPECT_TRUE(w->displayMsgTimer().isSingleShot());
    SleepWakeMsgWindow::show(QStringLiteral("Unable to sleep computer! Canceling computer wake and sleep."));
    // The second message reuses the open window, so messages in quick succession do not pile up.
    EXPECT_EQ(SleepWakeMsgWindow::existing(), w.data());
    EXPECT_EQ(w->msgDisplay()->text(), QStringLiteral("Unable to sleep computer! Canceling computer wake and sleep."));
    EXPECT_EQ(w->msgDisplay()->geometry(), QRect(96, 14, 184, 64));
    saveShot(*w, "sleep-wake-message.png");
    // Nobody clicks: it goes by itself (a real two seconds, generously waited for).
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isNull(); }, 30000));
    SleepWakeMsgWindow::show(QString());
    EXPECT_NE(SleepWakeMsgWindow::existing(), nullptr);
    // An empty text still opens a window. It is deleted by hand here so that it does not stay
    // behind for later tests.
    delete SleepWakeMsgWindow::existing();
}

TEST(WakePermissionWindow, OkChecksARefusalShowsWhyAndCancelGivesUp)
{
    int checks = 0;
    int cancels = 0;
    // The first callback runs on OK and the second on Cancel. Nothing is really checked: the test
    // delivers the answer itself through checked(), so it can look at the window while the check
    // is still pending.
    QPointer<WakePermissionWindow> w
        = WakePermissionWindow::open({ [&checks] { ++checks; }, [&cancels] { ++cancels; } }, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.data()));
    EXPECT_EQ(w->size(), QSize(445, 220));
    EXPECT_TRUE(w->findChildren<QLineEdit*>().isEmpty()); // no password field anywhere
    EXPECT_FALSE(w->checkingLabel()->isVisible());
    w->OKpushbutton()->click();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(w->checkingLabel()->isVisible());
    w->OKpushbutton()->click(); // one check at a time
    EXPECT_EQ(checks, 1);
    saveShot(*w, "wake-permission.png");
    w->checked(false, QStringLiteral("The wake-up helper is not installed."));
    QMessageBox* sheet = w->failureSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->informativeText(), QStringLiteral("The wake-up helper is not installed."));
    ASSERT_EQ(sheet->buttons().size(), 1);
    EXPECT_EQ(sheet->buttons().first()->text(), QStringLiteral("Oops!"));
    sheet->buttons().first()->click();
    // After the failure sheet is dismissed the window stays open with its checking label hidden
    // again. Only Cancel closes it here, and its callback runs once.
    EXPECT_FALSE(w->checkingLabel()->isVisible());
    ASSERT_TRUE(w);
    w->CancelPushbutton()->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isNull(); }, 20000));

    // Allowed: the window goes.
    w = WakePermissionWindow::open({ [] {}, [] {} }, nullptr);
    w->OKpushbutton()->click();
    w->checked(true, QString());
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isNull(); }, 20000));
}

} // namespace
