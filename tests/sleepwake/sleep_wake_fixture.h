#pragma once

// The sleep and wake events on a wall clock the test moves, with the sound,
// the computer's sleep and the status display recorded instead of done.

#include "engine/mood_sound.h"
#include "services/clock.h"
#include "services/error_reporter.h"
#include "sleepwake/sleep_wake.h"
#include "sleepwake/sleep_wake_computer.h"
#include "state/kept_settings.h"
#include "state/player_values.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <vector>

namespace SleepWakeTest {

// The overall volume each time it is put in force, and play starts and stops.
class RecordedSound : public sleepWake::FadeSound {
public:
    void applyOverallVolume(MoodEngine& engine) override { levels.push_back(engine.play.MasterVolSet); }
    void showPlayState(MoodEngine&) override { }
    void startOrStopSound(MoodEngine& engine) override { (engine.play.PlayIt ? starts : stops) += 1; }

    std::vector<int> levels;
    int starts = 0;
    int stops = 0;
};

class RecordedComputer : public SleepWakeComputer {
public:
    bool allowSleepWake() const override { return allowed; }
    bool isSetToWake() const override { return setToWake; }
    void doSetWake(bool retry) override { calls << (retry ? "doSetWake(retry)" : "doSetWake"); }
    void doCancelWake() override { calls << "doCancelWake"; }
    void setWakeAndPutToSleep(bool wakeUp) override
    {
        calls << (wakeUp ? "setWakeAndPutToSleep(wake)" : "setWakeAndPutToSleep(sleep)");
    }

    bool allowed = false;
    bool setToWake = false;
    QStringList calls;
};

// A fixture at 2026-01-10 20:00:00 local time, playing at overall volume
// 80, both events off.
class SleepWakeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        now = QDateTime(QDate(2026, 1, 10), QTime(20, 0, 0));
        Clock::setSource([this] { return now; });
        MoodSound::resetModuleState();
        KeptSettings::resetModuleState();
        sleepWake::resetModuleState();
        sleepWake::setSound(&sound);
        sleepWakeComputer::install(&computer);
        engine.play.PlayIt = true;
        engine.play.MasterVolSet = 80;
        keptPlayerValues().overallLevel = 80;
    }
    void TearDown() override
    {
        sleepWake::setSound(nullptr);
        sleepWakeComputer::install(nullptr);
        Clock::setSource({});
        sleepWake::resetModuleState();
        KeptSettings::resetModuleState();
        EXPECT_TRUE(reported.isEmpty()) << reported.join(QStringLiteral("; ")).toStdString();
        ErrorReporter::resetForTests();
    }

    // An event at the given local time of today (or a later day), on,
    // repeating every `interval` seconds (0: once), armed as at start-up.
    static void setEvent(EventTimer& timer, const QDateTime& at, double interval = 86400)
    {
        timer.EventTime = at;
        timer.EventInterval = interval;
        timer.On = true;
    }
    QDateTime today(int h, int m, int s = 0) const { return QDateTime(now.date(), QTime(h, m, s)); }

    // The check one second later; a change it reports is one the status
    // display shows anew.
    void tick()
    {
        now = now.addSecs(1);
        if (sleepWake::DoEventUpdate(engine))
            ++statusRefreshes;
    }
    // Checks until the clock reads `until` (inclusive).
    void tickUntil(const QDateTime& until)
    {
        while (Clock::wallSecondsBetween(now, until) > 0)
            tick();
    }

    QDateTime now;
    QStringList reported;
    MoodEngine engine;
    RecordedSound sound;
    RecordedComputer computer;
    int statusRefreshes = 0;
};

} // namespace SleepWakeTest
