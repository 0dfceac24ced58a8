/*
 * Checks what each timer callback of theTimerEvents does when it fires: which work it runs, when
 * it holds back, and what a failure or a nested firing leaves behind. The fixture registers
 * counting work on the ticks, and most tests then call the callbacks directly and compare the
 * counts with a table of expected pauses. Two flags outside the fixture, one for a save in
 * progress and one for a sleep fade, decide which callbacks rest. Work stays on a tick as long as
 * its registration object is held. One test drives the callbacks from a virtual timer service
 * instead, and the last plays a mood on a complete rig while a save is marked as running.
 */
#include "engine/timing/carbon_timer.h"

#include "engine/engine_host.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/timing/timer_service.h"
#include "engine_rig.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/globals.h"
#include "services/pending_saves.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts the work each tick runs: the registered work of each tick, as its
// owner would register it. `during` runs inside a piece of work, as a timer
// firing delivered by a wait within that work would.
class TickWork {
public:
    TickWork()
    {
        using CarbonTimer::Tick;
        const std::pair<Tick, const char*> ticks[] = {
            { Tick::RestartCheck, "restart" },
            { Tick::RecordSign, "recordTime" },
            { Tick::Save, "save" },
            { Tick::SleepWake, "sleepWake" },
            { Tick::TimeOfDay, "timeOfDay" },
            { Tick::OneSecond, "oneSec" },
        };
        // The closures keep a pointer to this object, so it must stay where it was built while its
        // registrations are held.
        for (const auto& [tick, name] : ticks)
            registrations.push_back(CarbonTimer::onTick(tick, [this, name = std::string(name)] { work(name); }));
        // A second owner's work on the same tick runs after the first's.
        registrations.push_back(
            CarbonTimer::onTick(Tick::RecordSign, [this] { ++count["recordDisplay"]; }));
    }

    void work(const std::string& name)
    {
        // Counted before anything below can throw, so a piece of work that fails still shows as
        // one run.
        ++count[name];
        if (name == "save" && saveFailure)
            saveFailure();
        if (during) {
            // Taken out of the member before the call, so one setting serves one piece of work. A
            // nested firing that did reach this method would raise the count rather than recurse
            // without end.
            auto nested = std::move(during);
            nested();
        }
    }

    std::map<std::string, int> count;
    std::function<void()> during;
    // Unlike `during`, this stays set and throws on each save until the test clears it.
    std::function<void()> saveFailure;
    // Declared last and so destroyed first: the work comes off the ticks before the counts and
    // hooks it uses are gone.
    std::vector<CarbonTimer::TickRegistration> registrations;
};

class TimerCallbacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) {});
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        Globals::resetModuleState();
        // The effects tick reads the playing mood's row, which the program
        // always has from start-up on.
        Mood::resetModuleState();
        Mood::SetupNotes();
        Mood::InitMoods(37);
        Mood::InitInstNames();
        MoodSound::resetModuleState();
        CarbonTimer::sleepHold = false;
        mood.setNotePlayer(&player);
        CarbonTimer::setTimerService(&timers);
        // The global owns the object; `events` only borrows it.
        CarbonTimer::allTimerEvents = std::make_unique<theTimerEvents>();
        events = CarbonTimer::allTimerEvents.get();
        engineWork = mood.registerTimerWork();
        // The effects tick's work shows in a long fade-down.
        mood.play.PlayIt = false;
        mood.play.fadeDnMood = true;
        mood.play.fadeDnMoodVolTime = 1000;
        mood.play.fadeTime = 1000;
        mood.play.fadeMoodVol = 50;
        // With neither file dirty the save tick runs no work, and the tables below would count 0
        // where they expect 1.
        PendingSaves::SavePrefs = true;
    }
    void TearDown() override
    {
        CarbonTimer::releaseTimers();
        CarbonTimer::setTimerService(nullptr);
        // The player is declared after the engine and so destroyed before it; the engine must let
        // go of it first.
        mood.setNotePlayer(nullptr);
        CarbonTimer::sleepHold = false;
        ErrorReporter::resetForTests();
    }

    struct Callback {
        const char* name; // what its work counts as
        void (theTimerEvents::*run)();
        bool skipsWhileSaving;
        bool skipsDuringSleepFade;
    };
    // The two pauses differ by callback. The save tick works during a save but rests in a sleep
    // fade, while the effects tick does the reverse.
    static constexpr Callback kCallbacks[] = {
        { "oneSec", &theTimerEvents::DoOneSecUpdate, true, true },
        { "effects", &theTimerEvents::DoSoundEffects, true, false },
        { "restart", &theTimerEvents::DoRestartCheck, true, false },
        { "recordTime", &theTimerEvents::DoRecSignUpdate, true, false },
        { "save", &theTimerEvents::DoCheckSave, false, true },
        { "sleepWake", &theTimerEvents::DoSleepWakeEvents, true, false },
        { "timeOfDay", &theTimerEvents::DoTimeOfDayEvents, true, true },
    };

    // How often the callback's work ran; the effects tick's is the fade's steps.
    int worked(const Callback& c)
    {
        // Each effects tick takes 0.2 off the fade time, so one tick leaves 999.8 and (1000 -
        // 999.8) / 0.2 rounds to 1. Rounding is needed because the quotient is not exact in
        // floating point.
        if (std::string(c.name) == "effects")
            return static_cast<int>(std::lround((1000 - mood.play.fadeTime) / 0.2));
        // A name whose work never ran is inserted here with 0, so a callback that rested reads as
        // 0.
        return host.count[c.name];
    }
    void resetCounts()
    {
        host.count.clear();
        mood.play.fadeTime = 1000;
    }

    QStringList reported;
    MoodEngine mood;
    // The engine's own work on the ticks, as the sound engine registers it.
    std::vector<CarbonTimer::TickRegistration> engineWork;
    // Built with the fixture, before SetUp runs, so its work is registered ahead of the engine's.
    TickWork host;
    QTNotePlayer player;
    VirtualTimerService timers;
    theTimerEvents* events = nullptr;
};

} // namespace

TEST_F(TimerCallbacks, EachCallbackHandsItsTickOn)
{
    for (const Callback& c : kCallbacks) {
        resetCounts();
        (events->*c.run)();
        EXPECT_EQ(worked(c), 1) << c.name;
    }
    resetCounts();
    events->DoRecSignUpdate();
    EXPECT_EQ(host.count["recordDisplay"], 1) << "the record display follows its time";
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(TimerCallbacks, WhileAFileIsSavedOnlyTheAutosaveWorks)
{
    PendingSaves::saveInProgress = true;
    for (const Callback& c : kCallbacks) {
        resetCounts();
        (events->*c.run)();
        EXPECT_EQ(worked(c), c.skipsWhileSaving ? 0 : 1) << c.name;
    }
}

TEST_F(TimerCallbacks, DuringASleepFadeTheOneSecondScheduleAndAutosaveTicksRest)
{
    CarbonTimer::sleepHold = true;
    for (const Callback& c : kCallbacks) {
        resetCounts();
        (events->*c.run)();
        EXPECT_EQ(worked(c), c.skipsDuringSleepFade ? 0 : 1) << c.name;
    }
}

TEST_F(TimerCallbacks, ANestedFiringDuringItsOwnWorkDoesNothing)
{
    for (const Callback& c : kCallbacks) {
        if (std::string(c.name) == "effects")
            continue; // its work calls no host
        resetCounts();
        // The nested call enters the same callback while its work is still running. A count of 1
        // shows it was turned away; the 2 after the next call shows the running mark was cleared
        // on a normal return.
        host.during = std::bind_front(c.run, events);
        (events->*c.run)();
        EXPECT_EQ(worked(c), 1) << c.name;
        (events->*c.run)();
        EXPECT_EQ(worked(c), 2) << c.name << ": the next tick works again";
    }
}

TEST_F(TimerCallbacks, AutosaveWorksOnlyWhileOnAndAFileIsDirty)
{
    // A save needs the switch on and at least one dirty file: on with only moods dirty gives 1,
    // off with both dirty gives 0.
    const struct {
        bool autoSave, prefs, moods;
        int saves;
    } cases[] = {
        { true, true, false, 1 },
        { true, false, true, 1 },
        { true, false, false, 0 },
        { false, true, true, 0 },
    };
    for (const auto& c : cases) {
        resetCounts();
        PendingSaves::AutoSaveFiles = c.autoSave;
        PendingSaves::SavePrefs = c.prefs;
        PendingSaves::SaveMoods = c.moods;
        events->DoCheckSave();
        EXPECT_EQ(host.count["save"], c.saves) << c.autoSave << c.prefs << c.moods;
    }
}

TEST_F(TimerCallbacks, AMissingObjectDuringAutosaveRestartsTheDelayAndOtherFailuresAreReported)
{
    PendingSaves::SaveDelayCount = 40;
    host.saveFailure = [] { throw NilObjectException(); };
    events->DoCheckSave();
    EXPECT_EQ(PendingSaves::SaveDelayCount, 0);
    EXPECT_TRUE(reported.isEmpty());

    host.saveFailure = [] { throw OutOfBoundsException(); };
    // This call reaching the work also shows that the missing object before it did not leave the
    // tick marked as running.
    events->DoCheckSave();
    EXPECT_EQ(reported.size(), 1);
    host.saveFailure = nullptr;
    resetCounts();
    events->DoCheckSave();
    EXPECT_EQ(host.count["save"], 0) << "after a reported failure the tick stays marked as running";
}

TEST_F(TimerCallbacks, AFailedTickIsReportedAndItsCallbackStaysMarkedAsRunning)
{
    host.during = [] { throw std::runtime_error("broken restart"); };
    events->DoRestartCheck();
    EXPECT_EQ(reported.size(), 1);
    // The throwing hook was used up by the first call, so a second run would have counted 2
    // without failing.
    events->DoRestartCheck();
    EXPECT_EQ(host.count["restart"], 1);
}

TEST_F(TimerCallbacks, TheTimersDriveTheirCallbacks)
{
    CarbonTimer::startTimers();
    timers.advanceTo(20);
    EXPECT_EQ(host.count["oneSec"], 20);
    EXPECT_EQ(host.count["timeOfDay"], 20);
    EXPECT_EQ(host.count["sleepWake"], 20);
    // Twice in 20 seconds: the save tick comes every ten.
    EXPECT_EQ(host.count["save"], 2);
    EXPECT_EQ(host.count["restart"], 0) << "once a minute";
}

TEST_F(TimerCallbacks, TheMoodTimersCountComesFirstOnTheOneSecondTickWhoeverRegisteredFirst)
{
    std::vector<std::string> order;
    auto other = CarbonTimer::onTick(CarbonTimer::Tick::OneSecond, [&] { order.push_back("other"); });
    // Registered second and on another tick, yet expected first: one call of the callback runs the
    // MoodTimer work and then the OneSecond work.
    auto count = CarbonTimer::onTick(CarbonTimer::Tick::MoodTimer, [&] { order.push_back("count"); });
    events->DoOneSecUpdate();
    EXPECT_EQ(order, (std::vector<std::string> { "count", "other" }));
    EXPECT_EQ(host.count["oneSec"], 1);
}

TEST_F(TimerCallbacks, ANoteSlotsFiringReachesTheRegisteredWorkWithItsSlotWhileRegistered)
{
    engineWork.clear(); // the engine's own note work off
    std::vector<int> slots;
    {
        auto work = CarbonTimer::onNoteSlot([&](int slot) { slots.push_back(slot); });
        events->noteTimeOver(3);
        events->noteTimeOver(15);
    }
    // The handle went out of scope with the block above, so slot 4 reaches nobody and the list
    // stays 3, 15.
    events->noteTimeOver(4);
    EXPECT_EQ(slots, (std::vector<int> { 3, 15 }));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(TimerCallbacks, TheEnginesWorkStopsWithItsRegistrations)
{
    events->DoSoundEffects();
    EXPECT_DOUBLE_EQ(mood.play.fadeTime, 1000 - 0.2) << "registered: the fade moves";
    engineWork.clear();
    events->DoSoundEffects();
    EXPECT_DOUBLE_EQ(mood.play.fadeTime, 1000 - 0.2) << "taken off: nothing moves";
}

TEST(TimerCallbacksPlaying, NotesGoOnPlayingWhileAFileIsSaved)
{
    EngineTest::Rig rig;
    rig.capture();
    rig.play(0);
    PendingSaves::saveInProgress = true;
    // A fade-up with no time left is one the next effects tick would finish, so finding both
    // values unchanged shows that no such tick worked while the notes went on.
    rig.moodEngine.play.fadeUpMood = true; // the effects tick would end it
    rig.moodEngine.play.fadeTime = 0;
    rig.render(10);
    const auto notes = std::count_if(rig.events().begin(), rig.events().end(),
        [](const MidiCapture::ChannelEvent& e) { return e.status == MidiCapture::NoteOn; });
    EXPECT_GT(notes, 5);
    EXPECT_TRUE(rig.moodEngine.play.fadeUpMood) << "the effects tick rests";
    EXPECT_DOUBLE_EQ(rig.moodEngine.play.fadeTime, 0);
    EXPECT_TRUE(rig.reported.isEmpty());
}
