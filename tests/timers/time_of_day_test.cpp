/*
 * Runs the mood schedule against a wall clock that the tests move by hand, and checks which mood
 * starts at which second. Rows go into the static ScheduleTable as texts, start() has them read,
 * sorted and armed, and every tick() then moves the clock, runs the schedule's check and gives the
 * engine its second. Mood starts come back through ScheduleHost, stamped with the test's clock.
 * The table, the timing state, the current mood and the clock source are all static, so the
 * fixture sets them up before each test and detaches its own objects afterwards.
 */
#include "timers/time_of_day.h"

#include "engine/engine_host.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/timing/carbon_timer.h"
#include "engine/timing/mood_timer.h"
#include "engine/timing/timer_service.h"
#include "engine_rig.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/mood_tables.h"
#include "moodfile/mood_file.h"
#include "services/clock.h"
#include "services/quitting.h"
#include "sleepwake/sleep_wake.h"
#include "state/program_folders.h"
#include "state/state_hooks.h"
#include "state/text_file_values.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Records the moods the schedule starts, as the timed changes reach the
// main window.
class ScheduleHost : public EngineHost {
public:
    struct Change {
        QDateTime at;
        int mood;
    };
    // Stamped with the program's clock, which is the fixture's `now`, so tests can compare firing
    // times to the exact second.
    void MoodStarted(int mood) override { changes.push_back({ Clock::now(), mood }); }

    std::vector<Change> changes;
};

// The schedule's check second by second on a wall clock the test moves,
// with the engine's mood changes recorded (no sound: a note player without
// a synthesizer, timers that never run). The mood fade-down time is 5 s and
// the fade itself off, so a change happens at the firing.
class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hands over the list of reported messages; TearDown fails the test if anything has been
        // put in it.
        EngineTest::resetState(reported);
        now = QDateTime(QDate(2026, 1, 10), QTime(11, 59, 0));
        // The source reads this fixture's member, so TearDown has to remove it before the fixture
        // is destroyed.
        Clock::setSource([this] { return now; });
        engine.setNotePlayer(&player);
        CarbonTimer::setTimerService(&timers);
        CarbonTimer::allTimerEvents = std::make_unique<theTimerEvents>();
        MoodSound::setHost(&host);
        engine.play.fadeDnMoodOK = false;
        engine.play.fadeDnMoodVolTime = 5;
        // Rows and timing are static and would otherwise carry over from the test before.
        ScheduleTable::resetModuleState();
        TimeOfDay::resetTimingState();
        sleepWake::resetModuleState();
        Mood::Num = 0;
    }
    void TearDown() override
    {
        // The statics point at members of this fixture, so each is detached while those members
        // still exist. The timers are released before their service is taken away.
        MoodSound::setHost(nullptr);
        CarbonTimer::releaseTimers();
        CarbonTimer::setTimerService(nullptr);
        engine.setNotePlayer(nullptr);
        Clock::setSource({});
        // One test switches this on; left so, it would keep later schedules from firing.
        Quitting::ShutDown = false;
        ScheduleTable::resetModuleState();
        TimeOfDay::resetTimingState();
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QStringLiteral("; ")).toStdString();
    }

    // Days count from 10 January 2026, not from `now`, so at(12, 0, 0, 1) stays noon on the 11th
    // however far the clock has moved.
    QDateTime at(int h, int m, int s = 0, int days = 0) const
    {
        return QDateTime(QDate(2026, 1, 10).addDays(days), QTime(h, m, s));
    }
    static double seconds(const QDateTime& t) { return TextFileValues::TotalSeconds(t); }
    // A row as the mood file reads it: every cell text.
    static void addTextRow(const QStringList& cells)
    {
        const int row = ScheduleTable::schedule.rows();
        ScheduleTable::schedule.redim(row + 1, ScheduleTable::kScheduleColumns);
        // Only the cells given are written; a shorter list leaves the rest of the row unset, which
        // the test of bad rows relies on.
        for (int c = 0; c < cells.size(); ++c)
            ScheduleTable::schedule(row, c) = cells.at(c);
    }
    // The columns are mood, start in seconds, repeat interval in seconds and minimum play time in
    // seconds. A repeat of 0 makes a one-shot row, which is removed once it has fired.
    static void addRow(int mood, const QDateTime& start, double repeat = 0, double minPlay = 0)
    {
        addTextRow({ QString::number(mood), TextFileValues::NumberText(seconds(start)),
            TextFileValues::NumberText(repeat), TextFileValues::NumberText(minPlay) });
    }
    // The schedule switched on and started as after reading a mood file.
    void start()
    {
        ScheduleTable::timerOn = true;
        TimeOfDay::init(engine);
    }
    // One second on: the schedule's check, then the engine's one-second tick.
    void tick()
    {
        // The clock moves first, so the check sees the second just reached and a change is stamped
        // with it. The check at the present second has to be made by hand, as some tests do.
        now = now.addSecs(1);
        TimeOfDay::DoEventUpdate(engine);
        engine.DoOneSecUpdate();
    }
    // The last check falls on `until` itself; if the clock is already there, nothing runs.
    void tickUntil(const QDateTime& until)
    {
        while (now < until)
            tick();
    }
    double startOf(int row) const { return ScheduleTable::schedule(row, 1).toDouble(); }

    QDateTime now;
    QStringList reported;
    MoodEngine engine;
    QTNotePlayer player;
    VirtualTimerService timers;
    ScheduleHost host;
};

} // namespace

TEST_F(ScheduleTest, ARowFiresAtTheFirstCheckWithLessThanTheFadeDownTimeLeft)
{
    // The comparison is strict. With 60 s of fade-down, a noon row is quiet at 11:59:00, when
    // exactly 60 s are left, and fires at 11:59:01 with 59.
    const struct {
        int fadeDown;
        QTime quiet; // the last check that does not fire
        QTime fires;
    } cases[] = {
        { 5, QTime(11, 59, 55), QTime(11, 59, 56) }, // 5 s left is not below 5
        { 0, QTime(12, 0, 0), QTime(12, 0, 1) }, // due exactly is not yet past
        { 60, QTime(11, 59, 0), QTime(11, 59, 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fadeDown);
        // Each case starts from an empty table, since its row has the same mood and start as the
        // one before.
        ScheduleTable::resetModuleState();
        TimeOfDay::resetTimingState();
        host.changes.clear();
        // Two minutes ahead of the row, so that even the 60 s case begins with checks that must
        // stay quiet.
        now = at(11, 58);
        engine.play.fadeDnMoodVolTime = c.fadeDown;
        addRow(7, at(12, 0));
        start();
        tickUntil(QDateTime(now.date(), c.quiet));
        EXPECT_TRUE(host.changes.empty());
        tick();
        ASSERT_EQ(host.changes.size(), 1u);
        EXPECT_EQ(host.changes[0].at.time(), c.fires);
        EXPECT_EQ(host.changes[0].mood, 7);
    }
}

TEST_F(ScheduleTest, OfTwoRowsStartingTogetherTheLongerMinimumPlayTimeGoesFirstAndHoldsTheOther)
{
    addRow(3, at(12, 0), 0, 30);
    addRow(4, at(12, 0), 0, 60);
    start();
    // start() has already sorted the rows: mood 4 was added second but stands first.
    EXPECT_EQ(ScheduleTable::schedule(0, 0).toInt(), 4);
    tickUntil(at(12, 2));
    ASSERT_EQ(host.changes.size(), 2u);
    EXPECT_EQ(host.changes[0].mood, 4);
    EXPECT_EQ(host.changes[0].at, at(11, 59, 56));
    // 60 s after that firing, early by the 5 s of the fade-down: 56 s later.
    EXPECT_EQ(host.changes[1].mood, 3);
    // The hold ends at 12:00:56. At 12:00:51 five seconds are left, which is not below 5; one
    // second later four are.
    EXPECT_EQ(host.changes[1].at, at(12, 0, 52));
    EXPECT_EQ(ScheduleTable::lastScheduleEntry, -1) << "both one-shot rows are spent";
    EXPECT_FALSE(ScheduleTable::timerOn) << "an empty schedule is off";
    EXPECT_FALSE(TimeOfDay::myTimeOfDayTimer.On);
}

TEST_F(ScheduleTest, AFiredDailyRowWaitsExactlyADayAndAOneShotRowIsGone)
{
    addRow(2, at(12, 0), 86400);
    addRow(5, at(12, 30));
    start();
    tickUntil(at(12, 0));
    // This is the index of the last row, not a count: 1 means two rows, and -1 an empty table.
    ASSERT_EQ(ScheduleTable::lastScheduleEntry, 1);
    EXPECT_EQ(ScheduleTable::schedule(0, 0).toInt(), 5);
    // The interval is added to the planned start, not to the firing at 11:59:56, so a daily row
    // does not creep earlier by the fade-down time each day.
    EXPECT_EQ(startOf(1), seconds(at(12, 0, 0, 1)));
    tickUntil(at(12, 30));
    ASSERT_EQ(ScheduleTable::lastScheduleEntry, 0);
    EXPECT_EQ(TimeOfDay::myTimeOfDayTimer.EventTime, at(12, 0, 0, 1));
    EXPECT_TRUE(ScheduleTable::timerOn);
}

TEST_F(ScheduleTest, ReadingBringsPastRowsUpToDate)
{
    addRow(1, at(11, 59, 0)); // start equal to now: kept, fires at the next check
    // 36 hours back is 23:59 on the 8th. One day on is still past, two days give 23:59 on the
    // 10th.
    addRow(2, now.addSecs(-36 * 3600), 86400); // moves 2 days on: 12 h after now
    // Two neighbouring rows to remove: a loop that steps on after a removal would skip the second,
    // which has moved into the freed place.
    addRow(3, at(9, 0)); // past one-shot rows go, two together
    addRow(4, at(10, 0));
    addRow(5, at(13, 0), 3600);
    start();
    ASSERT_EQ(ScheduleTable::lastScheduleEntry, 2);
    EXPECT_EQ(ScheduleTable::schedule(0, 0).toInt(), 1);
    EXPECT_EQ(ScheduleTable::schedule(1, 0).toInt(), 5);
    EXPECT_EQ(ScheduleTable::schedule(2, 0).toInt(), 2);
    EXPECT_EQ(startOf(2), seconds(now.addSecs(12 * 3600)));
    // The row starting at 11:59:00 has less than 5 s left at any check from now on, so the first
    // one fires it.
    tick();
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].mood, 1);
}

TEST_F(ScheduleTest, ARowSuspendsTheMoodTimerAndGivesItBackAfterItsMinimumPlayTime)
{
    // Long enough that the mood timer, starting from a count of 100, does not run out by itself
    // during the test and add a change of its own.
    for (int m = 0; m < Mood::NumMoods; ++m)
        Mood::Set(m, PlayTime) = 600;
    // The engine's tick counts after the schedule's check within each
    // second, so the firing second already counts 1.
    const struct {
        double minPlay;
        int secondsHeld; // checks after the firing one until the mood comes back
    } cases[] = { { 20, 20 }, { 0, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minPlay);
        ScheduleTable::resetModuleState();
        TimeOfDay::resetTimingState();
        host.changes.clear();
        Mood::Num = 0;
        engine.moodTimer.MoodTimerOn = true;
        engine.moodTimer.MoodTimeCount = 100;
        // Relative to `now`, because the second case starts where the first left the clock.
        addRow(9, now.addSecs(30), 0, c.minPlay);
        start();
        // Thirty seconds less 26 leaves 4, the first value below the fade-down time of 5, so the
        // last of these ticks is the firing one.
        tickUntil(now.addSecs(26));
        // At least one, because with a minimum play time of 0 the row's mood has come and gone
        // within the firing tick, and both changes are already recorded.
        ASSERT_GE(host.changes.size(), 1u);
        EXPECT_EQ(host.changes[0].mood, 9);
        EXPECT_EQ(engine.moodTimer.MoodTimerOn, c.minPlay == 0) << "suspended while the row holds it";
        EXPECT_EQ(engine.moodTimer.scheduleCounting, c.minPlay > 0);
        int held = 0;
        // The cap of 100 ends the loop if the mood never comes back; the count below then fails
        // instead of the test hanging.
        while (Mood::Num == 9 && held < 100) {
            tick();
            ++held;
        }
        EXPECT_EQ(held, c.secondsHeld);
        ASSERT_EQ(host.changes.size(), 2u);
        EXPECT_EQ(Mood::Num, 0) << "back to the mood the row took over from";
        EXPECT_TRUE(engine.moodTimer.MoodTimerOn);
        EXPECT_FALSE(engine.moodTimer.scheduleCounting);
    }
}

TEST_F(ScheduleTest, NothingFiresWhileTheWindowIsOpenOrASleepOrWakeFadeRuns)
{
    int clockTicks = 0;
    TimeOfDay::windowClockTick = [&] { ++clockTicks; };
    addRow(6, at(12, 0));
    start();
    TimeOfDay::timerWindowOpen = true;
    tickUntil(at(12, 1));
    EXPECT_TRUE(host.changes.empty());
    // One call for each check from 11:59:01 to 12:01:00: the window's clock keeps running while
    // the schedule is held.
    EXPECT_EQ(clockTicks, 120);
    TimeOfDay::timerWindowOpen = false;
    tick();
    ASSERT_EQ(host.changes.size(), 1u) << "what came due fires at the first check after";
    EXPECT_EQ(host.changes[0].at, at(12, 1, 1));

    // The first row was a one-shot, and firing it emptied the table and switched the schedule off.
    // A row added now has to be armed by hand: setNextEvent() picks it up, and both switches go on
    // again.
    addRow(7, at(12, 5));
    TimeOfDay::setNextEvent(false);
    TimeOfDay::myTimeOfDayTimer.On = ScheduleTable::timerOn = true;
    sleepWake::Fade = true;
    tickUntil(at(12, 6));
    EXPECT_EQ(host.changes.size(), 1u);
    sleepWake::Fade = false;
    tick();
    ASSERT_EQ(host.changes.size(), 2u);
    EXPECT_EQ(host.changes[1].mood, 7);
}

TEST_F(ScheduleTest, AfterTheComputerSleptTheRowsThatCameDueFireOnceAsOne)
{
    addRow(1, at(13, 0), 3600); // hourly: due five times during the sleep
    addRow(2, at(15, 30)); // the latest one due
    addRow(3, at(14, 0));
    addRow(4, at(20, 0));
    start();
    // One ordinary check before the sleep, so that the next one has an earlier time to measure the
    // gap from.
    tick();
    // The computer sleeps from 11:59:01 to 17:10.
    now = at(17, 10);
    // Called directly rather than through tick(), which would first move the clock to 17:10:01.
    TimeOfDay::DoEventUpdate(engine);
    ASSERT_EQ(host.changes.size(), 1u);
    // The stored starts decide: of 13:00, 14:00 and 15:30 the last wins, although the hourly row
    // would also have come due at 17:00.
    EXPECT_EQ(host.changes[0].mood, 2);
    for (int k = 0; k < 600; ++k)
        tick();
    EXPECT_EQ(host.changes.size(), 1u) << "no burst of the missed starts";
    // The hourly row's next start lies after the gap; the other past row went.
    ASSERT_EQ(ScheduleTable::lastScheduleEntry, 1);
    EXPECT_EQ(ScheduleTable::schedule(0, 0).toInt(), 1);
    EXPECT_EQ(startOf(0), seconds(at(18, 0)));
    EXPECT_EQ(ScheduleTable::schedule(1, 0).toInt(), 4);
    // The hourly row fires at 17:59:56, as an ordinary row does.
    tickUntil(at(18, 0));
    ASSERT_EQ(host.changes.size(), 2u);
    EXPECT_EQ(host.changes[1].mood, 1);
}

TEST_F(ScheduleTest, ARepeatingRowLateByManyIntervalsFiresOnceAndMovesPastNow)
{
    addRow(1, at(12, 0), 60);
    start();
    tickUntil(at(11, 59, 56));
    ASSERT_EQ(host.changes.size(), 1u);
    // Held (a save, a busy machine) for ten minutes, less than a gap would be
    // only when checks keep coming; here the one check sees it late.
    TimeOfDay::timing.lastCheck = std::numeric_limits<double>::quiet_NaN();
    now = at(12, 10, 30);
    TimeOfDay::DoEventUpdate(engine);
    ASSERT_EQ(host.changes.size(), 2u);
    // After its first firing the row stood at 12:01. Whole minutes are added until it lies past
    // 12:10:30, which gives 12:11, so the tick that follows, 29 s before it, stays quiet.
    EXPECT_EQ(startOf(0), seconds(at(12, 11)));
    tick();
    EXPECT_EQ(host.changes.size(), 2u);
}

TEST_F(ScheduleTest, AnEventWhileTheProgramShutsDownStaysPending)
{
    addRow(1, at(12, 0));
    start();
    // Set after start(), so the row is armed and does come due; only its firing is withheld, and
    // both the event flag and the row remain.
    Quitting::ShutDown = true;
    tickUntil(at(12, 1));
    EXPECT_TRUE(host.changes.empty());
    EXPECT_TRUE(TimeOfDay::myTimeOfDayTimer.eventHappened);
    EXPECT_EQ(ScheduleTable::lastScheduleEntry, 0);
}

TEST_F(ScheduleTest, BadRowsAreDroppedWithALoggedLineAndTheRestKept)
{
    // Static because a message handler is a plain function pointer: its lambda can capture
    // nothing, so it can reach only static data. It is emptied in case the test runs more than
    // once in one process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    const QString later = TextFileValues::NumberText(seconds(at(13, 0)));
    addTextRow({ "1", later, "0", "0" }); // good
    addTextRow({ "x", later, "0", "0" });
    addTextRow({ "37", later, "0", "0" }); // out of range: the reader has spent it
    ScheduleTable::schedule(2, 1) = -1;
    addTextRow({ "2", "noon", "0", "0" });
    addTextRow({ "3", later, "daily", "0" });
    addTextRow({ "4", later, "0", "" });
    addTextRow({ "5", later, "0", "30" });
    addTextRow({ "6" }); // fewer cells than the table has: starts now, once
    start();
    // Put back before the first ASSERT, which returns from the test on failure and would leave the
    // handler installed.
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 5) << logged.join('\n').toStdString();
    // Log lines count rows from 1: the row with mood "x" has index 1.
    EXPECT_TRUE(logged[0].contains("row 2")) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains("mood 37")) << logged[1].toStdString();
    ASSERT_EQ(ScheduleTable::lastScheduleEntry, 2);
    EXPECT_EQ(ScheduleTable::schedule(0, 0).toInt(), 6);
    EXPECT_EQ(startOf(0), seconds(now));
    EXPECT_EQ(ScheduleTable::schedule(1, 0).toInt(), 5) << "equal starts: the longer minimum play first";
    EXPECT_EQ(ScheduleTable::schedule(2, 0).toInt(), 1);
    for (int row = 0; row <= ScheduleTable::lastScheduleEntry; ++row)
        for (int c = 0; c < ScheduleTable::kScheduleColumns; ++c)
            EXPECT_TRUE(ScheduleTable::schedule(row, c).canConvert<double>()) << row << " " << c;
    tick();
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].mood, 6);
}

TEST_F(ScheduleTest, OrderingSortsByStartThenLongerMinimumPlayAndKeepsEqualRowsInOrder)
{
    Array2D<QVariant> table(5, 4);
    const double rows[5][4] = { { 0, 50, 0, 10 }, { 1, 20, 0, 0 }, { 2, 50, 0, 30 }, { 3, 20, 0, 0 }, { 4, 10, 0, 5 } };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            table(r, c) = rows[r][c];
    // Column 1 holds the start and column 3 the minimum play time. Row 4 starts at 10; rows 1 and
    // 3 tie on both columns and keep their order; of the two at 50, row 2 with 30 goes before row
    // 0 with 10.
    TimeOfDay::bubbleSort(table, 1, 3);
    std::vector<int> order;
    for (int r = 0; r < 5; ++r)
        order.push_back(table(r, 0).toInt());
    EXPECT_EQ(order, (std::vector<int> { 4, 1, 3, 2, 0 }));
}

TEST_F(ScheduleTest, ADeletedMoodTakesItsRowsAlongAndLaterMoodsMoveDown)
{
    addRow(3, at(13, 0));
    addRow(5, at(14, 0));
    addRow(2, at(15, 0));
    start();
    // Rows of mood 3 go, and higher numbers drop by one, so mood 5 becomes 4 while mood 2 stays.
    // The next event is worked out again afterwards, since the armed row at 13:00 no longer
    // exists.
    TimeOfDay::forgetMood(3);
    TimeOfDay::setNextEvent(false);
    ASSERT_EQ(ScheduleTable::lastScheduleEntry, 1);
    EXPECT_EQ(ScheduleTable::schedule(0, 0).toInt(), 4);
    EXPECT_EQ(ScheduleTable::schedule(1, 0).toInt(), 2);
    EXPECT_EQ(TimeOfDay::myTimeOfDayTimer.EventTime, at(14, 0));
}

TEST_F(ScheduleTest, RowsAndTheSwitchSurviveARestartThroughTheMoodFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ProgramFolders::GlimWaverPrefsPath = dir.path();
    // The mood file's read starts the schedule again, as the program's hooks do.
    class Restart : public StateHooks {
    public:
        explicit Restart(MoodEngine& engine)
            : m_engine(engine)
        {
        }
        // Takes the place of the fixture's start() for the second run: after the file is read,
        // nothing else in the test calls init().
        void scheduleRowsRead() override { TimeOfDay::init(m_engine); }

    private:
        MoodEngine& m_engine;
    } hooks { engine };
    StateHooks::install(&hooks);
    addRow(3, at(13, 0), 86400, 120);
    addRow(4, at(18, 30, 15), 0, 0);
    start();
    const QString path = dir.filePath(QStringLiteral("Schedule.glwv"));
    MoodFileName::MoodsFileName = path;
    ASSERT_TRUE(MoodsFile::SaveMoodsFile());
    // Wipes the rows, the switch and the armed event, so that everything checked below has to come
    // from the file.
    ScheduleTable::resetModuleState();
    TimeOfDay::resetTimingState();
    MoodsFile::GetMoodsFile(path);
    // The hooks object is local to this test, so it is uninstalled before an ASSERT can return.
    StateHooks::install(nullptr);
    ProgramFolders::GlimWaverPrefsPath.clear();
    EXPECT_TRUE(ScheduleTable::timerOn);
    EXPECT_TRUE(TimeOfDay::myTimeOfDayTimer.On);
    ASSERT_EQ(ScheduleTable::lastScheduleEntry, 1);
    EXPECT_EQ(ScheduleTable::schedule(0, 0).toInt(), 3);
    EXPECT_EQ(startOf(0), seconds(at(13, 0)));
    EXPECT_EQ(ScheduleTable::schedule(0, 2).toDouble(), 86400);
    EXPECT_EQ(ScheduleTable::schedule(0, 3).toDouble(), 120);
    EXPECT_EQ(startOf(1), seconds(at(18, 30, 15)));
    EXPECT_EQ(TimeOfDay::myTimeOfDayTimer.EventTime, at(13, 0));
}
