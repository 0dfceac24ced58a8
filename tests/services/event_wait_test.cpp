/*
 * Measures how long Wait holds its thread and what that thread's event loop does meanwhile. Timers
 * set beforehand fire from inside the wait and set a flag, nest another wait or start a worker.
 * Delivering them needs a QCoreApplication.
 */
#include "services/event_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {

using GlobalMethods::Wait;

// Elapsed times come from the monotonic clock, never the wall clock.
qint64 timed(const std::function<void()>& body)
{
    QElapsedTimer clock;
    clock.start();
    body();
    return clock.elapsed();
}

TEST(WaitTest, WaitsAtLeastTheTimeAndHandlesEvents)
{
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    EXPECT_GE(timed([] { Wait(60); }), 60);
    EXPECT_TRUE(fired);
}

TEST(WaitTest, NestedWaitReturnsAtOnceAndALaterWaitWaitsAgain)
{
    qint64 nested = -1;
    QTimer::singleShot(5, [&] { nested = timed([] { Wait(1000); }); });
    EXPECT_GE(timed([] { Wait(60); }), 60);
    ASSERT_GE(nested, 0);
    EXPECT_LT(nested, 500);
    EXPECT_GE(timed([] { Wait(30); }), 30);
}

TEST(WaitTest, NothingOrLessReturnsWithoutHandlingEvents)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    Wait(0);
    Wait(-5);
    EXPECT_FALSE(fired);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

TEST(WaitTest, EachThreadHasItsOwnGuard)
{
    qint64 workerWaited = -1;
    std::thread worker;
    // The worker starts while the main thread is still inside its own Wait. With a guard shared by
    // both threads, the worker's wait would count as nested and end near 0 instead of 40.
    QTimer::singleShot(0, [&] { worker = std::thread([&] { workerWaited = timed([] { Wait(40); }); }); });
    Wait(100);
    worker.join();
    EXPECT_GE(workerWaited, 40);
}

} // namespace
