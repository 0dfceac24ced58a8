/*
 * Checks when the engine changes moods by itself, which mood it picks and what it tells its host
 * about the timer. One fixture runs the whole engine in virtual time, so a test can name the
 * second at which a change must come. The other leaves its timers standing still, so a test sets
 * the engine's fields and calls the one-second update or a command directly. In both, a recording
 * host notes the moods started and copies the timer's state when it is notified. Much of the mood
 * data is static, so the setups put it in a known state before a test begins.
 */
#include "engine/instruments/instrument_voices.h"
#include "engine/timing/mood_timer.h"

#include "engine/engine_host.h"
#include "engine/mood_sound.h"
#include "engine/play_control.h"
#include "engine/timing/carbon_timer.h"
#include "engine/timing/timer_service.h"
#include "engine_rig.h"
#include "model/mood_column.h"
#include "model/mood_lists.h"
#include "services/clock.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

using EngineTest::Rig;

namespace {

// Records what the mood timer shows: the moods it started and the displays.
class TimerHost : public EngineHost {
public:
    // One started mood, with the virtual time in seconds at which the host heard of it.
    struct Change {
        double at;
        int mood;
    };

    // Without a timer service the time is recorded as 0; the tests that leave `timers` null look
    // only at the mood number.
    void MoodStarted(int mood) override { changes.push_back({ timers ? timers->now() : 0, mood }); }
    void nextMoodChanged() override
    {
        ++nextLineRefreshes;
        // The count is copied during the call, not read later by the test, so it shows whether the
        // engine had already restored the count when it asked for the refresh.
        countShown = engine->moodTimer.MoodTimeCount;
    }
    void moodTimeCounted() override { ++barRefreshes; }
    // Copies the state as it stands at this call. A change that the engine makes without notifying
    // the host leaves the old values here, which is how a missing notification shows up.
    void moodTimerChanged() override
    {
        timerShownOn = engine->moodTimer.MoodTimerOn;
        shuffleShown = engine->moodTimer.ShuffleChecked;
        barTotal = engine->moodTimer.MoodTimerTotal;
    }
    void playStateChanged(bool playing) override { playingShown = playing ? 1 : 0; }

    // The engine whose state the displays show.
    const MoodEngine* engine = nullptr;
    VirtualTimerService* timers = nullptr;
    std::vector<Change> changes;
    int nextLineRefreshes = 0;
    int countShown = -1; // the mood timer's count at the last next-line refresh
    int barRefreshes = 0;
    int barTotal = -1;
    // Starts as true so that a test expecting false can pass only after a notification has
    // arrived.
    bool timerShownOn = true;
    bool shuffleShown = false;
    // -1 until the first notification, then 0 for paused or 1 for playing.
    int playingShown = -1;
};

// The schedule's next row as its owner gives it to the engine.
class FixedSchedule : public ScheduleView {
public:
    std::optional<ScheduledStart> nextScheduledStart() const override { return next; }
    // Left empty, it means that no row is due.
    std::optional<ScheduledStart> next;
};

// The mood timer's logic with a note player but no sound: its moods start
// on a note player without a synthesizer, on timers that never run.
class MoodTimerLogic : public ::testing::Test {
protected:
    // The engine under test, fresh for each test.
    MoodEngine mood;

    // The host's engine pointer is set before the host is registered, because its callbacks read
    // the engine through it.
    void SetUp() override
    {
        EngineTest::resetState(reported);
        mood.setNotePlayer(&player);
        CarbonTimer::setTimerService(&timers);
        CarbonTimer::allTimerEvents = std::make_unique<theTimerEvents>();
        host.engine = &mood;
        MoodSound::setHost(&host);
        mood.moodTimer.ShuffleChecked = false;
        Mood::currentMoodRow = 0;
    }
    // `mood` is declared first and so is destroyed last, after the player, the timers and the
    // host. The pointers to them are therefore cleared here, while they still exist. The timers
    // are released before the service they were given is taken away.
    void TearDown() override
    {
        MoodSound::setHost(nullptr);
        CarbonTimer::releaseTimers();
        CarbonTimer::setTimerService(nullptr);
        mood.setNotePlayer(nullptr);
        // Removes the fixed time that a test may have set, since the clock source is shared by all
        // tests.
        Clock::setSource({});
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QStringLiteral("; ")).toStdString();
    }

    // Theme 1 of the built-in themes, rebuilt as exactly these moods.
    static void setTheme1(const std::vector<int>& moods)
    {
        // Column 0 holds the number of moods and the moods follow from column 1: { 4, 9, 2 } is
        // stored as 3, 4, 9, 2.
        Mood::ThemeRef(1, 0) = static_cast<int>(moods.size());
        for (size_t k = 0; k < moods.size(); ++k)
            Mood::ThemeRef(1, static_cast<int>(k) + 1) = moods[k];
        Mood::ThemeNum = 1;
    }
    // Marked moods are stored one higher than their index, so mood 4 is kept as 5. The list and
    // its separate count must be set together.
    static void mark(const std::vector<int>& moods)
    {
        Mood::UserMoodNums.clear();
        for (int m : moods)
            Mood::UserMoodNums.push_back(m + 1);
        Mood::NumUserMoods = static_cast<int>(moods.size());
    }
    // Makes a mood current without starting it, so the host records no change. The row is looked
    // up in the shown theme, so a test that rebuilds the theme has to do that first.
    static void playing(int mood)
    {
        Mood::Num = mood;
        Mood::currentMoodRow = Mood::MoodToRow(mood, Mood::ThemeNum);
    }

    QStringList reported;
    QTNotePlayer player;
    VirtualTimerService timers;
    TimerHost host;
};

// Virtual time with the whole engine. Each step renders a short block so the
// synthesizer's command queue is drained; sound is not what these check.
class MoodTimerRun : public ::testing::Test {
protected:
    // Gives the tests their common numbers: the timer is on in list order, each mood has a play
    // time of 30 s, and changes happen without a fade unless a test turns it on.
    void SetUp() override
    {
        host.timers = &rig.timers;
        host.engine = &rig.moodEngine;
        MoodSound::setHost(&host);
        rig.moodEngine.moodTimer.MoodTimerOn = true;
        rig.moodEngine.moodTimer.MoodChangeMode = 1;
        rig.moodEngine.play.fadeDnMoodOK = false;
        for (int m = 0; m < Mood::NumMoods; ++m)
            Mood::Set(m, PlayTime) = 30;
        Mood::currentMoodRow = 0;
    }
    void TearDown() override
    {
        EXPECT_TRUE(rig.reported.isEmpty()) << rig.reported.join(QStringLiteral("; ")).toStdString();
    }

    // Starts mood m as the program's start does; that start is not a change.
    void play(int m)
    {
        rig.play(m);
        host.changes.clear();
    }
    // Moves virtual time to t in steps of at most one second, the last one shortened to end
    // exactly on t. The 64 frames rendered per step do not correspond to the time passed. Nothing
    // happens if t is not ahead of now.
    void runTo(double t)
    {
        float block[2 * 64];
        for (double now = rig.timers.now(); now < t;) {
            now = std::min(t, now + 1.0);
            rig.timers.advanceTo(now);
            rig.engine().render(block, 64);
        }
    }
    // Runs in 0.2 s steps until the playing mood is `mood`, at most `limit` seconds on.
    bool runUntilPlaying(int mood, double limit)
    {
        const double end = rig.timers.now() + limit;
        while (Mood::Num != mood && rig.timers.now() < end)
            runTo(rig.timers.now() + 0.2);
        return Mood::Num == mood;
    }

    TimerHost host; // outlives the engine, which calls it while it stops
    Rig rig;
};

} // namespace

TEST_F(MoodTimerRun, AMoodChangesOnTheTickThatBringsTheCountPastItsPlayTime)
{
    // The count reaches 30 at 30 s, which equals the play time but does not exceed it. The tick at
    // 31 s takes it past 30 and changes the mood.
    play(0);
    runTo(30.5);
    EXPECT_EQ(Mood::Num, 0);
    EXPECT_EQ(rig.moodEngine.moodTimer.MoodTimeCount, 30);
    runTo(31);
    // Stops the test here if no change was recorded, because the next line reads the first
    // element.
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_DOUBLE_EQ(host.changes[0].at, 31);
    EXPECT_EQ(Mood::Num, 1);
    EXPECT_EQ(rig.moodEngine.moodTimer.MoodTimeCount, 0) << "the new mood's count starts again";

    // Paused seconds are not counted: 20 s of pause delay the next change by 20 s.
    runTo(40.5);
    // At 40.5 s mood 1 has counted the nine ticks from 32 to 40. The count must still be 9 after
    // 20 s of pause.
    rig.moodEngine.play.PlayIt = false;
    rig.moodEngine.UpdatePlayIt();
    rig.moodEngine.PauseResumePlay();
    runTo(60.5);
    EXPECT_EQ(rig.moodEngine.moodTimer.MoodTimeCount, 9);
    rig.moodEngine.play.PlayIt = true;
    rig.moodEngine.PauseResumePlay();
    runTo(90);
    ASSERT_EQ(host.changes.size(), 2u);
    // The second mood starts at 31 s and needs 31 counted ticks; with the 20 s of pause the change
    // falls at 82 s.
    EXPECT_DOUBLE_EQ(host.changes[1].at, 31 + 31 + 20);
    EXPECT_EQ(host.changes[1].mood, 2);
}

TEST_F(MoodTimerRun, ATimedChangeFadesDownOverItsTimeWhileNextMoodChangesAtOnce)
{
    rig.moodEngine.play.fadeDnMoodOK = true;
    rig.moodEngine.play.fadeDnMoodVolTime = 5;
    play(0);
    // Just after the tick that would have changed the mood: the fade has begun but mood 0 is still
    // current.
    runTo(31.1);
    EXPECT_EQ(Mood::Num, 0);
    EXPECT_TRUE(rig.moodEngine.play.fadeDnMood);

    // One volume step per 0.2 s tick: 25 ticks from 50 down to 0, the last of
    // which changes the mood.
    std::vector<int> levels;
    // The level is read before each step. The limit of 40 s ends the loop if the fade does not
    // lead to a change.
    while (Mood::Num == 0 && rig.timers.now() < 40) {
        levels.push_back(rig.player().GetMasterVolume());
        runTo(rig.timers.now() + 0.2);
    }
    ASSERT_EQ(Mood::Num, 1);
    std::vector<int> falling;
    for (int level : levels) {
        // Samples taken before the first fade step still read 50 and are left out.
        if (level < 50)
            falling.push_back(level);
    }
    // About 2 a tick; the truncation of the summed 0.2 s steps makes some a step lower.
    ASSERT_EQ(falling.size(), 24u);
    for (size_t k = 0; k < falling.size(); ++k) {
        // The expected levels run from 48 at k = 0 down to 2 at k = 23. The 25th step changes the
        // mood and brings the volume back to 50 within the same run, so a 0 is not sampled.
        EXPECT_NEAR(falling[k], 48 - 2 * static_cast<int>(k), 1) << k;
        if (k > 0) {
            EXPECT_LT(falling[k], falling[k - 1]) << k;
        }
    }
    ASSERT_EQ(host.changes.size(), 1u);
    // The fade starts at 31 s and lasts 5 s; the tolerance is slightly more than one 0.2 s step.
    EXPECT_NEAR(host.changes[0].at, 36, 0.25);
    EXPECT_EQ(rig.player().GetMasterVolume(), 50) << "the new mood plays at the overall volume";
    EXPECT_FALSE(rig.moodEngine.play.fadeDnMood);
    EXPECT_TRUE(rig.moodEngine.moodTimer.MoodTimerOn);

    // The Controls menu's Next Mood: at once, no fade.
    runTo(rig.timers.now() + 3);
    // One step forward in list order. The fade-down is still enabled here, so the immediate change
    // comes from the kind of command and not from the setting.
    rig.moodEngine.selectMood(1, 1);
    EXPECT_EQ(Mood::Num, 2);
    EXPECT_FALSE(rig.moodEngine.play.fadeDnMood);
    EXPECT_EQ(rig.player().GetMasterVolume(), 50);
}

TEST_F(MoodTimerRun, AScheduleRowSuspendsTheMoodTimerAndGivesItBackAfterItsMinimumPlayTime)
{
    rig.moodEngine.moodTimer.scheduleMinPlayTime = 20;
    play(0);
    runTo(10.5);
    // The second argument marks the change as coming from a schedule row, which makes the engine
    // set the running mood timer aside together with its mood and count.
    rig.moodEngine.fadeChangeMood(7, true);
    EXPECT_EQ(Mood::Num, 7);
    EXPECT_FALSE(rig.moodEngine.moodTimer.MoodTimerOn);
    EXPECT_TRUE(rig.moodEngine.moodTimer.MoodTimerSaved);
    EXPECT_EQ(rig.moodEngine.moodTimer.savedMoodNum, 0);
    EXPECT_EQ(rig.moodEngine.moodTimer.savedMoodTimeCount, 10);
    EXPECT_TRUE(rig.moodEngine.moodTimer.scheduleCounting);
    EXPECT_EQ(rig.moodEngine.moodTimer.MoodTimeCount, 0)
        << "the row's minimum play time counts from its start";

    // The row starts at 10.5 s, so its ticks from 11 to 30 make a count of 20, equal to the
    // minimum. The tick at 31 s exceeds it and ends the row.
    runTo(30.5);
    EXPECT_EQ(Mood::Num, 7);
    runTo(31);
    EXPECT_EQ(Mood::Num, 0) << "the mood that played before the row comes back";
    EXPECT_TRUE(rig.moodEngine.moodTimer.MoodTimerOn);
    EXPECT_FALSE(rig.moodEngine.moodTimer.MoodTimerSaved);
    EXPECT_FALSE(rig.moodEngine.moodTimer.scheduleCounting);
    EXPECT_EQ(rig.moodEngine.moodTimer.MoodTimeCount, 0)
        << "without a fade-down the timer restarts with the mood";
    // Mood 0 restarted with count 0 at 31 s and needs 31 ticks again, which makes 62 s.
    runTo(62);
    EXPECT_EQ(Mood::Num, 1) << "and the mood timer runs again";
}

TEST_F(MoodTimerRun, WithTheFadeDownTheReturningMoodContinuesItsSavedCount)
{
    rig.moodEngine.play.fadeDnMoodOK = true;
    rig.moodEngine.moodTimer.scheduleMinPlayTime = 20;
    play(0);
    runTo(12.5);
    rig.moodEngine.fadeChangeMood(7, true);
    EXPECT_EQ(Mood::Num, 0) << "a schedule row fades down first";
    // The row's own count may begin only when its mood starts, so the time spent fading down is
    // not taken from its minimum play time.
    ASSERT_TRUE(runUntilPlaying(7, 6));
    EXPECT_TRUE(rig.moodEngine.moodTimer.scheduleCounting);
    EXPECT_EQ(rig.moodEngine.moodTimer.MoodTimeCount, 0);
    // The limit of 30 s covers the 20 s minimum, the tick that exceeds it and the fade back.
    ASSERT_TRUE(runUntilPlaying(0, 30));
    EXPECT_TRUE(rig.moodEngine.moodTimer.MoodTimerOn);
    // Read from the host's copy, which proves that the next-mood line was refreshed after the
    // saved 12 had been put back. A refresh made too early would have shown another count.
    EXPECT_EQ(host.countShown, 12) << "the count given back after the mood was made current";
}

// A fade that takes the sound over from what is heard (the sleep fade) stops
// a mood fade where it stands: it is given the level heard as an overall
// volume, and the change a fade-down was for is given up without losing the
// timers. The mood timer's change comes again at its next count; a schedule
// row gives back the mood timer it suspended.
TEST_F(MoodTimerRun, AMoodFadeStoppedWhereItStandsGivesUpItsChangeButNotTheTimers)
{
    MoodEngine& engine = rig.moodEngine;
    engine.play.fadeDnMoodOK = true;
    engine.play.fadeDnMoodVolTime = 5;
    play(0);
    EXPECT_FALSE(engine.StopMoodFade()) << "no mood fade runs";

    // The mood timer's change fades down from 31 s; 1 s of its 5 s in
    // decibels is about 10 dB down from 50.
    runTo(32.1);
    ASSERT_TRUE(engine.play.fadeDnMood);
    const std::optional<int> heard = engine.StopMoodFade();
    ASSERT_TRUE(heard);
    // A drop of 10 dB is an amplitude factor of about 0.32, which makes about 16 out of 50. The
    // range leaves room for the exact number of fade steps taken.
    EXPECT_GT(*heard, 10);
    EXPECT_LT(*heard, 20);
    EXPECT_FALSE(engine.play.fadeDnMood);
    // The next one-second tick is at 33 s. Until then the stopped fade must not start again by
    // itself.
    runTo(32.9);
    EXPECT_EQ(Mood::Num, 0);
    EXPECT_FALSE(engine.play.fadeDnMood);
    runTo(33.1);
    EXPECT_TRUE(engine.play.fadeDnMood) << "the change comes again at the next count";
    ASSERT_TRUE(runUntilPlaying(1, 6));

    // A schedule row's fade-down, stopped: the row's mood never starts and
    // the mood timer runs on as before the row.
    engine.moodTimer.scheduleMinPlayTime = 20;
    runTo(rig.timers.now() + 10);
    // Taken from the engine instead of being worked out, because the moment when mood 1 started
    // depends on the fade's ticks.
    const int count = engine.moodTimer.MoodTimeCount;
    engine.fadeChangeMood(7, true);
    ASSERT_TRUE(engine.moodTimer.MoodTimerSaved);
    // Long enough for about three fade steps. A one-second tick in this time would not alter the
    // count, since seconds spent fading are not counted.
    runTo(rig.timers.now() + 0.6);
    ASSERT_TRUE(engine.StopMoodFade());
    EXPECT_EQ(Mood::Num, 1);
    EXPECT_TRUE(engine.moodTimer.MoodTimerOn);
    EXPECT_FALSE(engine.moodTimer.MoodTimerSaved);
    EXPECT_FALSE(engine.moodTimer.TODeventOn);
    EXPECT_EQ(engine.moodTimer.MoodTimeCount, count);
}

TEST_F(MoodTimerRun, WithTheMoodTimerOffARowsMoodPlaysOn)
{
    rig.moodEngine.moodTimer.MoodTimerOn = false;
    rig.moodEngine.moodTimer.scheduleMinPlayTime = 20;
    play(0);
    runTo(5);
    rig.moodEngine.fadeChangeMood(7, true);
    EXPECT_EQ(Mood::Num, 7);
    EXPECT_FALSE(rig.moodEngine.moodTimer.scheduleCounting);
    // Far beyond both the row's minimum of 20 s and the play time of 30 s, so either count would
    // have caused a change by now.
    runTo(120);
    EXPECT_EQ(Mood::Num, 7);
    // The single change is the start of the row's own mood.
    EXPECT_EQ(host.changes.size(), 1u);
}

TEST_F(MoodTimerLogic, OnlyPlayingUnfadedSecondsCount)
{
    // Each case gives the state before one tick and how much that tick must add to the count.
    const struct {
        bool play, fadeUp, fadeDown, timerOn, rowCounting;
        int expected;
    } cases[] = {
        { true, false, false, true, false, 1 },
        { false, false, false, true, false, 0 },
        { true, true, false, true, false, 0 },
        { true, false, true, true, false, 0 },
        { true, false, false, false, true, 1 },
        { true, false, false, true, true, 2 }, // switched on during a row: both counts run
        { true, false, false, false, false, 0 },
    };
    // Both limits lie well above the counts used here, so no tick in this test can trigger a
    // change.
    Mood::Set(0, PlayTime) = 300;
    mood.moodTimer.scheduleMinPlayTime = 300;
    for (const auto& c : cases) {
        mood.play.PlayIt = c.play;
        mood.play.fadeUpMood = c.fadeUp;
        mood.play.fadeDnMood = c.fadeDown;
        mood.moodTimer.MoodTimerOn = c.timerOn;
        mood.moodTimer.scheduleCounting = c.rowCounting;
        mood.moodTimer.MoodTimeCount = 100;
        // Stands in for one tick of the one-second timer, which does not fire in this fixture.
        mood.DoOneSecUpdate();
        EXPECT_EQ(mood.moodTimer.MoodTimeCount, 100 + c.expected)
            << c.play << c.fadeUp << c.fadeDown << c.timerOn << c.rowCounting;
    }
    EXPECT_TRUE(host.changes.empty());
}

TEST_F(MoodTimerLogic, PlayOrdersWithinTheShownTheme)
{
    // Mode 0 is random, 1 list order and 2 marked moods; -1 asks for the engine's current mode. An
    // expected -1 means that there is no next mood. In "marked, previous" the search goes back
    // from 2, passes the unmarked 9 and stops at 4.
    const struct {
        const char* what;
        std::vector<int> theme, marked;
        int playing, step, mode, expected;
    } cases[] = {
        { "list, next", { 4, 9, 2 }, {}, 9, 1, 1, 2 },
        { "list, wraps forward", { 4, 9, 2 }, {}, 2, 1, 1, 4 },
        { "list, wraps back", { 4, 9, 2 }, {}, 4, -1, 1, 2 },
        { "list, not in the theme, next", { 4, 9, 2 }, {}, 30, 1, 1, 4 },
        { "list, not in the theme, previous", { 4, 9, 2 }, {}, 30, -1, 1, 2 },
        { "one mood, list", { 9 }, {}, 9, 1, 1, 9 },
        { "one mood, marked", { 9 }, {}, 9, 1, 2, 9 },
        { "one mood, random", { 9 }, {}, 9, 1, 0, 9 },
        { "marked, next", { 4, 9, 2, 7 }, { 4, 7 }, 9, 1, 2, 7 },
        { "marked, wraps", { 4, 9, 2, 7 }, { 4, 7 }, 7, 1, 2, 4 },
        { "marked, previous", { 4, 9, 2, 7 }, { 4, 7 }, 2, -1, 2, 4 },
        { "marked, none in the theme: list order", { 4, 9, 2 }, { 30 }, 9, 1, 2, 2 },
        { "marked, only the playing mood", { 4, 9, 2 }, { 9 }, 9, 1, 2, 9 },
        { "marked, not in the theme: first marked from the top", { 4, 9, 2, 7 }, { 2, 7 }, 30, 1, 2, 2 },
        { "current mode", { 4, 9, 2 }, {}, 4, 1, -1, 9 },
        { "unknown mode", { 4, 9, 2 }, {}, 4, 1, 3, -1 },
        { "empty theme, list", {}, {}, 4, 1, 1, -1 },
        { "empty theme, marked", {}, { 4 }, 4, 1, 2, -1 },
        { "empty theme, random", {}, {}, 4, 1, 0, -1 },
    };
    // The order of these calls matters: `playing` finds the row in the theme that `setTheme1` has
    // just built.
    for (const auto& c : cases) {
        setTheme1(c.theme);
        mark(c.marked);
        playing(c.playing);
        EXPECT_EQ(mood.getNextMoodNum(c.step, c.mode), c.expected) << c.what;
    }
}

TEST_F(MoodTimerLogic, RandomOrderDrawsAnyMoodOfTheThemeThePlayingOneIncluded)
{
    setTheme1({ 4, 9, 2 });
    playing(9);
    std::vector<int> seen(Mood::NumMoods);
    // `at` throws for an index out of range, including a -1 turned into a huge unsigned number, so
    // an invalid draw cannot go unnoticed.
    for (int draw = 0; draw < 300; ++draw)
        ++seen.at(static_cast<size_t>(MoodSound::SelectRandomMood()));
    for (int m : { 4, 9, 2 })
        EXPECT_GT(seen.at(static_cast<size_t>(m)), 60) << m;
    // The three counts add up to all the draws, so nothing outside the theme was drawn.
    EXPECT_EQ(seen[4] + seen[9] + seen[2], 300);
}

TEST_F(MoodTimerLogic, InAnEmptyThemeNextMoodSwitchesTheMoodTimerOff)
{
    // The state is set up again for each mode because the previous pass switched the timer off.
    // The marked mood 3 is not in the empty theme and so gives no way on.
    for (int mode : { 0, 1, 2 }) {
        setTheme1({});
        mark({ 3 });
        playing(3);
        mood.moodTimer.MoodTimerOn = true;
        mood.moodTimer.MoodTimeCount = 12;
        mood.selectMood(1, mode);
        EXPECT_FALSE(mood.moodTimer.MoodTimerOn) << mode;
        EXPECT_EQ(mood.moodTimer.MoodTimeCount, 0);
        EXPECT_EQ(Mood::Num, 3);
        EXPECT_FALSE(host.timerShownOn);
    }
    EXPECT_TRUE(host.changes.empty());
}

TEST_F(MoodTimerLogic, SwitchingTheTimerOnInMarkedOrderMovesToAMarkedMoodAtOnce)
{
    mark({ 5 });
    playing(2);
    mood.moodTimer.MoodChangeMode = 2;
    mood.moodTimer.MoodTimerOn = true;
    // Applies the timer settings as a user would. The playing mood 2 is not marked, so the timer
    // moves on to 5 without waiting for a play time to run out.
    mood.SetMoodTimer();
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].mood, 5);
    EXPECT_FALSE(mood.play.fadeDnMood) << "no fade for a change the user asked for";
    EXPECT_GE(host.nextLineRefreshes, 1);

    mood.SetMoodTimer(); // now playing a marked mood
    EXPECT_EQ(host.changes.size(), 1u);
}

TEST_F(MoodTimerLogic, AUserChangeDuringAScheduleRowGivesTheMoodTimerBack)
{
    mood.play.fadeDnMoodOK = false;
    mood.moodTimer.MoodTimerOn = true;
    mood.moodTimer.MoodTimeCount = 40;
    playing(0);
    mood.fadeChangeMood(7, true);
    ASSERT_TRUE(mood.moodTimer.MoodTimerSaved);
    EXPECT_TRUE(mood.moodTimer.scheduleCounting);

    mood.selectMood(1, 1);
    // The step is taken from the row's mood 7 and not from mood 0, which was playing before the
    // row.
    EXPECT_EQ(Mood::Num, 8);
    EXPECT_TRUE(mood.moodTimer.MoodTimerOn);
    EXPECT_FALSE(mood.moodTimer.MoodTimerSaved);
    EXPECT_FALSE(mood.moodTimer.scheduleCounting);
    EXPECT_FALSE(mood.moodTimer.TODeventOn);
}

TEST_F(MoodTimerLogic, SettingTheTimerOffDuringARowForgetsItAndTheRowsMoodStartsAgain)
{
    mood.play.fadeDnMoodOK = false;
    mood.moodTimer.MoodTimerOn = true;
    mood.moodTimer.scheduleMinPlayTime = 2;
    playing(0);
    mood.fadeChangeMood(7, true);
    // The row has already suspended the timer, so `MoodTimerOn` is false when the settings are
    // applied below.
    mood.moodTimer.MoodTimeCount = 0;
    mood.SetMoodTimer(); // the sheet closed with the timer off
    EXPECT_FALSE(mood.moodTimer.MoodTimerSaved);
    // The minimum is 2, so ticks one and two only count and the third one ends the row. As the
    // suspended timer was forgotten, mood 7 starts again instead of mood 0.
    for (int tick = 0; tick < 3; ++tick)
        mood.DoOneSecUpdate();
    ASSERT_EQ(host.changes.size(), 2u);
    EXPECT_EQ(host.changes[1].mood, 7);
    EXPECT_FALSE(mood.moodTimer.MoodTimerOn);
    EXPECT_FALSE(mood.moodTimer.scheduleCounting);
}

TEST_F(MoodTimerLogic, AScheduleRowWhilePausedChangesAtOnceInsteadOfWaitingForAFade)
{
    mood.play.PlayIt = false;
    mood.moodTimer.MoodTimerOn = true;
    playing(0);
    mood.fadeChangeMood(7, true);
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].mood, 7);
    EXPECT_FALSE(mood.play.fadeDnMood);
    EXPECT_TRUE(mood.moodTimer.scheduleCounting) << "its minimum play time counts once play resumes";

    // The fade begins but cannot advance, because this fixture's timers stand still; the number of
    // changes therefore stays at 1.
    mood.play.PlayIt = true;
    mood.fadeChangeMood(3, true);
    EXPECT_TRUE(mood.play.fadeDnMood) << "while playing it fades down first";
    EXPECT_EQ(host.changes.size(), 1u);
}

TEST_F(MoodTimerLogic, AMoodDeletedWhileARowPlayedFallsBackToThePlayingMood)
{
    mood.play.fadeDnMoodOK = false;
    mood.moodTimer.MoodTimerSaved = true;
    // Lies beyond the last mood, as a saved number can after moods have been removed.
    mood.moodTimer.savedMoodNum = Mood::NumMoods + 3;
    playing(6);
    mood.fadeChangeMood(-1, false);
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].mood, 6);
    // `NumMoods` is one past the last valid index, so it is refused like the -1 above and mood 6
    // starts again.
    mood.fadeChangeMood(Mood::NumMoods, true);
    EXPECT_EQ(host.changes.back().mood, 6);
}

TEST_F(MoodTimerLogic, TheNextMoodLine)
{
    // With the time fixed at 10:00 and a play time of 300 s, the change is due at 10:05. A count
    // of 120 leaves 180 s, which makes 10:03.
    const QDateTime ten(QDate(2024, 5, 1), QTime(10, 0, 0));
    Clock::setSource([ten] { return ten; });
    Mood::Set(0, PlayTime) = 300;
    const QString afterFirst = Mood::Name.at(1);
    const QString scheduled = Mood::Name.at(5);
    // When both the timer and the schedule have a next change, the earlier one is shown: a row at
    // 10:03 comes before the timer's 10:05, a row at 10:07 does not.
    const struct {
        const char* what;
        bool timerOn;
        int mode, count;
        bool schedule;
        QTime scheduleAt;
        QString expected;
    } cases[] = {
        { "all off", false, 1, 0, false, {}, QStringLiteral("(Mood Timers Off)") },
        { "timer, list order", true, 1, 0, false, {}, QStringLiteral("At 10:05 AM: ") + afterFirst },
        { "timer, counted", true, 1, 120, false, {}, QStringLiteral("At 10:03 AM: ") + afterFirst },
        { "timer, random", true, 0, 0, false, {}, QStringLiteral("At 10:05 AM: a Shuffled Mood...") },
        { "schedule first", true, 1, 0, true, QTime(10, 3), QStringLiteral("At 10:03 AM: ") + scheduled },
        { "timer first", true, 1, 0, true, QTime(10, 7), QStringLiteral("At 10:05 AM: ") + afterFirst },
        { "schedule, timer off", false, 1, 0, true, QTime(23, 30),
            QStringLiteral("At 11:30 PM: ") + scheduled },
    };
    for (const auto& c : cases) {
        playing(0);
        mood.moodTimer.MoodTimerOn = c.timerOn;
        mood.moodTimer.MoodChangeMode = c.mode;
        mood.moodTimer.MoodTimeCount = c.count;
        FixedSchedule schedule;
        if (c.schedule)
            schedule.next = ScheduledStart { QDateTime(ten.date(), c.scheduleAt), 5 };
        mood.setSchedule(&schedule);
        EXPECT_EQ(mood.getNextMoodUp(), c.expected) << c.what;
        // The engine holds a pointer to a schedule that lives only for this pass of the loop, so
        // it is cleared before the schedule goes out of scope.
        mood.setSchedule(nullptr);
    }
}

TEST_F(MoodTimerLogic, TheDisplaysOfTheMoodTimerAndThePlayState)
{
    Mood::Set(0, PlayTime) = 240;
    playing(0);
    mood.moodTimer.MoodTimerOn = true;
    mood.moodTimer.MoodChangeMode = 0;
    mood.UpdateMoodTimer();
    EXPECT_TRUE(host.timerShownOn);
    // The bar's full length is the play time of the playing mood.
    EXPECT_EQ(host.barTotal, 240);
    EXPECT_TRUE(host.shuffleShown);

    setTheme1({}); // an empty moods list switches the timer off
    // Back in list order, so Shuffle must show unchecked as well.
    mood.moodTimer.MoodChangeMode = 1;
    mood.UpdateMoodTimer();
    EXPECT_FALSE(mood.moodTimer.MoodTimerOn);
    EXPECT_FALSE(host.timerShownOn);
    EXPECT_FALSE(host.shuffleShown);

    for (bool play : { true, false }) {
        mood.play.PlayIt = play;
        mood.UpdatePlayIt();
        EXPECT_EQ(host.playingShown, play ? 1 : 0);
    }
}

TEST_F(MoodTimerLogic, ShuffleStartsTheTimerInRandomOrderOrStopsItInListOrder)
{
    mood.moodTimer.MoodChangeMode = 1;
    // Brings the Shuffle check mark into line with the order set above. `ShuffleMood` acts on that
    // mark, so this call has to come first.
    mood.UpdateMoodTimer();
    mood.ShuffleMood();
    EXPECT_TRUE(mood.moodTimer.MoodTimerOn);
    EXPECT_EQ(mood.moodTimer.MoodChangeMode, 0);
    EXPECT_TRUE(host.shuffleShown);
    mood.ShuffleMood();
    EXPECT_FALSE(mood.moodTimer.MoodTimerOn);
    EXPECT_EQ(mood.moodTimer.MoodChangeMode, 1);

    // Timer off in random order: Shuffle shows checked, so it stays off.
    mood.moodTimer.MoodChangeMode = 0;
    mood.UpdateMoodTimer();
    mood.ShuffleMood();
    EXPECT_FALSE(mood.moodTimer.MoodTimerOn);
    EXPECT_EQ(mood.moodTimer.MoodChangeMode, 1);
    // Shuffle alters the order and the timer but does not start a mood by itself.
    EXPECT_TRUE(host.changes.empty());
}
