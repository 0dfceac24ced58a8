// What the recording and picture windows take and give back, in the playing
// program as a user runs it: the program started in a new account with
// mood 0 (FluidR3_GM when installed), its main window shown, its sound on
// SDL's dummy driver. Windows go to the display when one is set (run under
// xvfb-run), else offscreen.
//
// In turn, each from the same settled program:
//  - the recording window is opened, records 16-bit WAV for
//    GW_BENCH_RECORD_SECONDS (60 s), stops, and is closed;
//  - five pictures of 4000 x 3000 (JPEG) are shown by the picture timer at
//    one second each in the picture window (1024 x 768), for
//    GW_BENCH_SLIDE_SECONDS (15 s), and the window is closed.
// Counters: the resident memory before (after the start's own trim), after
// the recording window has closed and after the picture window has closed,
// each two seconds after the close (resident_before_MB, after_record_MB,
// after_pictures_MB; target: within 5 MB of before), the most it took while
// open, and the main thread's CPU during the slide show, in percent of one
// core (slide_main_thread_percent), beside the same stretch with the picture
// window showing one picture (still_main_thread_percent) and with no picture
// window (idle_main_thread_percent). Target: the slide show adds at most 1 %
// of a core.
#include "engine/output/sound_output.h"
#include "engine/sound_engine.h"
#include "pictures/scene_state.h"
#include "platform/window_toggles.h"
#include "recording/recording_control.h"
#include "state/kept_settings.h"
#include "state/program_folders.h"
#include "state/window_settings.h"
#include "windows/pictures/scene_window.h"
#include "windows/pictures/scene_window_slot.h"
#include "windows/record/record_window.h"
#include "windows/record/record_window_slot.h"
#include "bench_main.h"
#include "cpu_stretch.h"
#include "large_pictures.h"
#include "shown_program.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPictures = 5;

double residentMegabytes() { return statusMegabytes("VmRSS"); }

int envSeconds(const char* name, int fallback)
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue(name, &ok);
    return ok && seconds > 0 ? seconds : fallback;
}

// Runs the event loop for ms milliseconds; gives the most resident memory
// meanwhile (the kernel's peak, set back to the present first, so nothing
// is read on the way).
double runAndWatch(int ms)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    runEventsFor(ms);
    return statusMegabytes("VmHWM");
}

void BM_WindowsGiveBack(benchmark::State& state)
{
    const int recordSeconds = envSeconds("GW_BENCH_RECORD_SECONDS", 60);
    const int slideSeconds = envSeconds("GW_BENCH_SLIDE_SECONDS", 15);
    const QString largeFont = QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    for (auto _ : state) {
        ShownProgram shown(QFileInfo::exists(largeFont) ? largeFont : QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
        GlimWaverProgram& program = shown.program;
        QTemporaryDir recordings;
        SceneWindowSlot pictures(program.scenes(), program.core(), [&program] { return program.windowTimers(); });
        RecordWindowSlot recordWindow(program.core().recording());
        recordWindow.prepare = [&recordings](RecordWindow& w) {
            w.saveDialog = [&recordings](const RecordingView::SaveDialog&) -> std::optional<QString> {
                return recordings.filePath(QStringLiteral("take"));
            };
        };
        if (shown.start() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        SoundOutput output(program.engine()->audio());
        output.start();
        settleProgram();
        // What the program does three seconds after its sound starts.
        malloc_trim(0);
        runEventsFor(1000);
        const double before = residentMegabytes();
        const double idle0 = threadCpuSeconds(), idleWall0 = wallSeconds();
        runEventsFor(slideSeconds * 1000);
        const double idlePercent = 100 * (threadCpuSeconds() - idle0) / (wallSeconds() - idleWall0);

        // A recording of 16-bit WAV at 44.1 kHz, from the window's commands.
        RecordingSettings::AudioFiletypeIndex = 6;
        RecordingSettings::AudioCompressorIndex = 0;
        RecordingSettings::AudioBitsizeIndex = 1;
        RecordingSettings::AudioSampleRateIndex = 5;
        recordWindow.audioRecording();
        RecordWindow* recorder = recordWindow.window();
        if (recorder == nullptr) {
            state.SkipWithError("the recording window did not open");
            return;
        }
        program.recording()->setKind(Recording::Kind::DigitalAudio);
        recordWindow.audioRecording();
        const bool recorded = program.recording()->recording();
        const double recordingMost = runAndWatch(recordSeconds * 1000);
        program.recording()->stopCommand();
        recorder->close();
        runEventsFor(2000);
        const double afterRecord = residentMegabytes();

        // The slide show.
        const QString folder = ProgramFolders::SceneFolderPath;
        QDir().mkpath(folder);
        WriteLargeJpegs(kPictures, [&folder](int n) { return QDir(folder).filePath(QStringLiteral("Scene%1").arg(n)); });
        UseLargePictures(folder, kPictures, 1);
        PictureWindowSettings::SceneWindowWidth = 1024;
        PictureWindowSettings::SceneWindowHeight = 768;
        malloc_trim(0);
        runEventsFor(1000);
        const double beforePictures = residentMegabytes();
        pictures.startUp();
        runEventsFor(1000);
        const double still0 = threadCpuSeconds(), stillWall0 = wallSeconds();
        runEventsFor(slideSeconds * 1000);
        const double stillPercent = 100 * (threadCpuSeconds() - still0) / (wallSeconds() - stillWall0);
        program.scenes().setTimerOn(true);
        runEventsFor(1000);
        const double slide0 = threadCpuSeconds(), slideWall0 = wallSeconds();
        const double picturesMost = runAndWatch(slideSeconds * 1000);
        const double slidePercent = 100 * (threadCpuSeconds() - slide0) / (wallSeconds() - slideWall0);
        program.scenes().setTimerOn(false);
        WindowToggles::shutDownWindow(WindowToggles::ProgramWindow::PictureWindow);
        runEventsFor(2000);
        const double afterPictures = residentMegabytes();

        state.counters["resident_before_MB"] = before;
        state.counters["recording_most_MB"] = recordingMost;
        state.counters["after_record_MB"] = afterRecord;
        state.counters["before_pictures_MB"] = beforePictures;
        state.counters["pictures_most_MB"] = picturesMost;
        state.counters["after_pictures_MB"] = afterPictures;
        state.counters["kept_MB"] = afterPictures - before;
        state.counters["recorded"] = recorded ? 1 : 0;
        state.counters["slide_main_thread_percent"] = slidePercent;
        state.counters["idle_main_thread_percent"] = idlePercent;
        state.counters["still_main_thread_percent"] = stillPercent;
        std::fprintf(stderr,
            "  resident: before %.1f MB; recording (%d s) most %.1f, after close %.1f; pictures most %.1f, "
            "after close %.1f; kept %.1f MB\n"
            "  main thread: slide show %.2f %%, the picture window showing one picture %.2f %%, without the "
            "picture window %.2f %% of one core\n",
            before, recordSeconds, recordingMost, afterRecord, picturesMost, afterPictures, afterPictures - before,
            slidePercent, stillPercent, idlePercent);
        output.stop();
        shown.shell.EventClose();
    }
}
BENCHMARK(BM_WindowsGiveBack)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runBenchMain<QApplication>(argc, argv, BenchWindows::OnDisplay);
}
