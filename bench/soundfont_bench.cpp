// What the SoundFont costs the running program, measured with FluidR3_GM
// (Debian's fluid-soundfont-gm), the largest font the program prefers:
// - resident memory after playing mood 0 for a while;
// - the second start to the first audible sample, against the time FluidSynth
//   itself takes to make a synthesizer and load the same font (what
//   `fluidsynth -i -n -q font.sf2` does before it plays);
// - the longest stretch without a rendered block while the bank is switched
//   under a render thread that holds a lock around each block, as the live
//   output's callback does.
// Without FluidR3_GM each benchmark is skipped with a message.
#include "app/program.h"
#include "engine/audio/audio_engine.h"
#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/instruments/synthesizers.h"
#include "engine/timing/timer_service.h"
#include "model/mood.h"
#include "services/globals.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fluidsynth.h>

namespace {

const char* kLargeFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const char* kSmallFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

bool haveLargeFont(benchmark::State& state)
{
    if (QFileInfo::exists(QString::fromUtf8(kLargeFont)))
        return true;
    state.SkipWithError("FluidR3_GM.sf2 is not installed (Debian package fluid-soundfont-gm)");
    return false;
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

// A fresh user account for each start, so the preferences of one run do not
// steer the next.
struct FreshAccount {
    QTemporaryDir home;
    FreshAccount()
    {
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        Globals::resetModuleState();
        Mood::resetModuleState();
        MoodSound::resetModuleState();
        Synthesizers::setSoundFontFile(QString::fromUtf8(kLargeFont));
    }
};

// Starts the program and renders until the first audible sample; false when
// it does not start.
bool startAndPlay(VirtualTimerService& timers, GlimWaverProgram& program)
{
    if (program.start() != 0)
        return false;
    OfflineRenderer renderer(program.engine()->audio(), timers);
    bool audible = false;
    double until = 0;
    while (!audible && until < 30) {
        until += 512.0 / 44100.0;
        renderer.renderUntil(until, [&](const float* p, int n) {
            for (int i = 0; i < 2 * n && !audible; ++i)
                audible = std::fabs(p[i]) > 1e-3f;
        });
    }
    return audible;
}

void BM_MoodZeroResidentMemory(benchmark::State& state)
{
    if (!haveLargeFont(state))
        return;
    for (auto _ : state) {
        FreshAccount account;
        VirtualTimerService timers;
        GlimWaverProgram program(timers, SoundfileVoices::Mode::Offline);
        if (program.start() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        OfflineRenderer renderer(program.engine()->audio(), timers);
        renderer.renderUntil(60.0, [](const float*, int) { });
        state.counters["resident_MB"] = residentMegabytes();
        program.quit();
    }
}
BENCHMARK(BM_MoodZeroResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

double fluidSynthLoadSeconds = 0;

void BM_FluidSynthLoadsTheFont(benchmark::State& state)
{
    if (!haveLargeFont(state))
        return;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fluid_settings_t* settings = new_fluid_settings();
        fluid_synth_t* synth = new_fluid_synth(settings);
        const int id = fluid_synth_sfload(synth, kLargeFont, 1);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        if (id == FLUID_FAILED) {
            state.SkipWithError("FluidSynth does not load the font");
            return;
        }
    }
    fluidSynthLoadSeconds = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FluidSynthLoadsTheFont)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SecondStartToFirstSound(benchmark::State& state)
{
    if (!haveLargeFont(state))
        return;
    // The first start sets up the account (preferences, mood file, the
    // built-in soundfiles); every timed start is a later one in it.
    FreshAccount account;
    {
        VirtualTimerService timers;
        GlimWaverProgram program(timers, SoundfileVoices::Mode::Offline);
        if (!startAndPlay(timers, program)) {
            state.SkipWithError("the first start did not play");
            return;
        }
        program.quit();
    }
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Globals::resetModuleState();
        Mood::resetModuleState();
        MoodSound::resetModuleState();
        Synthesizers::setSoundFontFile(QString::fromUtf8(kLargeFont));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        VirtualTimerService timers;
        GlimWaverProgram program(timers, SoundfileVoices::Mode::Offline);
        if (!startAndPlay(timers, program)) {
            state.SkipWithError("the program did not play");
            return;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        program.quit();
        state.ResumeTiming();
    }
    if (fluidSynthLoadSeconds > 0)
        state.counters["x_fluidsynth_load"] = total / static_cast<double>(state.iterations()) / fluidSynthLoadSeconds;
}
BENCHMARK(BM_SecondStartToFirstSound)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BankSwitchGap(benchmark::State& state)
{
    if (!haveLargeFont(state))
        return;
    constexpr int kFrames = 1024;
    const double blockMs = 1000.0 * kFrames / AudioEngine::kSampleRate;
    double worst = 0;
    for (auto _ : state) {
        AudioEngine engine;
        std::mutex device;
        engine.setExclusiveRunner([&](const std::function<void()>& work) {
            std::lock_guard<std::mutex> hold(device);
            work();
        });
        if (engine.loadBank(kSmallFont) <= 0) {
            state.SkipWithError("TimGM6mb does not load");
            return;
        }
        std::atomic<bool> stop { false };
        std::atomic<long long> longestNs { 0 };
        std::thread render([&] {
            std::vector<float> out(2 * kFrames);
            auto last = std::chrono::steady_clock::now();
            while (!stop.load()) {
                {
                    std::lock_guard<std::mutex> hold(device);
                    engine.render(out.data(), kFrames);
                }
                const auto now = std::chrono::steady_clock::now();
                const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count();
                if (ns > longestNs.load())
                    longestNs.store(ns);
                last = now;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        longestNs.store(0);
        const bool loaded = engine.loadBank(kLargeFont) > 0;
        for (int program : { 0, 48, 88 })
            engine.post({ SynthCommand::Kind::ProgramSelect, 0, program, 0, 0 });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.store(true);
        render.join();
        engine.setExclusiveRunner(nullptr);
        if (!loaded) {
            state.SkipWithError("FluidR3_GM does not load");
            return;
        }
        worst = std::max(worst, longestNs.load() / 1e6);
    }
    state.counters["longest_gap_ms"] = worst;
    state.counters["block_ms"] = blockMs;
}
BENCHMARK(BM_BankSwitchGap)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return runBenchMain<QCoreApplication>(argc, argv);
}
