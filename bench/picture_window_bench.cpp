// Stepping the picture window through 20 pictures of 4000 × 3000 (JPEG), as
// the forward button does: the time to read, fit and show the next picture,
// the main thread's CPU for it (main_thread_ms: the picture is decoded on the
// window's reading thread), and the program's resident memory afterwards,
// which stays flat because the window holds one decoded picture (decoded at
// the size it is shown at), two while the next one is read.

#include "core/glimwaver_core.h"
#include "pictures/scene_state.h"
#include "services/globals.h"
#include "services/random.h"
#include "state/window_settings.h"
#include "windows/pictures/scene_window.h"

#include "cpu_stretch.h"
#include "large_pictures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kPictures = 20;

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Twenty different large pictures in a temporary picture folder, made once.
const QTemporaryDir& pictureFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        WriteLargeJpegs(kPictures, [](int n) { return dir.filePath(QStringLiteral("Scene%1").arg(n)); });
        return true;
    }();
    (void)made;
    return dir;
}

void BM_ShowNextLargePicture(benchmark::State& state)
{
    Globals::resetModuleState();
    MainWindowSettings::resetModuleState();
    UseLargePictures(pictureFolder().path(), kPictures, 60);
    PictureWindowSettings::SceneWindowWidth = 1024;
    PictureWindowSettings::SceneWindowHeight = 768;
    GlimWaverCore core;
    SceneState scenes(Random::shared());
    SceneWindow window(scenes, core, nullptr);
    window.StartUp();
    QApplication::processEvents();
    double mainThread = 0;
    for (auto _ : state) {
        const double cpu = threadCpuSeconds();
        scenes.SelectSequentialScene(+1);
        while (window.readingPicture())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // The picture is painted, as it would be on screen.
        window.repaint();
        mainThread += threadCpuSeconds() - cpu;
    }
    state.counters["main_thread_ms"] = 1000 * mainThread / double(state.iterations());
    state.counters["resident_MB"] = residentMegabytes();
    state.counters["picture_MB"] = double(window.scenePic().sizeInBytes()) / (1024 * 1024);
}
BENCHMARK(BM_ShowNextLargePicture)->Iterations(kPictures * 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless told otherwise; under xvfb-run with QT_QPA_PLATFORM=xcb
    // the screen's size decides how large the shown picture is read.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    pictureFolder();
    std::printf("resident before stepping: %.0f MB\n", residentMegabytes());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
