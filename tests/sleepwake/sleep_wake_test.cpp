#include "sleepwake/sleep_wake.h"

#include "sleep_wake_fixture.h"
#include "zone_scope.h"
#include "state/player_values.h"

#include <gtest/gtest.h>

#include <vector>

using SleepWakeTest::SleepWakeFixture;

namespace {

// trunc(start × step / steps): the wake fade's level at each step; the
// sleep fade's level at step k is that of step (steps - k).
int levelAt(int start, int step, int steps)
{
    return static_cast<int>(start * (static_cast<double>(step) / steps));
}

} // namespace

TEST_F(SleepWakeFixture, TheFadesStepOncePerSecondByTheWorkedValues)
{
    const struct {
        bool wake;
        int volume;
        int fadeTime;
        std::vector<int> first; // the first levels put in force
        int steps; // checks after the firing one until the fade has ended
    } cases[] = {
        // Sleep: 78, 77, 76, 74 ... 1 at step 59, silence and stop at 60,
        // the volume back a second later.
        { false, 80, 60, { 78, 77, 76, 74, 73 }, 61 },
        // From 30 the fade reaches 0 at step 59 (30 × 1/60 truncates to 0).
        { false, 30, 60, { 29, 29, 28, 28, 27 }, 60 },
        { false, 0, 60, {}, 2 }, // silent already: the first step stops play
        { false, 80, 0, {}, 2 }, // no fade time: stops at the first step, no division by zero
        // Wake: 0 at its start, then 1, 2, 4, 5 ... 80 at step 60.
        { true, 80, 60, { 0, 1, 2, 4, 5 }, 60 },
        { true, 0, 60, { 0, 0 }, 1 }, // at volume 0 the first step completes it
        { true, 80, 0, { 0, 80 }, 1 }, // no fade time: the level comes back at the first step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.wake ? "wake" : "sleep") << " from " << c.volume << " over "
                                        << c.fadeTime << " s");
        sleepWake::resetModuleState();
        sound.levels.clear();
        engine.play.PlayIt = !c.wake;
        engine.play.MasterVolSet = c.volume;
        keptPlayerValues().overallLevel = c.volume;
        sleepWake::TotalFadeTime = c.fadeTime;
        EventTimer& timer = c.wake ? sleepWake::myWakeTimer : sleepWake::mySleepTimer;
        (c.wake ? sleepWake::mySleepTimer : sleepWake::myWakeTimer).On = false;
        setEvent(timer, now.addSecs(c.fadeTime + 10));
        sleepWake::resetSleepWake();
        // The event fires at the first check with less than the fade time left.
        tickUntil(timer.EventTime.addSecs(-c.fadeTime));
        EXPECT_FALSE(sleepWake::Fade);
        EXPECT_TRUE(sound.levels.empty());
        tick();
        EXPECT_EQ(timer.EventTime, now.addSecs(86400 + c.fadeTime - 1)) << "a daily event moves on a day";
        int steps = 0;
        while ((sleepWake::Fade || sleepWake::state.restorePending) && steps < 200) {
            tick();
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        ASSERT_GE(sound.levels.size(), c.first.size());
        EXPECT_EQ(std::vector<int>(sound.levels.begin(), sound.levels.begin() + std::ssize(c.first)), c.first);
        if (c.wake) {
            EXPECT_TRUE(engine.play.PlayIt);
            EXPECT_FALSE(sleepWake::inProgress);
            for (int k = 1; c.volume == 80 && c.fadeTime == 60 && k <= 60; ++k)
                EXPECT_EQ(sound.levels.at(static_cast<size_t>(k)), levelAt(c.volume, k, 60)) << "step " << k;
        } else {
            EXPECT_FALSE(engine.play.PlayIt);
            EXPECT_TRUE(sleepWake::inProgress);
            for (int k = 1; c.fadeTime == 60 && k < c.steps - 1 && k < std::ssize(sound.levels); ++k)
                EXPECT_EQ(sound.levels.at(static_cast<size_t>(k - 1)), levelAt(c.volume, 60 - k, 60)) << "step " << k;
        }
        // Both end at the level the fade began from, the user's level untouched.
        ASSERT_FALSE(sound.levels.empty());
        EXPECT_EQ(sound.levels.back(), c.volume);
        EXPECT_EQ(engine.play.MasterVolSet, c.volume);
        EXPECT_EQ(keptPlayerValues().overallLevel, c.volume);
    }
}

TEST_F(SleepWakeFixture, TheUsersStoredVolumeStaysWhileTheFadeMovesWhatIsHeard)
{
    setEvent(sleepWake::mySleepTimer, today(21, 0));
    sleepWake::resetSleepWake();
    tickUntil(today(20, 59, 31));
    ASSERT_TRUE(sleepWake::Fade);
    EXPECT_EQ(engine.play.MasterVolSet, 40) << "step 30";
    // What a save or a quit now writes is the user's level.
    EXPECT_EQ(keptPlayerValues().overallLevel, 80);
}

TEST_F(SleepWakeFixture, SleepAtElevenWithAMinutesFadeStartsAtTheCheckWithLessThanAMinuteLeft)
{
    setEvent(sleepWake::mySleepTimer, today(23, 0));
    sleepWake::resetSleepWake();
    tickUntil(today(22, 59, 0));
    EXPECT_FALSE(sleepWake::Fade) << "60 s left is not less than 60";
    EXPECT_FALSE(sleepWake::inProgress);
    tick();
    EXPECT_TRUE(sleepWake::Fade);
    EXPECT_TRUE(sleepWake::inProgress);
    EXPECT_EQ(sleepWake::getSleepTime(), "Sleep at 11:00:00 PM") << "the next night's";
}

TEST_F(SleepWakeFixture, ANightOfSleepAndWakeAcrossTheClockChangeKeepsTheWallClockTimes)
{
    ZoneScope berlin("Europe/Berlin");
    // Clocks go forward from 2:00 to 3:00 in the night to 29 March 2026.
    now = QDateTime(QDate(2026, 3, 28), QTime(22, 0));
    setEvent(sleepWake::mySleepTimer, QDateTime(QDate(2026, 3, 28), QTime(23, 0)));
    setEvent(sleepWake::myWakeTimer, QDateTime(QDate(2026, 3, 28), QTime(7, 0)));
    sleepWake::resetSleepWake();
    // The wake moved on to the morning after the sleep.
    EXPECT_EQ(sleepWake::myWakeTimer.EventTime, QDateTime(QDate(2026, 3, 29), QTime(7, 0)));

    tickUntil(QDateTime(QDate(2026, 3, 28), QTime(23, 0, 2)));
    EXPECT_FALSE(engine.play.PlayIt) << "asleep at 11 PM";
    EXPECT_EQ(sound.levels.back(), 80);
    EXPECT_EQ(sleepWake::mySleepTimer.EventTime, QDateTime(QDate(2026, 3, 29), QTime(23, 0)));

    tickUntil(QDateTime(QDate(2026, 3, 29), QTime(6, 59, 0)));
    EXPECT_FALSE(engine.play.PlayIt);
    tick();
    EXPECT_TRUE(engine.play.PlayIt) << "the wake fade starts at 6:59:01 on the wall clock";
    EXPECT_EQ(sound.levels.back(), 0);
    tickUntil(QDateTime(QDate(2026, 3, 29), QTime(7, 0, 1)));
    EXPECT_FALSE(sleepWake::Fade);
    EXPECT_EQ(sound.levels.back(), 80);
    EXPECT_EQ(sleepWake::myWakeTimer.EventTime, QDateTime(QDate(2026, 3, 30), QTime(7, 0)));
    EXPECT_EQ(sleepWake::getWakeTime(), "Wake at 7:00:00 AM");
}

TEST_F(SleepWakeFixture, AfterTheWallClockJumpsEachEventFiresOnceAndTheFadeDoesNotJump)
{
    setEvent(sleepWake::mySleepTimer, today(21, 0));
    sleepWake::resetSleepWake();
    tickUntil(today(20, 59, 21));
    ASSERT_TRUE(sleepWake::Fade);
    const int before = sound.levels.back();
    EXPECT_EQ(before, 53);
    // The computer slept three days; the check after it resumed.
    now = now.addSecs(3 * 86400 + 3600);
    sleepWake::DoEventUpdate(engine);
    EXPECT_EQ(sound.levels.back(), 52) << "one step on, not a jump";
    EXPECT_EQ(sleepWake::mySleepTimer.EventTime, today(21, 0).addDays(1)) << "the next evening's, once";
    const size_t count = sound.levels.size();
    tick();
    EXPECT_EQ(sound.levels.size(), count + 1) << "one step a check";
}

TEST_F(SleepWakeFixture, StartUpRearmsTheEventsAsTheyWereLeft)
{
    // A one-time event whose time passed while the program was not running
    // fires at the first check.
    setEvent(sleepWake::mySleepTimer, today(19, 0), 0);
    sleepWake::myWakeTimer.On = false;
    sleepWake::initializeSleepWake();
    EXPECT_TRUE(sleepWake::mySleepTimer.On);
    tick();
    EXPECT_TRUE(sleepWake::Fade);
    EXPECT_FALSE(sleepWake::mySleepTimer.On) << "a one-time event is spent";

    // A daily event that passed moves on to its next time; one less than the
    // fade time away is passed over to the day after.
    sleepWake::resetModuleState();
    setEvent(sleepWake::mySleepTimer, today(19, 0).addDays(-2));
    setEvent(sleepWake::myWakeTimer, today(20, 0, 30));
    sleepWake::initializeSleepWake();
    EXPECT_EQ(sleepWake::mySleepTimer.EventTime, today(19, 0).addDays(1));
    EXPECT_EQ(sleepWake::myWakeTimer.EventTime, today(20, 0, 30).addDays(1));
    EXPECT_FALSE(sleepWake::mySleepTimer.eventHappened);
    EXPECT_FALSE(sleepWake::myWakeTimer.eventHappened);

    // A repeating wake at or before the sleep moves on until it lies after it.
    for (const QDateTime& wake : { today(23, 0), today(22, 0) }) {
        setEvent(sleepWake::mySleepTimer, today(23, 0));
        setEvent(sleepWake::myWakeTimer, wake);
        sleepWake::resetSleepWake();
        EXPECT_EQ(sleepWake::myWakeTimer.EventTime, wake.addDays(1));
    }
    // Off, a one-time wake is never moved.
    setEvent(sleepWake::myWakeTimer, today(22, 0), 0);
    sleepWake::myWakeTimer.On = false;
    sleepWake::resetSleepWake();
    EXPECT_EQ(sleepWake::myWakeTimer.EventTime, today(22, 0));
}

TEST_F(SleepWakeFixture, MovingTheVolumeCancelsTheFadeAndKeepsTheMovedVolume)
{
    computer.allowed = true;
    setEvent(sleepWake::mySleepTimer, today(21, 0));
    sleepWake::resetSleepWake();
    tickUntil(today(20, 59, 11));
    ASSERT_TRUE(sleepWake::Fade);
    engine.play.MasterVolSet = 65; // the user's slider
    tick();
    EXPECT_FALSE(sleepWake::Fade);
    EXPECT_EQ(engine.play.MasterVolSet, 65);
    EXPECT_TRUE(engine.play.PlayIt);
    EXPECT_TRUE(sleepWake::inProgress) << "held until the next wake";
    EXPECT_EQ(computer.calls, (QStringList { "doSetWake", "setWakeAndPutToSleep(wake)" }));
    EXPECT_EQ(sleepWake::mySleepTimer.EventTime, today(21, 0).addDays(1)) << "re-armed";
    const size_t levels = sound.levels.size();
    tick();
    EXPECT_EQ(sound.levels.size(), levels);
}

TEST_F(SleepWakeFixture, EventsThatFindNothingToFadeEndAtOnce)
{
    // Sleep while paused: no fade, no stop, no computer sleep, but the
    // program is held until the next wake.
    computer.allowed = true;
    engine.play.PlayIt = false;
    setEvent(sleepWake::mySleepTimer, today(20, 0, 30), 0);
    sleepWake::resetSleepWake();
    tickUntil(today(20, 0, 59));
    EXPECT_FALSE(sleepWake::Fade);
    EXPECT_TRUE(sleepWake::inProgress);
    EXPECT_EQ(sound.stops, 0);
    EXPECT_TRUE(computer.calls.isEmpty());

    // Wake while playing: no fade; the scheduled wake-up goes and the hold ends.
    engine.play.PlayIt = true;
    computer.setToWake = true;
    setEvent(sleepWake::myWakeTimer, today(20, 2, 0), 0);
    sleepWake::resetSleepWake();
    tickUntil(today(20, 1, 1));
    EXPECT_FALSE(sleepWake::Fade);
    EXPECT_FALSE(sleepWake::inProgress);
    EXPECT_EQ(sound.starts, 0);
    EXPECT_EQ(computer.calls, (QStringList { "doCancelWake" }));
}

TEST_F(SleepWakeFixture, AWakeDueDuringTheSleepFadeWaitsForItAndThenFadesIn)
{
    sleepWake::TotalFadeTime = 10;
    computer.allowed = true;
    setEvent(sleepWake::mySleepTimer, today(20, 0, 20));
    setEvent(sleepWake::myWakeTimer, today(20, 0, 25));
    sleepWake::resetSleepWake();
    tickUntil(today(20, 0, 11));
    ASSERT_TRUE(sleepWake::Fade);
    tickUntil(today(20, 0, 16));
    ASSERT_TRUE(sleepWake::myWakeTimer.eventHappened);
    // One step a second still: 80 × 5/10.
    EXPECT_EQ(sound.levels.back(), 40);
    tickUntil(today(20, 0, 21));
    EXPECT_FALSE(engine.play.PlayIt) << "the sleep fade ended";
    tick();
    // The volume is back, the computer stays awake, and the wake fade starts.
    EXPECT_TRUE(engine.play.PlayIt);
    EXPECT_TRUE(sleepWake::Fade);
    EXPECT_TRUE(computer.calls.contains("setWakeAndPutToSleep(wake)"));
    EXPECT_FALSE(computer.calls.contains("setWakeAndPutToSleep(sleep)"));
    EXPECT_EQ(sound.levels.back(), 0);
    tickUntil(today(20, 0, 32));
    EXPECT_FALSE(sleepWake::Fade);
    EXPECT_EQ(sound.levels.back(), 80);
}

TEST_F(SleepWakeFixture, AtTheEndOfTheSleepFadeTheComputerSleepsAfterTheVolumeIsBack)
{
    computer.allowed = true;
    sleepWake::TotalFadeTime = 5;
    setEvent(sleepWake::mySleepTimer, today(20, 0, 10));
    sleepWake::resetSleepWake();
    tickUntil(today(20, 0, 6));
    EXPECT_EQ(computer.calls, (QStringList { "doSetWake" }));
    tickUntil(today(20, 0, 11));
    EXPECT_FALSE(engine.play.PlayIt);
    EXPECT_EQ(computer.calls.size(), 1) << "not before the volume is back";
    tick();
    EXPECT_EQ(sound.levels.back(), 80);
    EXPECT_EQ(computer.calls, (QStringList { "doSetWake", "setWakeAndPutToSleep(sleep)" }));
}

TEST_F(SleepWakeFixture, WhileTheWindowIsOpenNothingFiresAndTheFadeHolds)
{
    int clockTicks = 0;
    sleepWake::windowClockTick = [&] { ++clockTicks; };
    setEvent(sleepWake::mySleepTimer, today(20, 1, 0));
    sleepWake::resetSleepWake();
    tickUntil(today(20, 0, 5));
    ASSERT_TRUE(sleepWake::Fade);
    const int held = sound.levels.back();
    sleepWake::timerWindowOpen = true;
    for (int k = 0; k < 120; ++k)
        tick();
    EXPECT_EQ(clockTicks, 120);
    EXPECT_EQ(sound.levels.back(), held);
    EXPECT_TRUE(sleepWake::Fade);
    sleepWake::timerWindowOpen = false;
    tick();
    EXPECT_EQ(sound.levels.back(), levelAt(80, 55, 60)) << "on from where it held";
}

TEST_F(SleepWakeFixture, StatusTextsTellTheNextTimes)
{
    EXPECT_EQ(sleepWake::sleepText(true, today(21, 5)), "Sleep at 9:05:00 PM");
    EXPECT_EQ(sleepWake::sleepText(true, today(0, 30, 15)), "Sleep at 12:30:15 AM");
    EXPECT_EQ(sleepWake::wakeText(false, today(7, 0)), "Wake off");
    EXPECT_EQ(sleepWake::wakeText(true, today(12, 0)), "Wake at 12:00:00 PM");
    // Every start of an event and every end of a fade refreshes them.
    setEvent(sleepWake::mySleepTimer, today(20, 0, 5), 0);
    sleepWake::TotalFadeTime = 0;
    statusRefreshes = 0;
    tickUntil(today(20, 0, 8));
    EXPECT_EQ(statusRefreshes, 2);
    EXPECT_EQ(sleepWake::getSleepTime(), "Sleep off");
}
