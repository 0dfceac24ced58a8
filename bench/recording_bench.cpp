// What recording adds to playing: a built-in mood rendered offline for
// kSeconds, once plainly and once recorded through the tap, the writer thread
// and libsndfile, in one iteration. The CPU is the whole process's (the
// writer thread included). Counters: added_pct, the recording's CPU as a
// share of the playing's (goal: under 10 % for 16-bit WAV); and
// dropped_frames, frames the ring could not take.
// BM_RecordingAtRealTime renders as the live output does, one block every
// 11.6 ms, for 20 s while recording 16-bit WAV at 44.1 kHz, with two threads
// spinning beside it, and counts the frames dropped (goal: none).

#include "engine/audio/audio_engine.h"
#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "recording/digital_recorder.h"
#include "services/random.h"
#include "state/kept_settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr double kSeconds = 60;
constexpr int kMood = 0;

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Run {
    double cpuSeconds = 0;
    long long dropped = 0;
};

// Renders the mood for kSeconds, recording it with the chosen rows when
// filetype >= 0.
Run renderMood(int filetype, int rateRow)
{
    Random::shared().Seed(11);
    Mood::SetupNotes();
    Mood::InitMoods(Mood::NumBuiltinMoods);
    Mood::InitInstNames();
    VirtualTimerService timers;
    MoodEngine engine;
    SoundEngine sound(engine, timers, SoundfileVoices::Mode::Offline);
    sound.play(kMood);
    OfflineRenderer renderer(sound.audio(), timers);
    DigitalRecorder recorder(sound.audio().captureTap(), AudioEngine::kSampleRate);
    recorder.Initialize();
    QTemporaryDir dir;
    Run run;
    const double start = processCpuSeconds();
    if (filetype >= 0) {
        RecordingSettings::AudioFiletypeIndex = filetype;
        RecordingSettings::AudioCompressorIndex = 0;
        RecordingSettings::AudioBitsizeIndex = 1;
        RecordingSettings::AudioSampleRateIndex = rateRow;
        recorder.Record(dir.filePath(QStringLiteral("take")));
    }
    float sink = 0;
    for (double t = 1; t <= kSeconds; ++t) {
        renderer.renderUntil(t, [&](const float* p, int) { sink += p[0]; });
        // Faster than real time: the writer is given the time it has live.
        recorder.waitUntilWritten();
    }
    benchmark::DoNotOptimize(sink);
    if (const auto outcome = recorder.Stop())
        run.dropped = outcome->framesDropped;
    run.cpuSeconds = processCpuSeconds() - start;
    return run;
}

void recordingCost(benchmark::State& state, int filetype, int rateRow)
{
    double played = 0;
    double recorded = 0;
    long long dropped = 0;
    for (auto _ : state) {
        played += renderMood(-1, rateRow).cpuSeconds;
        const Run run = renderMood(filetype, rateRow);
        recorded += run.cpuSeconds;
        dropped += run.dropped;
        state.SetIterationTime(run.cpuSeconds);
    }
    state.counters["added_pct"] = 100.0 * (recorded - played) / played;
    state.counters["dropped_frames"] = double(dropped);
}

void BM_RecordWav16(benchmark::State& state) { recordingCost(state, 6, 5); }
void BM_RecordFlac16(benchmark::State& state) { recordingCost(state, 7, 5); }
void BM_RecordMp3(benchmark::State& state) { recordingCost(state, 9, 5); }
void BM_RecordWav16At22k(benchmark::State& state) { recordingCost(state, 6, 3); }

void BM_RecordingAtRealTime(benchmark::State& state)
{
    for (auto _ : state) {
        AudioEngine engine;
        if (engine.loadBank("/usr/share/sounds/sf2/TimGM6mb.sf2") <= 0) {
            state.SkipWithError("no TimGM6mb.sf2");
            return;
        }
        constexpr int kBlock = 512;
        engine.setLiveLead(kBlock);
        DigitalRecorder recorder(engine.captureTap(), AudioEngine::kSampleRate);
        recorder.Initialize();
        RecordingSettings::AudioFiletypeIndex = 6;
        RecordingSettings::AudioCompressorIndex = 0;
        RecordingSettings::AudioBitsizeIndex = 1;
        RecordingSettings::AudioSampleRateIndex = 5;
        QTemporaryDir dir;
        std::atomic<bool> stop { false };
        std::vector<std::thread> load;
        for (int i = 0; i < 2; ++i)
            load.emplace_back([&] {
                volatile double x = 1;
                while (!stop.load(std::memory_order_relaxed))
                    x = x * 1.0000001 + 1e-9;
            });
        recorder.Record(dir.filePath(QStringLiteral("live")));
        std::thread render([&] {
            std::vector<float> out(2 * kBlock);
            auto next = std::chrono::steady_clock::now();
            const auto period = std::chrono::microseconds(1000000LL * kBlock / AudioEngine::kSampleRate);
            while (!stop.load()) {
                engine.render(out.data(), kBlock);
                next += period;
                std::this_thread::sleep_until(next);
            }
        });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
            engine.post({ SynthCommand::Kind::NoteOn, static_cast<std::int8_t>(round % 3), 48 + round % 24, 80, 0 });
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        const auto outcome = recorder.Stop();
        stop = true;
        render.join();
        for (std::thread& t : load)
            t.join();
        state.counters["dropped_frames"] = outcome ? double(outcome->framesDropped) : -1.0;
        state.counters["written_frames"] = outcome ? double(outcome->framesWritten) : -1.0;
    }
}

} // namespace

BENCHMARK(BM_RecordWav16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordFlac16)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordMp3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordWav16At22k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecordingAtRealTime)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
