// Resident memory while the playing program switches between two large
// SoundFonts, ten times, the way the Synths page switches them (the mood's
// synthesizer loaded by number, the engine swapping the new bank in at its
// place in the sound).
//
// The fonts are made at the start in /tmp and deleted at the end: two
// General-MIDI-like SoundFonts of 140 MB each, 128 presets with their own
// instruments and samples, so a preset's samples are a 128th of the font as
// in a real one. Two runs:
// - mood: mood 0 plays on, its instruments taken from each font in turn;
// - every_instrument: after each switch every preset of the font is played
//   once as well, so its whole sample data is resident before the next
//   switch (a long session through many moods comes to that).
// VmRSS is sampled every 2 ms while switching, and the kernel's own peak
// (VmHWM, reset before switching) read at the end; the counters give both
// against the larger font's file size plus 60 MB.
#include "app/program.h"
#include "engine/audio/audio_engine.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"

#include "empty_account.h"
#include "soundfont_writer.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr double kAllowanceMegabytes = 60.0;
constexpr int kSwitches = 10;

// The two fonts, made once for the whole program.
struct LargeFonts {
    QTemporaryDir dir { QStringLiteral("/tmp/glimwaver-fonts-XXXXXX") };
    qint64 largestBytes = 0;
    bool made = false;

    LargeFonts()
    {
        // 128 presets x 4 zones x (143,314 + 46) frames x 2 bytes: 140 MiB of samples.
        SoundFontWriter::GeneralMidiFont font;
        font.framesPerSample = 143360 - SoundFontWriter::GeneralMidiFont::kGuardFrames;
        made = dir.isValid();
        for (int i = 0; made && i < 2; ++i) {
            font.name = "Synthetic GM " + QByteArray::number(i + 1);
            font.seed = unsigned(i + 1);
            const QString path = dir.filePath(QStringLiteral("gm%1.sf2").arg(i + 1));
            made = SoundFontWriter::writeGeneralMidiFont(path, font);
            largestBytes = std::max(largestBytes, QFileInfo(path).size());
        }
    }
};
LargeFonts* fonts = nullptr;

double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = field;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
    return -1;
}

// The kernel's peak resident size starts again from the present one.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Samples VmRSS on a thread of its own and keeps the largest.
class ResidentSampler {
public:
    ResidentSampler()
        : m_thread([this] {
            while (!m_stop.load()) {
                const double now = statusMegabytes("VmRSS:");
                if (now > m_peak.load())
                    m_peak.store(now);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {
    }
    ~ResidentSampler() { stop(); }
    double stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        return m_peak.load();
    }

private:
    std::atomic<bool> m_stop { false };
    std::atomic<double> m_peak { 0 };
    std::thread m_thread;
};

// A new account whose banks folder holds the two fonts.
struct FontsAccount : EmptyAccount {
    FontsAccount() { Synthesizers::setBanksFolder(fonts->dir.path()); }
    ~FontsAccount() { Synthesizers::restoreDefaultFolders(); }
};

void BM_SwitchingTwoLargeFontsWhilePlaying(benchmark::State& state)
{
    if (fonts == nullptr || !fonts->made) {
        state.SkipWithError("the fonts could not be written to /tmp");
        return;
    }
    const bool everyInstrument = state.range(0) != 0;
    for (auto _ : state) {
        FontsAccount account;
        VirtualTimerService timers;
        GlimWaverProgram program(timers, SoundfileVoices::Mode::Offline);
        if (program.start() != 0) {
            state.SkipWithError("the program did not start");
            return;
        }
        AudioEngine& audio = program.engine()->audio();
        OfflineRenderer renderer(audio, timers);
        double now = 5;
        renderer.renderUntil(now, [](const float*, int) { });
        const double before = statusMegabytes("VmRSS:");

        resetPeak();
        ResidentSampler sampler;
        bool switched = true;
        for (int i = 0; i < kSwitches && switched; ++i) {
            // Devices 2 and 3 are the two fonts of the banks folder.
            const int synth = 2 + i % 2;
            program.core().engine().LoadSynth(synth);
            switched = MoodSound::synthNum == synth;
            now += 3;
            renderer.renderUntil(now, [](const float*, int) { });
            if (!everyInstrument)
                continue;
            // Channel 5 is none of the mood's; each preset sounds briefly.
            for (int preset = 0; preset < 128; ++preset) {
                audio.post({ SynthCommand::Kind::ProgramSelect, 5, preset, 0, 0 });
                audio.post({ SynthCommand::Kind::NoteOn, 5, 40 + preset % 48, 90, 0 });
                now += 0.02;
                renderer.renderUntil(now, [](const float*, int) { });
                audio.post({ SynthCommand::Kind::NoteOff, 5, 40 + preset % 48, 0, 0 });
            }
        }
        const double sampled = sampler.stop();
        const double kernelPeak = statusMegabytes("VmHWM:");
        if (!switched) {
            state.SkipWithError("a font did not load");
            return;
        }
        const double font = static_cast<double>(fonts->largestBytes) / kMegabyte;
        const double peak = std::max(sampled, kernelPeak);
        state.counters["font_MB"] = font;
        state.counters["limit_MB"] = font + kAllowanceMegabytes;
        state.counters["before_MB"] = before;
        state.counters["peak_rss_MB"] = sampled;
        state.counters["peak_hwm_MB"] = kernelPeak;
        state.counters["after_MB"] = statusMegabytes("VmRSS:");
        state.counters["within_limit"] = peak < font + kAllowanceMegabytes ? 1 : 0;
        program.quit();
    }
}
BENCHMARK(BM_SwitchingTwoLargeFontsWhilePlaying)
    ->ArgName("every_instrument")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runBenchMain<QCoreApplication>(argc, argv, [] {
        // Made before anything is measured; the folder and both fonts go at the end.
        auto made = std::make_unique<LargeFonts>();
        fonts = made.get();
        benchmark::RunSpecifiedBenchmarks();
        fonts = nullptr;
    });
}
