/*
 * Drives the engine's periodic sound effects one tick at a time by calling DoSoundEffects
 * directly, then reads the resulting volumes, pans and phases back from the player and the engine.
 * UpdatePhase is also tested alone, since the movements rest on phases kept between -pi and pi.
 */
#include "engine/sound_effects.h"

#include "engine/mood_sound.h"
#include "engine_rig.h"
#include "model/mood_column.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979; // the program's pi
// One tick's phase step at a period of 10: 1.2566 / 10 = 0.12566 radians, so 50 ticks make a full
// turn.
constexpr double kSteadyStep10s = 0.2 * 6.283185307 / 10;

class SoundEffects : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Runs after each test, so an error reported along the way fails a test whose own checks
        // passed.
        EXPECT_TRUE(rig.reported.isEmpty()) << rig.reported.join(QStringLiteral("; ")).toStdString();
    }

    EngineTest::Rig rig;
};

TEST_F(SoundEffects, PhasesAdvanceByKind)
{
    // The expected steps below are derived from this value, so nothing after it would mean much if
    // it differed.
    ASSERT_DOUBLE_EQ(rig.moodEngine.sweeps.dPhase, 0.2 * 6.283185307);
    const struct {
        int type;
        double period, phase, expected;
    } cases[] = {
        { 0, 10, 0, kSteadyStep10s }, { 0, 10, -1, -1 + kSteadyStep10s },
        { 0, 10, kPi - 0.01, -kPi }, // past pi it goes on from -pi exactly
        { 0, -10, -kPi + 0.01, kPi }, { 0, 0, 1.5, 0 }, // a period of 0 stops the movement
        { 2, 0, 1.5, 0 }, { 7, 10, 1.5, 1.5 }, // no such kind: the phase stays
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(rig.moodEngine.UpdatePhase(c.type, c.period, c.phase), c.expected)
            << c.type << " " << c.period << " " << c.phase;

    // Kind 1 has no single expected value, only a bound: each call starts again from 0.5 and may
    // land at most 6.283 / 4 = 1.57 away.
    for (int step = 0; step < 50; ++step) {
        const double phase = rig.moodEngine.UpdatePhase(1, 4, 0.5);
        EXPECT_LE(std::fabs(phase - 0.5), 6.283185307 / 4);
    }
}

TEST_F(SoundEffects, RandomWalkStopsAtTheEndsAndNeverWraps)
{
    // Starts just below the upper end so that the walk soon runs into it.
    double phase = kPi - 0.001;
    int atTheEnd = 0;
    for (int step = 0; step < 200; ++step) {
        const double next = rig.moodEngine.UpdatePhase(2, 60, phase);
        ASSERT_LE(std::fabs(next), kPi);
        // A wrap from one end to the other would show as a jump of nearly 6.28.
        ASSERT_LT(std::fabs(next - phase), 1.5) << "wrapped from " << phase << " to " << next;
        // The exact comparison works only because the walk is held at pi itself.
        atTheEnd += next == kPi;
        phase = next;
    }
    EXPECT_GT(atTheEnd, 0);
}

TEST_F(SoundEffects, SwellStartsAtItsLowPointAfterAMoodLoads)
{
    // The low point is 80 less 40 %, which is 48. The player holds 0..127, truncated: 48 * 1.27 =
    // 60.96 gives 60.
    const struct {
        double period;
        int firstTick, secondTick; // channel volume 0..100
    } cases[] = {
        { 0, 48, 80 }, // period 0: the low point once, then the full volume
        { 10, 48, 49 },
    };
    for (const auto& c : cases) {
        Mood::Set(0, RelativeVolume) = 80;
        Mood::Set(0, VolumeSwellAmount) = 40;
        Mood::Set(0, VolumeSwellPeriod) = c.period;
        // Loading the mood again puts the swell back at its low point, so the second case doesn't
        // continue from the first.
        rig.moodEngine.SetMood(0);
        rig.moodEngine.DoSoundEffects();
        EXPECT_EQ(rig.player().theInstVol[0], static_cast<int>(c.firstTick * 1.27)) << c.period;
        rig.moodEngine.DoSoundEffects();
        EXPECT_EQ(rig.player().theInstVol[0], static_cast<int>(c.secondTick * 1.27)) << c.period;
    }
}

TEST_F(SoundEffects, FadeUpReachesTheOverallVolumeOnTheLastTick)
{
    // The fade settings must be in place before play, which then starts at master volume 0.
    rig.moodEngine.play.fadeUpMoodOK = true;
    rig.moodEngine.play.fadeUpMoodVolTime = 5;
    rig.moodEngine.play.MasterVolSet = 50;
    rig.play(0);
    ASSERT_EQ(rig.player().GetMasterVolume(), 0);

    std::vector<int> levels;
    // A fade time of 5 takes 25 ticks, so each adds 50 / 25 = 2.
    for (int tick = 1; tick <= 25; ++tick) {
        rig.moodEngine.DoSoundEffects();
        levels.push_back(rig.player().GetMasterVolume());
        EXPECT_EQ(rig.moodEngine.play.fadeUpMood, tick < 25) << tick;
    }
    EXPECT_EQ(std::vector<int>(levels.begin(), levels.begin() + 5), (std::vector<int> { 2, 4, 6, 8, 10 }));
    EXPECT_EQ(levels[23], 48);
    EXPECT_EQ(levels[24], 50);
}

TEST_F(SoundEffects, InstrumentPansSetTheSweepsOffsets)
{
    rig.play(0);
    Mood::Set(0, Pan) = 0;
    Mood::Set(0, Pan + 1) = 127;
    // Beyond the pan range on purpose: it must end up as 127.
    Mood::Set(0, Pan + 2) = 200;
    Mood::Set(0, InstrumentMotionEnable) = 1;
    rig.moodEngine.SetMoodPanPhase(0);

    const double phases[] = { -kPi / 2, kPi / 2, kPi / 2 };
    const int pans[] = { 0, 127, 127 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(rig.moodEngine.sweeps.MoodPanPhase[static_cast<size_t>(i)], phases[i], 1e-12) << i;
        EXPECT_EQ(rig.player().GetPan(i), pans[i]) << i;
    }
    EXPECT_TRUE(rig.moodEngine.sweeps.MoveMoodSounds);

    // At running phase 0 every instrument sits at its own pan.
    rig.moodEngine.sweeps.MoodPanDelta = 0;
    // Starting from 0, one tick at this period leaves MoodPanDelta at exactly one steady step.
    Mood::Set(0, InstrumentMotionPeriod) = 10;
    rig.moodEngine.DoSoundEffects();
    EXPECT_EQ(rig.player().GetPan(0), 0);
    EXPECT_EQ(rig.player().GetPan(1), 127);
    EXPECT_DOUBLE_EQ(rig.moodEngine.sweeps.MoodPanDelta, kSteadyStep10s);
}

} // namespace
