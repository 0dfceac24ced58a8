#include "engine/timing/event_timer.h"

#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "zone_scope.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace {

const QDateTime kStart(QDate(2024, 3, 10), QTime(8, 0, 0));

// The wall clock stands still until a test moves it.
class EventTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) {});
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        now = kStart;
        Clock::setSource([this] { return now; });
    }
    void TearDown() override
    {
        Clock::setSource({});
        ErrorReporter::resetForTests();
    }

    QDateTime now;
    QStringList reported;
};

} // namespace

TEST_F(EventTimerTest, ANewTimerIsAnOffOneTimeEventOfADailyInterval)
{
    EventTimer t;
    EXPECT_FALSE(t.On);
    EXPECT_FALSE(t.Expired);
    EXPECT_FALSE(t.eventHappened);
    EXPECT_FALSE(t.RecurringEvent);
    EXPECT_DOUBLE_EQ(t.EventInterval, 86400);
    EXPECT_EQ(t.earlyStartInterval, 0);
}

TEST_F(EventTimerTest, FiresOnlyWhenLessThanTheEarlyStartIsLeft)
{
    const struct {
        int early;
        double secondsAhead; // event time minus now
        bool fires;
    } cases[] = {
        { 0, 1, false },
        { 0, 0, false }, // exactly due: not yet
        { 0, -0.001, true },
        { 5, 5, false }, // time left equal to the early start
        { 5, 4.999, true },
        { 5, 6, false },
        { 5, -3600, true },
    };
    for (const auto& c : cases) {
        EventTimer t;
        t.EventTime = now.addMSecs(static_cast<qint64>(c.secondsAhead * 1000));
        t.earlyStartInterval = c.early;
        t.Start();
        t.CheckTime();
        EXPECT_EQ(t.eventHappened, c.fires) << c.early << " early, " << c.secondsAhead << " s ahead";
        EXPECT_DOUBLE_EQ(t.TimeLeft, c.fires ? 0 : c.secondsAhead);
    }
}

TEST_F(EventTimerTest, AOneTimeEventStopsAndExpiresARepeatingOneMovesOnByOneInterval)
{
    EventTimer once;
    once.EventTime = now.addSecs(10);
    once.Start();
    now = now.addSecs(11);
    once.CheckTime();
    EXPECT_TRUE(once.eventHappened);
    EXPECT_TRUE(once.Expired);
    EXPECT_FALSE(once.On);

    EventTimer daily;
    daily.EventTime = now.addSecs(10);
    daily.RecurringEvent = true;
    daily.Start();
    now = now.addSecs(11);
    daily.CheckTime();
    EXPECT_TRUE(daily.eventHappened);
    EXPECT_FALSE(daily.Expired);
    EXPECT_TRUE(daily.On);
    EXPECT_EQ(daily.EventTime, now.addSecs(-1).addSecs(86400));
    EXPECT_DOUBLE_EQ(daily.TimeLeft, 0);

    // Handled by the owner, the next check sees the next occurrence.
    daily.eventHappened = false;
    now = now.addSecs(1);
    daily.CheckTime();
    EXPECT_FALSE(daily.eventHappened);
    EXPECT_DOUBLE_EQ(daily.TimeLeft, 86400 - 2);
}

TEST_F(EventTimerTest, ARepeatStillInsideTheEarlyStartFiresAgainAtTheNextCheck)
{
    EventTimer t;
    t.EventTime = now.addSecs(2);
    t.EventInterval = 3;
    t.RecurringEvent = true;
    t.earlyStartInterval = 5;
    t.Start();
    t.CheckTime();
    ASSERT_TRUE(t.eventHappened);
    EXPECT_EQ(t.EventTime, kStart.addSecs(5));
    t.eventHappened = false;
    t.CheckTime(); // 5 s left: equal, not yet
    EXPECT_FALSE(t.eventHappened);
    now = now.addMSecs(1);
    t.CheckTime();
    EXPECT_TRUE(t.eventHappened);
    EXPECT_EQ(t.EventTime, kStart.addSecs(8));
}

TEST_F(EventTimerTest, StopKeepsTheHappenedFlagAndOnlyStartClearsIt)
{
    EventTimer t;
    t.EventTime = now.addSecs(-1);
    t.Start();
    t.CheckTime();
    ASSERT_TRUE(t.eventHappened);
    t.Stop();
    EXPECT_TRUE(t.eventHappened);
    EXPECT_FALSE(t.On);
    t.Start();
    EXPECT_FALSE(t.eventHappened);
    EXPECT_FALSE(t.Expired);
    EXPECT_TRUE(t.On);
}

TEST_F(EventTimerTest, InitializeMovesAMissedDailyEventToItsNextOccurrenceWithoutFiring)
{
    // Last due three days and two hours ago, while the program was not running.
    EventTimer t;
    t.EventTime = now.addSecs(-(3 * 86400 + 2 * 3600));
    t.On = true;
    t.initialize(0);
    EXPECT_TRUE(t.RecurringEvent);
    EXPECT_EQ(t.EventTime, now.addSecs(86400 - 2 * 3600));
    EXPECT_FALSE(t.eventHappened);
    EXPECT_TRUE(t.On);
    EXPECT_DOUBLE_EQ(t.TimeLeft, 86400 - 2 * 3600);

    // Exactly a whole number of intervals ago: now is an occurrence.
    EventTimer exact;
    exact.EventTime = now.addSecs(-2 * 86400);
    exact.initialize(0);
    EXPECT_EQ(exact.EventTime, now);
}

TEST_F(EventTimerTest, InitializeNeverLeavesAnEventReportedAsHappened)
{
    // Due within the early start: moved on one more interval, flags cleared.
    EventTimer soon;
    soon.EventTime = now.addSecs(3);
    soon.On = true;
    soon.initialize(5);
    EXPECT_EQ(soon.earlyStartInterval, 5);
    EXPECT_EQ(soon.EventTime, now.addSecs(3 + 86400));
    EXPECT_FALSE(soon.eventHappened);

    // A one-time event whose time has passed stays on and fires at the next check.
    EventTimer once;
    once.EventInterval = 0;
    once.EventTime = now.addSecs(-60);
    once.On = true;
    once.initialize(0);
    EXPECT_FALSE(once.RecurringEvent);
    EXPECT_FALSE(once.eventHappened);
    EXPECT_FALSE(once.Expired);
    EXPECT_TRUE(once.On);
    once.CheckTime();
    EXPECT_TRUE(once.eventHappened);

    // Off: the time is brought up to date but not checked.
    EventTimer off;
    off.EventTime = now.addSecs(-10);
    off.initialize(0);
    EXPECT_EQ(off.EventTime, now.addSecs(86400 - 10));
    EXPECT_FALSE(off.On);
}

TEST_F(EventTimerTest, WithoutAnEventTimeCheckTimeReportsAndTheOthersRaise)
{
    EventTimer t;
    t.Start();
    t.CheckTime();
    EXPECT_EQ(reported.size(), 1);
    EXPECT_FALSE(t.eventHappened);
    ErrorReporter::resetForTests();
    ErrorReporter::setQuitHandler([](int) {});
    EXPECT_THROW(t.nextEvent(), NilObjectException);
    EXPECT_THROW(t.initialize(0), NilObjectException);
}

TEST_F(EventTimerTest, ADailyEventKeepsItsClockTimeAcrossAClockChange)
{
    ZoneScope berlin("Europe/Berlin");
    // Clocks go forward from 2:00 to 3:00 in the night to 29 March 2026.
    now = QDateTime(QDate(2026, 3, 28), QTime(22, 0));
    EventTimer t;
    t.EventTime = QDateTime(QDate(2026, 3, 28), QTime(23, 0));
    t.RecurringEvent = true;
    t.earlyStartInterval = 60;
    t.Start();
    now = QDateTime(QDate(2026, 3, 28), QTime(22, 59, 1));
    t.CheckTime();
    ASSERT_TRUE(t.eventHappened);
    EXPECT_EQ(t.EventTime, QDateTime(QDate(2026, 3, 29), QTime(23, 0)));
    // 23 hours elapse to the next one, 24 on the wall: the time left reads the wall.
    t.eventHappened = false;
    now = QDateTime(QDate(2026, 3, 29), QTime(22, 0));
    t.CheckTime();
    EXPECT_DOUBLE_EQ(t.TimeLeft, 3600);

    // A daily event missed over the change moves to its clock time.
    EventTimer missed;
    missed.EventTime = QDateTime(QDate(2026, 3, 27), QTime(7, 0));
    missed.initialize(0);
    EXPECT_EQ(missed.EventTime, QDateTime(QDate(2026, 3, 30), QTime(7, 0)));
}

TEST_F(EventTimerTest, ARepeatingEventCheckedLongAfterItsTimeFiresOnceAndMovesPastNow)
{
    EventTimer t;
    t.EventTime = now.addSecs(10);
    t.RecurringEvent = true;
    t.EventInterval = 3600;
    t.Start();
    // The computer slept through five occurrences.
    now = now.addSecs(5 * 3600 + 100);
    t.CheckTime();
    EXPECT_TRUE(t.eventHappened);
    EXPECT_EQ(t.EventTime, kStart.addSecs(10 + 6 * 3600));
    t.eventHappened = false;
    now = now.addSecs(1);
    t.CheckTime();
    EXPECT_FALSE(t.eventHappened);
}

TEST_F(EventTimerTest, ACheckSeesTheEventTimeAsItWasLastSetWhateverItWasBefore)
{
    // Each check compares against the event time's wall-clock reading, worked
    // out when the time is set: however the time changes after a check, the
    // next check must go by the new one, never by the reading of the old.
    // Every case starts from a one-time event 100 s ahead, checked once.
    ZoneScope berlin("Europe/Berlin");
    const struct {
        const char* change;
        std::function<void(EventTimer&, const QDateTime& now)> apply;
        double secondsLater; // the clock's move before the next check
        bool fires;
        double timeLeft; // after that check
    } cases[] = {
        { "set later", [](EventTimer& t, const QDateTime& n) { t.EventTime = n.addSecs(200); }, 150, false, 50 },
        { "set earlier", [](EventTimer& t, const QDateTime& n) { t.EventTime = n.addSecs(10); }, 11, true, 0 },
        { "set as UTC", [](EventTimer& t, const QDateTime& n) { t.EventTime = n.addSecs(10).toUTC(); }, 11, true, 0 },
        { "set as UTC, later", [](EventTimer& t, const QDateTime& n) { t.EventTime = n.addSecs(200).toUTC(); }, 150,
            false, 50 },
        { "copied from another timer",
            [](EventTimer& t, const QDateTime& n) {
                EventTimer other;
                other.EventTime = n.addSecs(5);
                t = other;
                t.Start();
            },
            6, true, 0 },
        { "a fresh timer given a time",
            [](EventTimer& t, const QDateTime& n) {
                t = EventTimer {};
                t.EventTime = n.addSecs(300);
                t.Start();
            },
            150, false, 150 },
        { "a time taken from a moved timer",
            [](EventTimer& t, const QDateTime& n) {
                EventTimer daily;
                daily.EventTime = n.addSecs(-1);
                daily.RecurringEvent = true;
                daily.EventInterval = 60;
                daily.Start();
                daily.CheckTime(); // fires and moves on to n + 59
                t.EventTime = daily.EventTime;
            },
            58, false, 1 },
    };
    for (const auto& c : cases) {
        now = QDateTime(QDate(2026, 3, 28), QTime(22, 0));
        EventTimer t;
        t.EventTime = now.addSecs(100);
        t.Start();
        t.CheckTime();
        ASSERT_FALSE(t.eventHappened) << c.change;
        c.apply(t, now);
        now = now.addSecs(static_cast<qint64>(c.secondsLater));
        t.CheckTime();
        EXPECT_EQ(t.eventHappened, c.fires) << c.change;
        EXPECT_DOUBLE_EQ(t.TimeLeft, c.timeLeft) << c.change;
    }

    // A time taken away is no time at all: reported, not fired by the old one.
    EventTimer t;
    t.EventTime = now.addSecs(-10);
    t.EventTime = QDateTime();
    t.Start();
    t.CheckTime();
    EXPECT_EQ(reported.size(), 1);
    EXPECT_FALSE(t.eventHappened);
}
