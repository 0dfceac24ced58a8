// The picture data file read at a start (SceneSupport::SetupSceneData)
// against its size: time and peak memory (VmHWM grown from a mark set just
// before, clear_refs 5).
// - ReadPictureData/N: the data a save writes for N pictures, all of them in
//   the folder;
// - ReadTitlesOfMissingPictures/N: "0", "8000000" and 8 million lines "x"
//   (16 MB), while the folder holds N pictures: the titles beyond them are
//   dropped as they are read.
// Counters: file_MB, peak_MB (the most the peak rose above the mark in any
// run) and peak_per_file (peak_MB / file_MB). Target: about the file's size.
#include "pictures/scene_data.h"
#include "state/pictures.h"
#include "state/program_folders.h"

#include "file_cost.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A picture folder of `pictures` empty picture files and its data file.
struct PictureFolder {
    QTemporaryDir dir;

    explicit PictureFolder(int pictures)
    {
        ProgramFolders::SceneFolderPath = dir.path();
        SceneSupport::SceneDataFile = dir.filePath(QStringLiteral("SceneData"));
        for (int n = 1; n <= pictures; ++n) {
            QFile file(dir.filePath(QStringLiteral("Scene%1").arg(n)));
            file.open(QIODevice::WriteOnly);
        }
    }
    ~PictureFolder() { SceneSupport::SceneDataFile.clear(); }
};

void setPictures(int count)
{
    Pictures::resetModuleState();
    Pictures::SceneCount = count;
    Pictures::SceneTitle = { QString::number(count) };
    for (int n = 1; n <= count; ++n)
        Pictures::SceneTitle.append(QStringLiteral("Picture %1").arg(n));
    Pictures::SceneTime.assign(std::size_t(count) + 1, 60);
    Pictures::SceneTime[0] = count;
}

template <class Body> void measure(benchmark::State& state, int pictures, Body body)
{
    MeasureFileCost(
        state, QFileInfo(SceneSupport::SceneDataFile).size(), [pictures] { setPictures(pictures); }, body);
}

void ReadPictureData(benchmark::State& state)
{
    const int pictures = int(state.range(0));
    const PictureFolder folder(pictures);
    setPictures(pictures);
    SceneSupport::SaveSceneData();
    measure(state, pictures, [] { benchmark::DoNotOptimize(SceneSupport::SetupSceneData()); });
    if (Pictures::SceneTitle.size() != pictures + 1)
        state.SkipWithError("the titles were not read");
}

void ReadTitlesOfMissingPictures(benchmark::State& state)
{
    const int pictures = int(state.range(0));
    const PictureFolder folder(pictures);
    {
        QFile file(SceneSupport::SceneDataFile);
        file.open(QIODevice::WriteOnly);
        file.write("0\n8000000\n");
        const QByteArray block = QByteArray("x\n").repeated(1'000'000);
        for (int k = 0; k < 8; ++k)
            file.write(block);
    }
    measure(state, pictures, [] { benchmark::DoNotOptimize(SceneSupport::SetupSceneData()); });
    if (Pictures::SceneTitle.size() != pictures + 1)
        state.SkipWithError("the titles beyond the pictures were kept");
}

} // namespace

BENCHMARK(ReadPictureData)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTitlesOfMissingPictures)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
