#include "sleepwake/sleep_wake.h"

#include "engine/play_control.h"
#include "engine/timing/carbon_timer.h"
#include "engine_rig.h"
#include "services/clock.h"
#include "state/kept_settings.h"
#include "state/player_values.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <vector>

namespace {

const QDateTime kStart(QDate(2026, 1, 10), QTime(20, 0, 0));

// The whole engine on virtual time, rendered offline, with the wall clock
// following the virtual seconds and the sleep/wake check on its tick.
struct FadeRun {
    explicit FadeRun(bool sleepAt30)
    {
        Clock::setSource([this] { return kStart.addMSecs(static_cast<qint64>(rig.timers.now() * 1000)); });
        KeptSettings::resetModuleState();
        sleepWake::resetModuleState();
        tickWork = CarbonTimer::onTick(
            CarbonTimer::Tick::SleepWake, [this] { sleepWake::DoEventUpdate(rig.mood()); });
        rig.mood().play.MasterVolSet = 80;
        keptPlayerValues().overallLevel = 80;
        sleepWake::TotalFadeTime = 20;
        if (sleepAt30) {
            sleepWake::mySleepTimer.EventTime = kStart.addSecs(30);
            sleepWake::mySleepTimer.On = true;
        }
        sleepWake::resetSleepWake();
        rig.play(0);
    }
    ~FadeRun()
    {
        Clock::setSource({});
        sleepWake::resetModuleState();
        KeptSettings::resetModuleState();
    }
    // Renders to `seconds`, noting the player's overall volume after each second.
    void renderTo(double seconds)
    {
        while (rig.timers.now() + 1 <= seconds + 1e-9) {
            rig.render(rig.timers.now() + 1);
            heardLevels.push_back(rig.player().GetMasterVolume());
        }
    }

    EngineTest::Rig rig { 11 };
    CarbonTimer::TickRegistration tickWork;
    std::vector<int> heardLevels; // after second 1, 2, ...
};

} // namespace

TEST(SleepWakeEngine, TheSleepFadeLowersWhatIsHeardStepByStepThenStopsAndPutsTheVolumeBack)
{
    // The same mood from the same seed without and with a sleep at 0:30 and
    // a fade of 20 s: the notes are the same, only the overall volume moves.
    std::vector<float> plainSamples;
    {
        FadeRun plain(false);
        plain.renderTo(31);
        plainSamples = plain.rig.samples;
    }
    FadeRun faded(true);
    faded.renderTo(31);
    ASSERT_EQ(plainSamples.size(), faded.rig.samples.size());

    // The check at 0:11 (19 s left) starts the fade; each second after it
    // takes one step: trunc(80 × (20 - k) / 20).
    for (int k = 1; k < 20; ++k) {
        const int second = 11 + k;
        const int level = 80 * (20 - k) / 20;
        EXPECT_EQ(faded.heardLevels.at(static_cast<size_t>(second - 1)), level) << "step " << k;
        // What is heard during that second against the same second unfaded.
        const double ratio = faded.rig.rms(second + 0.05, second + 0.95) / EngineTest::Rig::rmsOf(plainSamples, second + 0.05, second + 0.95);
        EXPECT_NEAR(ratio, level / 80.0, 0.04) << "step " << k;
    }
    EXPECT_TRUE(faded.rig.mood().play.PlayIt == false) << "play stopped at the 20th step";
    EXPECT_LT(faded.rig.rms(31.5, 32), 1e-4);
    faded.renderTo(33);
    EXPECT_EQ(faded.rig.player().GetMasterVolume(), 80) << "the volume is back for the next start";
    EXPECT_FALSE(faded.rig.mood().play.PlayIt);
}

TEST(SleepWakeEngine, TheWakeFadeStartsPlayAtSilenceAndRaisesItToTheEarlierLevel)
{
    FadeRun run(false);
    run.renderTo(2);
    run.rig.mood().play.PlayIt = false;
    run.rig.mood().UpdatePlayIt();
    run.rig.mood().PauseResumePlay();
    // Once: a daily wake would move on past the (daily, off) sleep event.
    sleepWake::myWakeTimer.EventTime = kStart.addSecs(30);
    sleepWake::myWakeTimer.EventInterval = 0;
    sleepWake::myWakeTimer.On = true;
    sleepWake::resetSleepWake();
    run.renderTo(32);
    EXPECT_TRUE(run.rig.mood().play.PlayIt);
    EXPECT_LT(run.rig.rms(5, 11), 1e-4) << "silent before the wake";
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(run.heardLevels.at(static_cast<size_t>(11 + k - 1)), 80 * k / 20) << "step " << k;
    EXPECT_EQ(run.heardLevels.back(), 80);
    EXPECT_GT(run.rig.rms(29, 32), run.rig.rms(12, 15));
}
