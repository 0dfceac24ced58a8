// Time from the start to the main window shown and the first sound, two ways:
// - in this process, from the application shell's stage 1 through stage 2
//   (data folders, preferences, mood file, soundfiles, synthesizer TimGM6mb,
//   start of play, window shown), then offline rendering until a block rises
//   above a small threshold;
// - the real program as a new process (offscreen, SDL's dummy driver), from
//   its start to its line saying it plays, which it prints once the window is
//   shown and the audio output is open; also the program's CPU time per run.
// Each run starts in an empty user account.
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "beside_test_program.h"
#include "empty_account.h"
#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "model/mood.h"
#include "services/globals.h"
#include "windows/main/glimwaver_window.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cmath>

namespace {

void BM_ShellStartToWindowAndFirstSound(benchmark::State& state)
{
    double windowMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EmptyAccount account;
        state.ResumeTiming();

        const auto begin = std::chrono::steady_clock::now();
        VirtualTimerService timers;
        GlimWaverProgram program(timers, SoundfileVoices::Mode::Offline);
        AppShell shell(program);
        shell.EventOpen(false, QSize(1280, 800));
        // The main window as the program makes it (ProgramWindows).
        GlimWaver window(program.core());
        shell.actions().populate(window.menuBar());
        shell.setMainWindow(&window);
        QObject::connect(&shell, &AppShell::MainWindowWanted, &window, [&] {
            if (program.windowTimers() != nullptr)
                window.setWindowTimers(program.windowTimers());
            window.SetUp();
        });
        if (shell.NewDoc() != 0 || !window.isVisible()) {
            state.SkipWithError("the program did not start");
            return;
        }
        QCoreApplication::processEvents();
        windowMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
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
        shell.EventClose();
        state.ResumeTiming();
    }
    state.counters["window_shown_ms"] = windowMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ShellStartToWindowAndFirstSound)->Unit(benchmark::kMillisecond)->Iterations(5);

double childrenCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Its CPU time is counted from start to exit (the quit's two writes
// included), which a busy machine does not inflate as it does the wall time.
void BM_ProcessStartToPlaying(benchmark::State& state)
{
    const double cpuBefore = childrenCpuMs();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("SDL_AUDIODRIVER", "dummy");
        QProcess process;
        process.setProcessEnvironment(env);
        state.ResumeTiming();

        process.start(besideTestProgram(GW_PROGRAM), {});
        QByteArray out;
        while (!out.contains("is playing") && process.waitForReadyRead(30000))
            out += process.readAllStandardOutput();

        state.PauseTiming();
        if (!out.contains("is playing")) {
            state.SkipWithError("the program did not play");
            process.kill();
            process.waitForFinished();
            return;
        }
        process.terminate();
        process.waitForFinished(30000);
        state.ResumeTiming();
    }
    state.counters["program_cpu_ms"] = (childrenCpuMs() - cpuBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProcessStartToPlaying)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return runBenchMain<QApplication>(argc, argv);
}
