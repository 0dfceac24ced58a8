// The first start's loudness calibration of a SoundFont: the CPU it takes to
// measure every program, in the background as the program measures them (at
// normal priority here, so a busy machine does not stretch the run; the CPU
// is the same), with the small font and the one the program prefers. The
// figure to read is the iteration time: CPU seconds of the whole process,
// whose main thread only waits meanwhile. peak_resident_MB is the process's
// peak so far.

#include "engine/instruments/program_loudness.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_CalibratesEveryProgram(benchmark::State& state, const char* font)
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
            loudness.measureInBackground();
            if (!loudness.complete(true))
                state.SkipWithError("the calibration did not complete");
        }
        state.SetIterationTime(processCpuSeconds() - start);
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_resident_MB"] = double(usage.ru_maxrss) / 1024;
}

} // namespace

BENCHMARK_CAPTURE(BM_CalibratesEveryProgram, TimGM6mb, "/usr/share/sounds/sf2/TimGM6mb.sf2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_CalibratesEveryProgram, FluidR3_GM, "/usr/share/sounds/sf2/FluidR3_GM.sf2")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    return runBenchMain<QCoreApplication>(argc, argv);
}
