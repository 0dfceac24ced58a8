// A drop of 10,000 short soundfiles: the disk work of the batch (walk,
// open and check each as a sound, copy into the soundfiles folder; the
// program runs it on a thread of its own), and the one rescan of the folder
// that follows the batch.

#include "engine/mood_sound.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "moodfile/soundfile_intake.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <vector>

namespace {

constexpr int kFiles = 10000;

// Ten thousand tenth-of-a-second 16-bit mono WAVs (9 KB each), written once.
const QString& droppedFolder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString path = dir.filePath(QStringLiteral("Drop"));
        QDir().mkpath(path);
        std::vector<short> frames(4410, 0);
        for (int i = 0; i < kFiles; ++i) {
            SF_INFO info {};
            info.samplerate = 44100;
            info.channels = 1;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            const QByteArray name = QFile::encodeName(path + QStringLiteral("/Sound %1.wav").arg(i));
            SNDFILE* file = sf_open(name.constData(), SFM_WRITE, &info);
            if (file == nullptr)
                std::abort();
            sf_write_short(file, frames.data(), static_cast<sf_count_t>(frames.size()));
            sf_close(file);
        }
        return path;
    }();
    return folder;
}

void CopyTenThousand(benchmark::State& state)
{
    const QString from = droppedFolder();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir to;
        state.ResumeTiming();
        SoundfileIntake::Batch batch;
        batch.items = { from };
        batch.destination = to.path();
        batch.sizeLimit = MoodSound::kLargestImportedSoundfile;
        const SoundfileIntake::Outcome outcome = SoundfileIntake::Run(batch, {}, [] { return false; });
        if (outcome.soundfilesCopied != kFiles)
            state.SkipWithError("not every file was copied");
    }
}
BENCHMARK(CopyTenThousand)->Unit(benchmark::kMillisecond)->Iterations(2);

void RescanTenThousand(benchmark::State& state)
{
    MoodEngine engine;
    engine.soundfiles.GlimWaverSoundfilesPath = QFileInfo(droppedFolder());
    for (auto _ : state) {
        engine.soundfileFolder.ScanSoundfilesFolder();
        if (Mood::NumSoundfolderFiles != kFiles)
            state.SkipWithError("the scan missed files");
    }
}
BENCHMARK(RescanTenThousand)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
