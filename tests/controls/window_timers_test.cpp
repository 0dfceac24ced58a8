/*
 * Checks the periodic work of the windows: chimes, piano keys and the two scrolling marquee lines.
 * WindowTimers emits a signal for each piece of work, and the fixture stands in for the windows by
 * counting those signals and supplying the scroll states. Most tests call the tick methods
 * directly; the last one lets virtual time fire the timers. The timer service is shared through
 * CarbonTimer, so it has to be set before WindowTimers is built and cleared after it is gone.
 */
#include "controls/window_timers.h"
#include "engine/timing/carbon_timer.h"
#include "engine/timing/timer_service.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/pending_saves.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// The windows' side: counts each tick's work; `during` runs inside a piece of
// work, as a timer firing delivered by a wait within that work would.
class WindowTimersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        // Replaces the quit handler with one that does nothing, so a reported error cannot end the
        // test program.
        ErrorReporter::setQuitHandler([](int) {});
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        Globals::resetModuleState();
        CarbonTimer::setTimerService(&timers);
        windows = std::make_unique<WindowTimers>();
        windows->marqueeScrollState = [this](int line) { return line == 0 ? state1 : state2; };
        windows->sceneLineShown = [this] { return sceneVisible; };
        QObject::connect(windows.get(), &WindowTimers::ChimeTimer, [this] { work("chime"); });
        QObject::connect(windows.get(), &WindowTimers::PianoKeyTimer, [this] { work("pianoKey"); });
        QObject::connect(windows.get(), &WindowTimers::MarqueeUpdate, [this](int line) {
            ++count[line == 0 ? "line1" : "line2"];
            // A marquee tick may step both lines, and then "marquee" goes up by two. "line1" rises
            // by one at most, which makes it the count that compares with the other ticks.
            work("marquee");
        });
        QObject::connect(windows.get(), &WindowTimers::SceneInfoUpdate, [this] { ++count["sceneLine"]; });
    }
    void TearDown() override
    {
        // The timers go first, while the service they were built on is still set.
        windows.reset();
        CarbonTimer::setTimerService(nullptr);
        ErrorReporter::resetForTests();
    }

    void work(const std::string& name)
    {
        ++count[name];
        if (during) {
            // Moved out before the call, because it is meant for one piece of work and the nested
            // tick may come back through here.
            auto nested = std::move(during);
            nested();
        }
    }

    struct Tick {
        const char* name;
        void (WindowTimers::*run)();
        const char* counted; // the marquee's work counts as line 1's steps
    };
    static constexpr Tick kTicks[] = {
        { "chime", &WindowTimers::DoChimeUpdate, "chime" },
        { "pianoKey", &WindowTimers::DoPianoKeyUpdate, "pianoKey" },
        { "marquee", &WindowTimers::DoMarqueeScroll, "line1" },
    };

    QStringList reported;
    bool sceneVisible = true; // the picture window shows its information line
    VirtualTimerService timers;
    std::unique_ptr<WindowTimers> windows;
    std::map<std::string, int> count;
    std::function<void()> during;
    int state1 = 0;
    int state2 = 0;
};

} // namespace

TEST_F(WindowTimersTest, EachTickHandsItsWorkOnUnlessAFileIsBeingSaved)
{
    for (const Tick& t : kTicks) {
        count.clear();
        PendingSaves::saveInProgress = false;
        (windows.get()->*t.run)();
        EXPECT_EQ(count[t.counted], 1) << t.name;
        PendingSaves::saveInProgress = true;
        (windows.get()->*t.run)();
        EXPECT_EQ(count[t.counted], 1) << t.name << " while saving";
    }
    EXPECT_TRUE(reported.isEmpty());
}

// The nested call comes while the first is still inside its work, so two calls give a count of 1.
// The later call reaches 2, which shows that the running mark is cleared once a tick ends
// normally.
TEST_F(WindowTimersTest, ANestedFiringDuringItsOwnWorkDoesNothing)
{
    for (const Tick& t : kTicks) {
        count.clear();
        during = [&] { (windows.get()->*t.run)(); };
        (windows.get()->*t.run)();
        EXPECT_EQ(count[t.counted], 1) << t.name;
        (windows.get()->*t.run)();
        EXPECT_EQ(count[t.counted], 2) << t.name << ": the next tick works again";
    }
}

// The count rises before the exception is thrown, so the failed tick accounts for the 1. The
// second tick has nothing left that would throw; it adds nothing because the mark set by the first
// is still there.
TEST_F(WindowTimersTest, AFailedTickIsReportedAndItsTimerStaysMarkedAsRunning)
{
    during = [] { throw std::runtime_error("broken chimes"); };
    windows->DoChimeUpdate();
    EXPECT_EQ(reported.size(), 1);
    windows->DoChimeUpdate();
    EXPECT_EQ(count["chime"], 1);
}

TEST_F(WindowTimersTest, TheMarqueeKeepsBothLinesInStep)
{
    const struct {
        int s1, s2;
        int line1, line2;
    } cases[] = {
        { 0, 0, 1, 1 },
        { 2, 2, 1, 1 },
        { 1, 2, 1, 0 },
        { 2, 1, 0, 1 },
        { 3, 0, 0, 1 }, // line 1 reached the last phase first and waits
        { 0, 3, 1, 0 },
    };
    for (const auto& c : cases) {
        count.clear();
        state1 = c.s1;
        state2 = c.s2;
        windows->DoMarqueeScroll();
        EXPECT_EQ(count["line1"], c.line1) << c.s1 << "/" << c.s2;
        EXPECT_EQ(count["line2"], c.line2) << c.s1 << "/" << c.s2;
        EXPECT_EQ(count["sceneLine"], 1);
    }
    count.clear();
    sceneVisible = false;
    windows->DoMarqueeScroll();
    EXPECT_EQ(count["sceneLine"], 0) << "the picture window's line moves only while it shows";
}

TEST_F(WindowTimersTest, TheTickerRunsFromTheStartTheOthersFromTheirWindows)
{
    timers.advanceTo(5);
    EXPECT_TRUE(count.empty()) << "dormant until started";
    windows->startTimers();
    timers.advanceTo(25);
    // From 5 to 25 is 20 units of virtual time, and about 200 steps means ten per unit. The range
    // leaves room for one firing at the very edge.
    EXPECT_GE(count["line1"], 199);
    EXPECT_LE(count["line1"], 200);
    EXPECT_EQ(count["chime"], 0);
    EXPECT_EQ(count["pianoKey"], 0);

    windows->theChimeTimer().Start();
    timers.advanceTo(26);
    // One unit at the same rate gives about ten chimes, again with one to spare.
    EXPECT_GE(count["chime"], 9);
    windows->stopTimers();
    // Reading count["chime"] above created entries even where the value was 0, so the map must be
    // cleared before empty() can prove that nothing fired.
    count.clear();
    timers.advanceTo(40);
    EXPECT_TRUE(count.empty()) << "stopped";
}
