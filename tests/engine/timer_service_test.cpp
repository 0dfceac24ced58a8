#include "engine/timing/timer_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <string>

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
