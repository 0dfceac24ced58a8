// Time from the start of the program's start-up to the first audible sample:
// stage 1, data folders, preferences, mood file, soundfiles, synthesizer
// (TimGM6mb) and the start of play, then offline rendering until a block
// rises above a small threshold. Each run starts in an empty user account.
#include "app/program.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "services/globals.h"
#include "model/mood.h"
#include "engine/mood_sound.h"
#include "empty_account.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>

namespace {

void BM_StartupToFirstAudibleSample(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        EmptyAccount account;
        state.ResumeTiming();

        VirtualTimerService timers;
        GlimWaverProgram program(timers, SoundfileVoices::Mode::Offline);
        if (program.start() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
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
        state.counters["audio_seconds_rendered"] = until;
        state.PauseTiming();
        program.quit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstAudibleSample)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runBenchMain<QCoreApplication>(argc, argv);
}
