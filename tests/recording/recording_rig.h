#pragma once

// A playing mood on the offline render with the digital recorder on its tap,
// for the recording tests.

#include "../engine/engine_rig.h"
#include "recording/digital_recorder.h"
#include "recording/recording_formats.h"
#include "state/kept_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cmath>
#include <memory>
#include <string>

namespace RecordingTest {

inline void chooseFormat(int filetype, int compressor, int bits, int rateRow)
{
    RecordingSettings::AudioFiletypeIndex = filetype;
    RecordingSettings::AudioCompressorIndex = compressor;
    RecordingSettings::AudioBitsizeIndex = bits;
    RecordingSettings::AudioSampleRateIndex = rateRow;
}

struct Rig {
    Rig()
    {
        chooseFormat(6, 0, 1, 5);
        recorder.Initialize();
        engine.play(0);
        // The mood's first notes come after a rest: the tests' time starts
        // once it sounds.
        renderUntil(kWarmUp);
    }
    static constexpr double kWarmUp = 5.0;
    // Renders on to `seconds` after the warm-up, letting the writer keep up,
    // as it does in real time.
    void renderTo(double seconds) { renderUntil(kWarmUp + seconds); }
    void renderUntil(double seconds)
    {
        for (double t = engine.timers.now(); t < seconds;) {
            t = std::min(seconds, t + 0.5);
            engine.render(t);
            recorder.waitUntilWritten();
        }
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Files in the folder other than the named ones (temporaries left over).
    QStringList leftovers(const QStringList& expected) const
    {
        QStringList found = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : expected)
            found.removeAll(name);
        return found;
    }

    EngineTest::Rig engine;
    DigitalRecorder recorder { engine.engine().captureTap(), AudioEngine::kSampleRate };
    QTemporaryDir dir;
};

// A sound file as an independent reader (libsndfile's own) sees it.
struct ReadBack {
    explicit ReadBack(const QString& path)
    {
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file)
            return;
        opened = true;
        std::vector<float> block(4096 * static_cast<size_t>(std::max(info.channels, 1)));
        double sum = 0;
        long long count = 0;
        sf_count_t n;
        while ((n = sf_readf_float(file, block.data(), 4096)) > 0) {
            for (sf_count_t i = 0; i < n * info.channels; ++i)
                sum += double(block[static_cast<size_t>(i)]) * block[static_cast<size_t>(i)];
            count += n * info.channels;
            frames += n;
        }
        rms = count > 0 ? std::sqrt(sum / double(count)) : 0;
        sf_close(file);
    }
    bool opened = false;
    SF_INFO info {};
    long long frames = 0;
    double rms = 0;
};

} // namespace RecordingTest
