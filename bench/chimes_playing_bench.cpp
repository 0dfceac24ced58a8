// What the chimes window costs the playing program: the process's CPU time
// over alternating stretches of wall time (10 s each by default;
// GW_BENCH_SECONDS changes it), the program playing on live timers and SDL's
// dummy audio driver, with the chimes window shown (swinging with every note
// at ten frames a second) and hidden in turn, six stretches each, in the
// order hidden, shown, shown, hidden, ... so that a slow drift of the
// machine weighs on both alike. Measuring starts only once the start-up's
// background work (the SoundFont's loudness measurements) has died down,
// which would otherwise land in the first stretch. Counters:
// the CPU time as a percentage of one core for each state, and the
// difference the shown window makes. The target is under 2 % of one
// core; hidden, the window's timer stops.
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "engine/audio/sdl_output.h"
#include "engine/sound_engine.h"
#include "engine/sound_switches.h"
#include "engine/timing/timer_service.h"
#include "state/window_settings.h"
#include "visual/chime_window.h"
#include "cpu_stretch.h"
#include "bench_main.h"
#include "empty_account.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

void BM_ChimesShownAndHidden(benchmark::State& state)
{
    const int seconds = stretchSeconds(10);
    for (auto _ : state) {
        EmptyAccount account;
        LiveTimerService timers;
        GlimWaverProgram program(timers, SoundfileVoices::Mode::Live);
        AppShell shell(program);
        shell.EventOpen(false, QSize(1280, 800));
        if (shell.NewDoc() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        SdlOutput output(program.engine()->audio());
        if (!output.open()) {
            state.SkipWithError("the dummy audio driver did not open");
            return;
        }
        ChimeWindowSettings::ChimeScale = { 1.0, 1.0 };
        ChimeWindow chimes(
            program.core().engineEvents(), program.core().soundSettings(), program.windowTimers());
        settleProgram();
        double cpu[2] = { 0, 0 };
        double wall[2] = { 0, 0 };
        for (int round = 0; round < 12; ++round) {
            const int shown = (round + 1) / 2 % 2;
            if (shown && !chimes.isVisible()) {
                program.core().soundSettings().setChimesShown(true);
                chimes.Startup();
            } else if (!shown && chimes.isVisible()) {
                chimes.ShutDown();
            }
            const double cpu0 = processCpuSeconds();
            const double wall0 = wallSeconds();
            runEventsFor(seconds * 1000);
            cpu[shown] += processCpuSeconds() - cpu0;
            wall[shown] += wallSeconds() - wall0;
        }
        state.SetIterationTime(wall[0] + wall[1]);
        const double hidden = 100.0 * cpu[0] / wall[0];
        const double visible = 100.0 * cpu[1] / wall[1];
        state.counters["cpu_percent_hidden"] = hidden;
        state.counters["cpu_percent_shown"] = visible;
        state.counters["shown_adds_percent"] = visible - hidden;
        chimes.ShutDown();
        output.close();
        shell.EventClose();
    }
}
BENCHMARK(BM_ChimesShownAndHidden)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runBenchMain<QApplication>(argc, argv);
}
