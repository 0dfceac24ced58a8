// What the main window costs the playing program, the program playing on
// live timers and SDL's dummy audio driver. Windows go to the display when
// one is set (run under xvfb-run to measure what a user has, X server round
// trips included), else offscreen.
//
// BM_PlayingProgramCpu: the process's CPU time over a stretch of wall time
// (60 s by default; GW_BENCH_SECONDS changes it) three ways, a program each:
// no main window at all, the main window built and hidden, and the main
// window shown with its ticker scrolling. Counter: the CPU time as a
// percentage of one core.
//
// BM_MainWindowShownAndHidden: one program, its main window hidden and shown
// in turn over stretches of GW_BENCH_SECONDS (10 s) in the order hidden,
// shown, shown, hidden, ..., GW_BENCH_ROUNDS pairs (8), so that a drift of
// the machine's load weighs on both alike. Each pair gives shown minus
// hidden for the process's CPU and for the main thread's alone (the window's
// own work: layout, paint, flush; the render thread's noise left out). The
// counters are the medians, and the pairs' range is printed. Target: the
// shown window adds at most 0.2 % of one core. Also counted while shown, per
// second: the window's repaints (each a paint and a flush to the display
// server, with its round trip), the widgets' paint events and, apart from
// them, the tickers' puts straight into their X windows (a request written
// to the server, no repaint, no reply waited for).
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "controls/drawn/scrolling_text_canvas.h"
#include "engine/audio/sdl_output.h"
#include "engine/mood_sound.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "model/mood.h"
#include "services/globals.h"
#include "windows/main/glimwaver_window.h"
#include "cpu_stretch.h"
#include "empty_account.h"
#include "bench_main.h"
#include "shown_program.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

enum class Mode { NoWindow, Hidden, Shown };

void BM_PlayingProgramCpu(benchmark::State& state)
{
    const auto mode = static_cast<Mode>(state.range(0));
    const int seconds = stretchSeconds(60);
    for (auto _ : state) {
        EmptyAccount account;

        LiveTimerService timers;
        GlimWaverProgram program(timers, SoundfileVoices::Mode::Live);
        AppShell shell(program);
        shell.EventOpen(false, QSize(1280, 800));
        std::unique_ptr<GlimWaver> window;
        if (mode != Mode::NoWindow) {
            window = std::make_unique<GlimWaver>(program.core());
            shell.actions().populate(window->menuBar());
            shell.setMainWindow(window.get());
            QObject::connect(&shell, &AppShell::MainWindowWanted, window.get(), [&] {
                if (program.windowTimers() != nullptr)
                    window->setWindowTimers(program.windowTimers());
                window->SetUp();
            });
        }
        if (shell.NewDoc() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        if (window && mode == Mode::Hidden)
            window->close();
        SdlOutput output(program.engine()->audio());
        if (!output.open()) {
            state.SkipWithError("the dummy audio driver did not open");
            return;
        }
        settleProgram();
        const double cpu0 = processCpuSeconds();
        const double wall0 = wallSeconds();
        runEventsFor(seconds * 1000);
        const double cpu = processCpuSeconds() - cpu0;
        const double wall = wallSeconds() - wall0;
        state.SetIterationTime(wall);
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        state.counters["window_visible"] = window && window->isVisible() ? 1 : 0;
        output.close();
        shell.EventClose();
    }
}
BENCHMARK(BM_PlayingProgramCpu)
    ->ArgName("no_window0_hidden1_shown2")
    ->Arg(static_cast<int>(Mode::NoWindow))
    ->Arg(static_cast<int>(Mode::Hidden))
    ->Arg(static_cast<int>(Mode::Shown))
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

// Counts, for the whole program, repaints of windows (their update
// requests) and paint events of widgets.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::UpdateRequest && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            ++repaints;
        else if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    long repaints = 0;
    long paints = 0;
};

// The puts the window's tickers made straight into their X windows.
long straightPuts(const QWidget& window)
{
    long puts = 0;
    for (const ScrollingTextCanvas* ticker : window.findChildren<ScrollingTextCanvas*>())
        puts += ticker->straightPuts();
    return puts;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}

void BM_MainWindowShownAndHidden(benchmark::State& state)
{
    const int seconds = stretchSeconds(10);
    const int pairs = std::max(1, qEnvironmentVariableIntValue("GW_BENCH_ROUNDS"));
    for (auto _ : state) {
        ShownProgram whole;
        GlimWaverProgram& program = whole.program;
        GlimWaver& window = whole.window;
        if (whole.start() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        SdlOutput output(program.engine()->audio());
        if (!output.open()) {
            state.SkipWithError("the dummy audio driver did not open");
            return;
        }
        settleProgram();
        // Per pair, shown minus hidden, in percent of one core.
        std::vector<double> process, mainThread;
        double wallTotal = 0;
        PaintCounter counter;
        qApp->installEventFilter(&counter);
        long shownRepaints = 0, shownPaints = 0, shownPuts = 0;
        double shownWall = 0;
        for (int pair = 0; pair < pairs; ++pair) {
            double cpu[2] = { 0, 0 }, own[2] = { 0, 0 }, wall[2] = { 0, 0 };
            for (int half = 0; half < 2; ++half) {
                const int shown = (pair + half) % 2;
                if (shown)
                    window.show();
                else
                    window.hide();
                // The change itself (a first paint, a resize) is left out.
                runEventsFor(1000);
                const long repaints0 = counter.repaints, paints0 = counter.paints, puts0 = straightPuts(window);
                const double cpu0 = processCpuSeconds(), own0 = threadCpuSeconds(), wall0 = wallSeconds();
                runEventsFor(seconds * 1000);
                cpu[shown] = processCpuSeconds() - cpu0;
                own[shown] = threadCpuSeconds() - own0;
                wall[shown] = wallSeconds() - wall0;
                if (shown) {
                    shownRepaints += counter.repaints - repaints0;
                    shownPaints += counter.paints - paints0;
                    shownPuts += straightPuts(window) - puts0;
                    shownWall += wall[shown];
                }
            }
            process.push_back(100 * (cpu[1] / wall[1] - cpu[0] / wall[0]));
            mainThread.push_back(100 * (own[1] / wall[1] - own[0] / wall[0]));
            wallTotal += wall[0] + wall[1];
            std::fprintf(stderr, "  pair %d: process hidden %.2f %% shown %.2f %%, main thread hidden %.2f %% shown %.2f %%\n",
                pair, 100 * cpu[0] / wall[0], 100 * cpu[1] / wall[1], 100 * own[0] / wall[0], 100 * own[1] / wall[1]);
        }
        state.SetIterationTime(wallTotal);
        state.counters["shown_adds_percent"] = median(process);
        state.counters["shown_adds_percent_main_thread"] = median(mainThread);
        state.counters["shown_repaints_per_second"] = shownRepaints / shownWall;
        state.counters["shown_paint_events_per_second"] = shownPaints / shownWall;
        state.counters["shown_straight_puts_per_second"] = shownPuts / shownWall;
        qApp->removeEventFilter(&counter);
        std::fprintf(stderr, "  shown minus hidden over %d pairs: process median %.3f (%.3f to %.3f), "
                             "main thread median %.3f (%.3f to %.3f) %% of one core\n",
            pairs, median(process), *std::min_element(process.begin(), process.end()),
            *std::max_element(process.begin(), process.end()), median(mainThread),
            *std::min_element(mainThread.begin(), mainThread.end()),
            *std::max_element(mainThread.begin(), mainThread.end()));
        std::fprintf(stderr,
            "  while shown: %.1f window repaints and %.1f paint events a second; apart from them %.1f ticker "
            "puts straight into their X windows a second\n",
            shownRepaints / shownWall, shownPaints / shownWall, shownPuts / shownWall);
        output.close();
        window.hide();
        whole.shell.EventClose();
    }
}
BENCHMARK(BM_MainWindowShownAndHidden)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runBenchMain<QApplication>(argc, argv, BenchWindows::OnDisplay);
}
