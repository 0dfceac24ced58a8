// What the main window costs the playing program: the process's CPU time
// over a stretch of wall time (60 s by default; GW_BENCH_SECONDS changes it)
// with the program playing on live timers and SDL's dummy audio driver,
// three ways: no main window at all, the main window built and hidden, and
// the main window shown with its ticker scrolling. Counters: the CPU time as
// a percentage of one core. The shown window should add under 1 % of one
// core to the run without a window; the hidden one nothing measurable (its
// ticker's timer stops).
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "engine/audio/sdl_output.h"
#include "engine/mood_sound.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "model/mood.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "windows/main/glimwaver_window.h"
#include "cpu_stretch.h"
#include "empty_account.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <ctime>
#include <memory>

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
        // Let start-up settle before measuring.
        {
            QEventLoop settle;
            QTimer::singleShot(2000, &settle, &QEventLoop::quit);
            settle.exec();
            settleUntilQuiet(processCpuSeconds, [&settle](int ms) {
                QTimer::singleShot(ms, &settle, &QEventLoop::quit);
                settle.exec();
            });
        }
        const double cpu0 = processCpuSeconds();
        const double wall0 = wallSeconds();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ErrorReporter::setQuitHandler([](int) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
