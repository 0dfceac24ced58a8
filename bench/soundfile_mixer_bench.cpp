// Offline rendering with 32 soundfile voices: decoded whole, streamed from
// disk, and streamed with rate conversion. Frames per second of CPU time are
// the figure to watch; real time is 44100.
#include "engine/audio/audio_engine.h"
#include "engine/soundfiles/soundfile_voices.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include <sndfile.h>

namespace {

// Writes eight stereo files, opens looping voices over them and times nothing but the rendering;
// fixtures, voices and their settings are ready before the first iteration. The benchmark's
// arguments pick the path the samples take, by way of the file rate and the length up to which a
// file is decoded whole. That threshold is set before the first voice is opened, so it is in place
// for each of them.
constexpr int kVoices = SoundfileMixer::kMaxVoices;
constexpr int kBlock = 512;

// Samples are interleaved left and right, and the peak of 0.4 + 0.1 stays well inside full scale,
// so the 16-bit conversion does not clip. Eight seconds at 44100 Hz make 86 full blocks and one of
// 544 frames.
bool writeTexture(const QString& path, int rate, double seconds, int seed)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const long long frames = static_cast<long long>(seconds * rate);
    std::vector<float> block(2 * 4096);
    for (long long at = 0; at < frames; at += 4096) {
        const long long n = std::min<long long>(4096, frames - at);
        for (long long i = 0; i < n; ++i) {
            const double t = static_cast<double>(at + i);
            block[2 * i]
                = static_cast<float>(0.4 * std::sin(t * (0.01 + 0.001 * seed)) + 0.1 * std::sin(t * 0.37));
            block[2 * i + 1] = static_cast<float>(0.4 * std::sin(t * (0.013 + 0.001 * seed)));
        }
        sf_writef_float(file, block.data(), n);
    }
    sf_close(file);
    return true;
}

// args: file rate, whole-decode threshold in seconds (files are 8 s long).
void BM_Render32Voices(benchmark::State& state)
{
    const int rate = static_cast<int>(state.range(0));
    const double wholeSeconds = static_cast<double>(state.range(1));
    QTemporaryDir dir;
    std::vector<QString> paths;
    for (int i = 0; i < 8; ++i) {
        paths.push_back(dir.filePath(QStringLiteral("texture%1.wav").arg(i)));
        if (!writeTexture(paths.back(), rate, 8.0, i)) {
            state.SkipWithError("cannot write the fixtures");
            return;
        }
    }
    AudioEngine engine;
    SoundfileVoices voices(engine.soundfileMixer(), SoundfileVoices::Mode::Offline);
    voices.setWholeDecodeSeconds(wholeSeconds);
    // Declared after the engine and voices, so an early return also destroys the sounds first.
    std::vector<std::unique_ptr<SoundfileSound>> sounds;
    for (int i = 0; i < kVoices; ++i) {
        // With 32 voices over eight files, four share each one: voices 0, 8, 16 and 24 all open
        // the first.
        auto sound = voices.open(paths[static_cast<size_t>(i) % paths.size()]);
        if (!sound) {
            state.SkipWithError("cannot open a voice");
            return;
        }
        // Over 32 voices the volume runs from 20 to 82 and the pan from -96 to 90, so the voices
        // differ in both.
        sound->SetVolume(20 + i * 2);
        sound->SetPan(i * 6 - 96);
        sound->PlayLooping();
        sounds.push_back(std::move(sound));
    }
    std::vector<float> out(2 * kBlock);
    // At 44100 Hz the inner loop takes 87 blocks, the first whole number that covers a second.
    for (auto _ : state) {
        // One second of sound per iteration.
        for (int done = 0; done < AudioEngine::kSampleRate; done += kBlock)
            engine.render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * AudioEngine::kSampleRate);
    // Read while the sounds are still open, so it shows what the playing voices hold decoded.
    state.counters["decodedMB"] = static_cast<double>(voices.decodedBytes()) / (1024.0 * 1024.0);
    sounds.clear();
}

// UseRealTime bases the iteration count and the items per second on wall time.
BENCHMARK(BM_Render32Voices)
    ->ArgNames({ "rate", "wholeUpTo" })
    ->Args({ 44100, 30 }) // decoded whole, shared
    ->Args({ 44100, 1 }) // streamed
    ->Args({ 48000, 1 }) // streamed and converted
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
