#include "engine/timing/timer_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

TEST(VirtualTimerService, FiresInTimeOrderAndRepeatsAtTheInstalledInterval)
{
    VirtualTimerService timers;
    std::string log;
    const int slow = timers.install([&] { log += "s"; }, 1.0);
    const int once = timers.install([&] { log += "o"; }, -1);
    timers.setNextFire(slow, 0.5);
    timers.setNextFire(once, 0.75);
    timers.advanceTo(2.6);
    EXPECT_EQ(log, "soss"); // 0.5, 0.75, 1.5, 2.5
}

TEST(VirtualTimerService, RearmingMovesTheNextFiringAndStoppingCancelsIt)
{
    VirtualTimerService timers;
    int fired = 0;
    const int t = timers.install([&] { ++fired; }, 1.0);
    timers.setNextFire(t, 1.0);
    timers.advanceTo(0.5);
    timers.setNextFire(t, 1.0); // now due at 1.5, not 1.0
    timers.advanceTo(1.2);
    EXPECT_EQ(fired, 0);
    timers.advanceTo(1.5);
    EXPECT_EQ(fired, 1);
    timers.setNextFire(t, -1);
    EXPECT_FALSE(timers.isArmed(t));
    timers.advanceTo(10);
    EXPECT_EQ(fired, 1);
}

TEST(VirtualTimerService, ACallbackMayArmItselfAgainAndRemoveOthers)
{
    VirtualTimerService timers;
    int count = 0;
    int other = 0;
    int self = 0;
    const int victim = timers.install([&] { ++other; }, 0.1);
    self = timers.install(
        [&] {
            ++count;
            timers.remove(victim);
            if (count < 3)
                timers.setNextFire(self, 0); // zero delay still moves forward in order
        },
        -1);
    timers.setNextFire(victim, 1.0);
    timers.setNextFire(self, 0.5);
    timers.advanceTo(5);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(other, 0);
    EXPECT_DOUBLE_EQ(timers.now(), 5.0);
}

TEST(LiveTimerService, ASingleShotFiresOnceOnTheEventLoop)
{
    LiveTimerService timers;
    int fired = 0;
    const int t = timers.install([&] { ++fired; }, -1);
    timers.setNextFire(t, 0);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timers.isArmed(t));
}

namespace {

void runEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

} // namespace

// Repeating timers started at different moments repeat on one beat: after
// its first firing, each firing of the slower timer comes in the same turn
// of the event loop as one of the faster's, so the two wake the main thread
// together. Stopped or removed from a callback of that same turn, a timer
// does not fire in it.
TEST(LiveTimerService, RepeatingTimersOfWholeBeatsFireTogetherOnTheBeat)
{
    LiveTimerService timers;
    std::vector<double> fast, slow;
    const int fastId = timers.install([&] { fast.push_back(timers.now()); }, 0.1);
    const int slowId = timers.install([&] { slow.push_back(timers.now()); }, 0.2);
    timers.setNextFire(fastId, 0.013);
    timers.setNextFire(slowId, 0.061);
    runEventsFor(900);
    ASSERT_GE(slow.size(), 3u);
    ASSERT_GE(fast.size(), 4u);
    for (size_t i = 1; i < slow.size(); ++i) {
        const bool together = std::any_of(fast.begin() + 1, fast.end(), [&](double t) { return std::abs(t - slow[i]) < 0.002; });
        EXPECT_TRUE(together) << "slow firing " << i << " at " << slow[i] << " s has no fast one beside it";
    }
    EXPECT_TRUE(timers.isArmed(fastId));

    // Stopped or removed by another timer's callback, a timer on the beat
    // fires no more, even on the beat where that callback runs.
    timers.remove(fastId);
    timers.remove(slowId);
    int aCount = 0, bCount = 0, cCount = 0, bAtStop = -1, cAtStop = -1;
    int b = 0, c = 0;
    const int a = timers.install(
        [&] {
            if (++aCount != 2)
                return;
            bAtStop = bCount;
            cAtStop = cCount;
            timers.setNextFire(b, -1);
            timers.remove(c);
        },
        0.1);
    b = timers.install([&] { ++bCount; }, 0.1);
    c = timers.install([&] { ++cCount; }, 0.1);
    for (const int id : { a, b, c })
        timers.setNextFire(id, 0.0);
    runEventsFor(500);
    ASSERT_GE(aCount, 3) << "the first goes on repeating";
    EXPECT_EQ(bCount, bAtStop) << "stopped";
    EXPECT_EQ(cCount, cAtStop) << "removed";
    EXPECT_FALSE(timers.isArmed(b));
    EXPECT_FALSE(timers.isArmed(c));
    EXPECT_TRUE(timers.isArmed(a));
}
