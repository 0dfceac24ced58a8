#include "sleepwake/sleep_wake.h"

#include "engine/play_control.h"
#include "engine/sound_switches.h"
#include "engine/timing/carbon_timer.h"
#include "engine_rig.h"
#include "model/mood_column.h"
#include "model/soundfile_groups.h"
#include "services/clock.h"
#include "services/global_methods.h"
#include "soundfile_fixtures.h"
#include "state/kept_settings.h"
#include "state/player_values.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QDateTime kStart(QDate(2026, 1, 10), QTime(20, 0, 0));

// The wall clock follows the rig's virtual seconds and the sleep/wake check
// runs on its tick, from first-run settings; the tick stays while the
// registration given lives.
CarbonTimer::TickRegistration followVirtualTime(EngineTest::Rig& rig)
{
    Clock::setSource([&rig] { return kStart.addMSecs(static_cast<qint64>(rig.timers.now() * 1000)); });
    KeptSettings::resetModuleState();
    sleepWake::resetModuleState();
    return CarbonTimer::onTick(
        CarbonTimer::Tick::SleepWake, [&rig] { sleepWake::DoEventUpdate(rig.mood()); });
}

// The wall clock and the settings as they were.
void forgetVirtualTime()
{
    Clock::setSource({});
    sleepWake::resetModuleState();
    KeptSettings::resetModuleState();
}

// The whole engine on virtual time, rendered offline, with the wall clock
// following the virtual seconds and the sleep/wake check on its tick.
struct FadeRun {
    explicit FadeRun(bool sleepAt30)
    {
        tickWork = followVirtualTime(rig);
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
    ~FadeRun() { forgetVirtualTime(); }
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

// Mood 0 with its instruments off and one steady tone for its soundfiles, on
// the whole engine: what is heard follows the gains alone, so its level can
// be read at any moment, whatever the synthesizer. The sleep event is aimed
// so that the check at kToneFiring starts a fade of 60 s.
constexpr double kToneFiring = 10;

struct SleepToneRun {
    explicit SleepToneRun(bool fadeUp)
    {
        tickWork = followVirtualTime(rig);
        // Quiet enough that the limiter never touches it.
        EXPECT_TRUE(SoundfileFixtures::write(dir.filePath(QStringLiteral("Tone.wav")),
            SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 44100, SoundfileFixtures::sine(330, 44100, 0.02f)));
        SoundSwitches::RandomStartVolume = false;
        Mood::SoundfileEntry tone;
        tone.settings = { 5, 20, 100, 0, 10, 30, 0, 0 }; // continuous, full volume, centred
        tone.name = QStringLiteral("Tone.wav");
        Mood::SoundFileList[0] = tone.format();
        Mood::Set(0, SoundfilesVolume) = 100;
        Mood::Set(0, PlaySoundfiles) = 1;
        Mood::Set(0, PlayInstruments) = 0;
        Mood::Set(0, SoundfileMotionEnable) = 0;
        MoodEngine& engine = rig.mood();
        engine.soundfiles.GlimWaverSoundfilesPath = QFileInfo(dir.path());
        engine.playback.GetSoundfiles();
        engine.play.MasterVolSet = 80;
        keptPlayerValues().overallLevel = 80;
        engine.play.fadeUpMoodOK = fadeUp;
        engine.play.fadeUpMoodVolTime = 5;
        engine.play.fadeDnMoodOK = true;
        engine.play.fadeDnMoodVolTime = 5;
        sleepWake::TotalFadeTime = 60;
        sleepWake::mySleepTimer.EventTime
            = kStart.addMSecs(static_cast<qint64>((kToneFiring + 60 - 0.5) * 1000));
        sleepWake::mySleepTimer.EventInterval = 0;
        sleepWake::mySleepTimer.On = true;
        sleepWake::resetSleepWake();
        rig.play(0);
    }
    ~SleepToneRun() { forgetVirtualTime(); }
    // The level in dB of what was heard from second `from` to `to`.
    double db(double from, double to) const { return 20 * std::log10(rig.rms(from, to) + 1e-12); }

    QTemporaryDir dir; // outlives the engine that plays its file
    EngineTest::Rig rig { 11 };
    CarbonTimer::TickRegistration tickWork;
};

} // namespace

// The sleep fade takes over from what is heard when it begins, and only
// lowers it: a mood's own fade under way then (play just resumed and fading
// up, a timed mood change fading out) stops where it stands rather than
// going on, or being cut short, under the sleep fade. In the first seconds
// nothing is heard louder than at the firing, and nothing falls faster than
// the fade's own slope, allowing for one 0.2 s step of the mood's fade.
TEST(SleepWakeEngine, TheSleepFadeBeginsFromWhatIsHeardAndOnlyFalls)
{
    const struct {
        const char* what;
        bool fadeUp;
        double actAt; // when `act` is done, before the firing
        std::function<void(MoodEngine&)> act;
    } cases[] = {
        { "steady play", false, 0, nullptr },
        { "play resumed 4 s before, fading up over 5 s", true, kToneFiring - 4,
            [](MoodEngine& engine) {
                engine.play.PlayIt = false;
                engine.PauseResumePlay();
                engine.play.PlayIt = true;
                engine.PauseResumePlay();
            } },
        { "a timed change to mood 1 fading out since 1 s before", false, kToneFiring - 1,
            [](MoodEngine& engine) {
                engine.moodTimer.byTimer = true;
                engine.fadeChangeMood(1, false);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SleepToneRun run(c.fadeUp);
        if (c.act) {
            run.rig.render(c.actAt);
            c.act(run.rig.mood());
        }
        run.rig.render(kToneFiring + 5);
        ASSERT_TRUE(sleepWake::Fade) << "the sleep fade runs";
        EXPECT_EQ(Mood::Num, 0) << "a change under way waits until after the sleep";
        const double atFiring = run.db(kToneFiring - 0.1, kToneFiring);
        ASSERT_GT(atFiring, -60) << "the tone sounds";
        // The loudest and the quietest 0.1 s of the next 3 s, against the
        // level at the firing (the fade's own slope is 0.5 dB by then).
        double loudest = -300, quietest = 0;
        for (int w = 0; w < 30; ++w) {
            const double heard = run.db(kToneFiring + 0.1 * w, kToneFiring + 0.1 * (w + 1)) - atFiring;
            loudest = std::max(loudest, heard);
            quietest = std::min(quietest, heard);
        }
        EXPECT_LT(loudest, 1.0) << "dB above the level at the firing";
        EXPECT_GT(quietest, -4.0) << "dB below the level at the firing";
    }
}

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
        const double ratio = faded.rig.rms(second + 0.05, second + 0.95)
            / EngineTest::Rig::rmsOf(plainSamples, second + 0.05, second + 0.95);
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
