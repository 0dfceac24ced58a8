// Importing a folder of 12-megapixel JPEGs (4000 × 3000), as a drop on the
// picture window does: the worker decodes each picture and writes it as the
// store's JPEG, the main thread takes it in as the next picture. Reports the
// pictures stored per second (the goal is at least 10). The same for
// pictures of fine detail, whose files are tens of megabytes each, where
// every read of a file beyond the one it needs shows.

#include "pictures/picture_import.h"
#include "services/file_helpers.h"
#include "services/globals.h"
#include "state/pictures.h"
#include "state/program_folders.h"

#include "large_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPictures = 20;
constexpr int kDetailedPictures = 6;

// Twenty different photographs' worth of pixels, made once.
const QTemporaryDir& sourceFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        WriteLargeJpegs(kPictures,
            [](int n) { return dir.filePath(QStringLiteral("IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0'))); });
        return true;
    }();
    (void)made;
    return dir;
}

// Pictures of noise, the same each time, at the highest quality: about
// 30 MB a file.
const QTemporaryDir& detailedFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        for (int n = 1; n <= kDetailedPictures; ++n) {
            QImage image(4000, 3000, QImage::Format_RGB32);
            quint32 seed = 2654435761u * quint32(n);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    line[x] = seed >> 8;
                }
            }
            image.save(dir.filePath(QStringLiteral("DETAIL_%1.JPG").arg(n)), "JPEG", 100);
        }
        return true;
    }();
    (void)made;
    return dir;
}

void importFolder(benchmark::State& state, const QString& source)
{
    // The disk check asks the system; enough room is assumed here.
    GlobalMethods::setFreeSpaceQuery([](const QString&) { return std::optional<std::uint64_t>(1ULL << 40); });
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir scenes;
        Globals::resetModuleState();
        Pictures::SceneCount = 0;
        Pictures::PicNum = 0;
        ProgramFolders::SceneFolderPath = scenes.path();
        PictureImport run;
        QEventLoop loop;
        QObject::connect(&run, &PictureImport::finished, &loop, &QEventLoop::quit);
        state.ResumeTiming();
        run.start({ source });
        loop.exec();
        stored += run.added();
    }
    state.counters["pictures_per_second"]
        = benchmark::Counter(double(stored), benchmark::Counter::kIsRate);
    GlobalMethods::setFreeSpaceQuery({});
}

void BM_ImportTwelveMegapixelJpegs(benchmark::State& state)
{
    importFolder(state, sourceFolder().path());
}
BENCHMARK(BM_ImportTwelveMegapixelJpegs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ImportDetailedTwelveMegapixelJpegs(benchmark::State& state)
{
    importFolder(state, detailedFolder().path());
}
BENCHMARK(BM_ImportDetailedTwelveMegapixelJpegs)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
