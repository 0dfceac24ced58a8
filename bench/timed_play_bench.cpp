// A day of the once-a-second checks of the play schedule and of the sleep and
// wake events, on a virtual wall clock, with 1,000 schedule rows. The figure
// to read is the time per iteration, one iteration being the 86,400 checks of
// a day (target: under 10 ms). "Idle": every row starts on a later day, so
// nothing fires and each check only compares times. "Busy": the 1,000 rows
// repeat daily, spread over the day, so each fires once (the mood changes
// on an engine without sound: its note player has no synthesizer and its
// timers never run) and the table is put back in order after each.
// The clock readings are made before the timing starts; the checks read them.

#include "engine/engine_host.h"
#include "engine/instruments/instrument_voices.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/mood_sound.h"
#include "engine/timing/carbon_timer.h"
#include "engine/timing/timer_service.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "services/clock.h"
#include "services/error_reporter.h"
#include "sleepwake/sleep_wake.h"
#include "state/kept_settings.h"
#include "state/text_file_values.h"
#include "timers/time_of_day.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>

#include <memory>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr int kSecondsPerDay = 86400;
const QDateTime kMidnight(QDate(2026, 1, 10), QTime(0, 0));

class CountingHost : public EngineHost {
public:
    void MoodStarted(int) override { ++changes; }
    long long changes = 0;
};

// The fades' volume steps and play switches, counted instead of played.
class CountingSound : public sleepWake::FadeSound {
public:
    void applyOverallVolume(MoodEngine&) override { ++steps; }
    void showPlayState(MoodEngine&) override { }
    void startOrStopSound(MoodEngine&) override { }
    long long steps = 0;
};

void runDay(benchmark::State& state, bool busy)
{
    ErrorReporter::resetForTests();
    Mood::SetupNotes();
    Mood::InitMoods(Mood::NumBuiltinMoods);
    Mood::InitInstNames();
    MoodEngine engine;
    QTNotePlayer player;
    engine.setNotePlayer(&player);
    // A mood's start starts and stops the engine's timers.
    VirtualTimerService timers;
    CarbonTimer::setTimerService(&timers);
    CarbonTimer::allTimerEvents = std::make_unique<theTimerEvents>();
    CountingHost host;
    MoodSound::setHost(&host);
    engine.play.fadeDnMoodOK = false;
    CountingSound sound;
    sleepWake::setSound(&sound);

    std::vector<QDateTime> seconds;
    seconds.reserve(kSecondsPerDay);
    for (int s = 0; s < kSecondsPerDay; ++s)
        seconds.push_back(kMidnight.addSecs(s));
    size_t reading = 0;
    Clock::setSource([&] { return seconds[reading]; });

    for (auto _ : state) {
        state.PauseTiming();
        reading = 0;
        KeptSettings::resetModuleState();
        sleepWake::resetModuleState();
        sleepWake::mySleepTimer.EventTime = kMidnight.addSecs(23 * 3600);
        sleepWake::mySleepTimer.On = true;
        sleepWake::myWakeTimer.EventTime = kMidnight.addSecs(7 * 3600);
        sleepWake::myWakeTimer.On = true;
        sleepWake::resetSleepWake();
        ScheduleTable::resetModuleState();
        TimeOfDay::resetTimingState();
        ScheduleTable::schedule.redim(kRows, ScheduleTable::kScheduleColumns);
        const double midnight = TextFileValues::TotalSeconds(kMidnight);
        for (int r = 0; r < kRows; ++r) {
            const double start = busy ? midnight + 60 + r * 86.0 : midnight + kSecondsPerDay * (r + 2.0);
            ScheduleTable::schedule(r, 0) = r % Mood::NumMoods;
            ScheduleTable::schedule(r, 1) = start;
            ScheduleTable::schedule(r, 2) = busy ? 86400.0 : 0.0;
            ScheduleTable::schedule(r, 3) = 0.0;
        }
        ScheduleTable::timerOn = true;
        TimeOfDay::init(engine);
        host.changes = 0;
        engine.play.PlayIt = true;
        engine.play.MasterVolSet = 80;
        state.ResumeTiming();

        for (reading = 0; reading < seconds.size(); ++reading) {
            TimeOfDay::DoEventUpdate(engine);
            sleepWake::DoEventUpdate(engine);
        }
        benchmark::DoNotOptimize(host.changes);
    }
    state.counters["rows"] = kRows;
    state.counters["changes_per_day"] = static_cast<double>(host.changes);
    state.counters["fade_steps_per_day"] = static_cast<double>(sound.steps) / state.iterations();
    sleepWake::setSound(nullptr);
    MoodSound::setHost(nullptr);
    CarbonTimer::releaseTimers();
    CarbonTimer::setTimerService(nullptr);
    engine.setNotePlayer(nullptr);
    Clock::setSource({});
}

void TimedPlayIdleDay(benchmark::State& state)
{
    runDay(state, false);
}

void TimedPlayBusyDay(benchmark::State& state)
{
    runDay(state, true);
}

} // namespace

BENCHMARK(TimedPlayIdleDay)->Unit(benchmark::kMillisecond);
BENCHMARK(TimedPlayBusyDay)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
