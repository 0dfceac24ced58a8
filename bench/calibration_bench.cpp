// The loudness calibration of a SoundFont: the CPU it takes to measure the
// programs played, in the background as the program measures them (at
// normal priority here, so a busy machine does not stretch the run; the CPU
// is the same), with the small font and the one the program prefers. A
// first start plays mood 0, "Bells at Evening", whose three channels play
// one program (0-based 14); "Buddha's Temple" plays three; and every
// program is what a start measured before it measured only what it plays.
// The figure to read is the iteration time: CPU seconds of the whole
// process, whose main thread only waits meanwhile. peak_resident_MB is the
// process's peak so far (the whole run's: run one case alone with
// --benchmark_filter to read its own), resident_after_MB what the process
// holds once the worker has given its memory back.

#include "engine/instruments/program_loudness.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').at(0).toDouble() / 1024;
    return -1;
}

std::vector<int> everyProgram()
{
    std::vector<int> every(128);
    std::iota(every.begin(), every.end(), 0);
    return every;
}

void BM_Calibrates(benchmark::State& state, const char* font, std::vector<int> played)
{
    if (!QFileInfo::exists(QString::fromLatin1(font))) {
        state.SkipWithError("the SoundFont is not installed (Debian packages timgm6mb-soundfont, fluid-soundfont-gm)");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir cache;
        const double start = processCpuSeconds();
        {
            ProgramLoudness loudness(font, ProgramLoudness::Mode::Background, cache.path().toStdString(), false);
            loudness.setQuietStart({});
            loudness.setIdlePriority(false);
            loudness.measurePlayed(played);
            loudness.measureInBackground();
            loudness.waitIdle();
            for (const int program : played)
                if (!loudness.measured(program))
                    state.SkipWithError("the calibration did not complete");
        }
        state.SetIterationTime(processCpuSeconds() - start);
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_resident_MB"] = double(usage.ru_maxrss) / 1024;
    state.counters["resident_after_MB"] = residentMegabytes();
}

} // namespace

int main(int argc, char** argv)
{
    const std::pair<const char*, const char*> fonts[] { { "TimGM6mb", "/usr/share/sounds/sf2/TimGM6mb.sf2" },
        { "FluidR3_GM", "/usr/share/sounds/sf2/FluidR3_GM.sf2" } };
    const std::pair<const char*, std::vector<int>> played[] { { "mood0", { 14 } },
        { "buddhas_temple", { 106, 77, 107 } }, { "every_program", everyProgram() } };
    for (const auto& [fontName, font] : fonts)
        for (const auto& [what, programs] : played)
            benchmark::RegisterBenchmark((std::string("BM_Calibrates/") + fontName + "_" + what).c_str(),
                BM_Calibrates, font, programs)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    return runBenchMain<QCoreApplication>(argc, argv);
}
