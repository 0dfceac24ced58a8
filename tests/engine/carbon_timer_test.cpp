/*
 * Tests the program-wide timers, and the indexed timer sets behind them, on a virtual clock. The
 * fixture hands CarbonTimer a recording event sink and a virtual timer service, so a callback
 * leaves only a count or a slot number, and time moves only when a test calls advanceTo with an
 * absolute time in seconds. Failures arrive by separate routes: reports in reported, notices in
 * told, and exceptions thrown to the caller.
 */
#include "engine/engine_notices.h"
#include "engine/timing/carbon_timer.h"
#include "engine/timing/timer_service.h"
#include "scripted_asker.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace {

// Counts every callback instead of doing its work.
class RecordingEvents : public theTimerEvents {
public:
    std::map<std::string, int> calls;
    std::vector<int> noteSlots;

    void DoOneSecUpdate() override { ++calls["oneSec"]; }
    void DoSoundfileFade() override { ++calls["fade"]; }
    void DoSoundEffects() override { ++calls["effects"]; }
    void DoRestartCheck() override { ++calls["restart"]; }
    void DoRecSignUpdate() override { ++calls["recSign"]; }
    void DoCheckSave() override { ++calls["save"]; }
    void noteTimeOver(int slot) override { noteSlots.push_back(slot); }
    void DoSleepWakeEvents() override { ++calls["wake"]; }
    void DoTimeOfDayEvents() override { ++calls["tod"]; }
};

class CarbonTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        CarbonTimer::setTimerService(&timers);
        auto owned = std::make_unique<RecordingEvents>();
        // Ownership moves to CarbonTimer on the next line, so this plain pointer is good only as
        // long as CarbonTimer keeps the object.
        events = owned.get();
        CarbonTimer::allTimerEvents = std::move(owned);
    }
    void TearDown() override
    {
        CarbonTimer::releaseTimers();
        // The service is a member of this fixture, so CarbonTimer must let go of it before the
        // fixture is destroyed.
        CarbonTimer::setTimerService(nullptr);
        ErrorReporter::resetForTests();
    }

    VirtualTimerService timers;
    RecordingEvents* events = nullptr;
    QStringList reported;
    // Told to the engine's hook, never asked from here.
    ScriptedAsker asker;
    RecordedNotices told { EngineNotices::hook };
    // Returns the notice texts in the order they came, and fails the test if a question was asked
    // or a notice carried an icon. ASSERT macros would not compile here, because they return
    // without a value.
    QStringList boxes() const
    {
        EXPECT_TRUE(asker.questions.empty());
        QStringList messages;
        for (const Notice& notice : told.notices) {
            EXPECT_EQ(notice.icon, Notice::Icon::None);
            messages << notice.message;
        }
        return messages;
    }
};

} // namespace

TEST_F(CarbonTimerTest, NothingFiresBeforeStartAndStartTimersArmsExactlyTheFiveBackgroundTimers)
{
    timers.advanceTo(100);
    EXPECT_TRUE(events->calls.empty());
    EXPECT_TRUE(events->noteSlots.empty());

    CarbonTimer::startTimers();
    // Sixty seconds after the start at 100: periods of 1, 10 and 60 s give 60, 6 and 1 calls. A
    // timer due exactly at 160 is included.
    timers.advanceTo(160);
    const std::map<std::string, int> counts = events->calls;
    // count looks a name up without adding it, whereas operator[] below would insert a zero entry.
    EXPECT_EQ(counts.count("effects") + counts.count("fade") + counts.count("recSign"), 0u);
    EXPECT_TRUE(events->noteSlots.empty());
    EXPECT_EQ(events->calls["restart"], 1);
    EXPECT_EQ(events->calls["save"], 6);
    EXPECT_EQ(events->calls["oneSec"], 60);
    EXPECT_EQ(events->calls["wake"], 60);
    EXPECT_EQ(events->calls["tod"], 60);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(CarbonTimerTest, PeriodsAreTheInstalledOnesUntilAStartWithMillisecondsChangesThem)
{
    using namespace CarbonTimer;
    // Period is in seconds and msPeriod in milliseconds, so 0.2 pairs with 200. The note set keeps
    // its negative period until a Start with milliseconds replaces it.
    const struct {
        eventTimerClass* set;
        double period;
        int ms;
    } cases[] = {
        { theSoundEffectsTimer.get(), 0.2, 200 },
        { theFadeTimer.get(), 0.5, 500 },
        { theOneSecTimer.get(), 1, 1000 },
        { theWakeEventTimer.get(), 1, 1000 },
        { theTODeventTimer.get(), 1, 1000 },
        { theRecSignTimer.get(), 1, 1000 },
        { theDoSaveTimer.get(), 10, 10000 },
        { theRestartTimer.get(), 60, 60000 },
        { theNoteTimer.get(), -1, -1000 },
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.set, nullptr);
        EXPECT_DOUBLE_EQ(c.set->Period, c.period);
        EXPECT_EQ(c.set->msPeriod(), c.ms);
    }
    EXPECT_EQ(theOneSecTimer->lastIndex(), 0);
    EXPECT_EQ(theNoteTimer->lastIndex(), 15);

    // Period belongs to the whole set, so starting slot 3 alone changes it: 250 ms reads back as
    // 0.25.
    theNoteTimer->Start(3, 250);
    EXPECT_DOUBLE_EQ(theNoteTimer->Period, 0.25);
    EXPECT_EQ(theNoteTimer->msPeriod(), 250);
}

TEST_F(CarbonTimerTest, ANoteTimerFiresOncePerStartWithItsSlot)
{
    CarbonTimer::theNoteTimer->Start(5, 0);
    CarbonTimer::theNoteTimer->Start(9, 300);
    // Advancing to the present moment is enough for a delay of 0, while slot 9 is not due until
    // 0.3.
    timers.advanceTo(0);
    EXPECT_EQ(events->noteSlots, std::vector<int>({ 5 }));
    // Ten seconds would hold many periods of 0.3 s, so a single 9 shows that the timer does not
    // repeat.
    timers.advanceTo(10);
    EXPECT_EQ(events->noteSlots, std::vector<int>({ 5, 9 }));
    EXPECT_FALSE(CarbonTimer::theNoteTimer->isArmed(5));

    CarbonTimer::theNoteTimer->Start(5, 100);
    CarbonTimer::theNoteTimer->Stop(5);
    timers.advanceTo(20);
    EXPECT_EQ(events->noteSlots.size(), 2u) << "a stopped slot stays silent";
}

TEST_F(CarbonTimerTest, StartingAnArmedRepeatingTimerAgainPostponesItAFullPeriod)
{
    CarbonTimer::theOneSecTimer->Start();
    timers.advanceTo(0.7);
    // The first start was due at 1.0; this one moves it to 1.7, so nothing has fired at 1.6, one
    // call has come by 1.75, and the next follows at 2.7.
    CarbonTimer::theOneSecTimer->Start();
    timers.advanceTo(1.6);
    EXPECT_EQ(events->calls["oneSec"], 0);
    timers.advanceTo(1.75);
    EXPECT_EQ(events->calls["oneSec"], 1);
    timers.advanceTo(2.75);
    EXPECT_EQ(events->calls["oneSec"], 2);
}

TEST_F(CarbonTimerTest, StartWithoutIndexAndStopWithoutIndexActOnIndexZeroOnly)
{
    // Declared before the set, so that it outlives the callbacks that refer to it.
    std::vector<int> fired;
    eventTimerClass set;
    for (int i = 0; i <= 2; ++i)
        set.Setup([&fired](int index) { fired.push_back(index); }, 1.0, i);

    set.Start();
    timers.advanceTo(1);
    EXPECT_EQ(fired, std::vector<int>({ 0 }));

    set.Start(1, 500);
    set.Start(2, 500);
    // Takes out index 0 alone; indexes 1 and 2 stay armed and come due at 1.5.
    set.Stop();
    fired.clear();
    timers.advanceTo(1.5);
    EXPECT_EQ(fired, std::vector<int>({ 1, 2 }));
    EXPECT_FALSE(set.isArmed(0));
    set.Stop();
    EXPECT_FALSE(set.isArmed(0)) << "stopping a dormant timer leaves it dormant";
}

TEST_F(CarbonTimerTest, RemovingAnIndexThatIsNotInstalledDoesNothingAndABadIndexFails)
{
    int fired = 0;
    {
        eventTimerClass set;
        set.Setup([&fired](int) { ++fired; }, 1.0, 2);
        // lastIndex is the highest index, not the number of timers: index 0 is in range though
        // nothing is installed there, which is why removing it is silent.
        EXPECT_EQ(set.lastIndex(), 2);
        set.Remove(0);
        EXPECT_TRUE(reported.isEmpty());

        set.Start(2, 0);
        set.Remove(2);
        set.Remove(2);
        timers.advanceTo(5);
        EXPECT_EQ(fired, 0) << "a removed timer never fires";
        EXPECT_TRUE(reported.isEmpty());

        // Both indexes are out of range, but Stop throws to its caller while Start reports the
        // failure and returns.
        EXPECT_THROW(set.Stop(3), OutOfBoundsException);
        set.Start(-1, 0);
        EXPECT_EQ(reported, QStringList { QStringLiteral("We went Out-of-Bounds") });
    }
    // Checked after the inner scope, so that a notice raised while the set is destroyed would
    // count too.
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(CarbonTimerTest, StartTimersWithoutTheTimerSetsFailsToTheCaller)
{
    CarbonTimer::releaseTimers();
    EXPECT_THROW(CarbonTimer::startTimers(), NilObjectException);
}

TEST_F(CarbonTimerTest, AReferenceThatWasNeverInstalledShowsTheStatusAndCarriesOn)
{
    // These are the free functions, not members of a set. Their error status goes out as a notice
    // and not as a failure report, and the second call still runs after the first has failed.
    CarbonTimer::Start(1.0, 0);
    CarbonTimer::Remove(0);
    EXPECT_EQ(
        boxes(), QStringList({ QStringLiteral("Start error -50"), QStringLiteral("RemoveTimer error -50") }));
    EXPECT_TRUE(reported.isEmpty());
}
