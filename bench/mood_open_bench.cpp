// Opening a large mood file, as File > Open Mood File, a file handed to the
// running program and the start-up read of the program's own file do it:
// files of the program's own moods from 50,000 to 150,000 (56 MB). The file
// is read, checked and read into a table of its own on the file work's
// thread; the main thread only takes what it needs of the program to begin,
// and puts the whole table in place at the end. The counters say what that
// costs against the file: file_MB, peak_MB (the peak resident memory the
// open added), main_ms (the CPU time the main thread spent on it: what the
// windows and a stop request wait for), and, for a stop asked for while the
// file is being read, stop_ms (from the request to the reading given up).
// Run one case alone (--benchmark_filter) for a peak of its own.

#include "../tests/large_mood_file.h"
#include "../tests/peak_memory.h"
#include "model/builtin_moods.h"
#include "model/mood.h"
#include "moodfile/file_work.h"
#include "moodfile/mood_file.h"
#include "moodfile/mood_file_notices.h"
#include "services/globals.h"
#include "state/program_folders.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <ctime>

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

// The main thread's CPU time, in milliseconds.
double mainThreadMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A message, which none of these cases should give, goes nowhere.
struct UnshownNotices : NoticeSink {
    UnshownNotices() { MoodFileNotices::hook.install(this); }
    ~UnshownNotices() override { MoodFileNotices::hook.install(nullptr); }
    void tell(const Notice&) override { ++told; }
    int told = 0;
};

// The large file, and the program on its 37 built-in moods with a current
// file of its own, before every run.
struct Files {
    explicit Files(int moods)
    {
        const QByteArray contents = LargeMoodFile(moods);
        bytes = contents.size();
        large = dir.filePath(QStringLiteral("Years.glwv"));
        QFile file(large);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            large.clear();
    }
    void reset()
    {
        FirstRunMoodTable(Mood::NumBuiltinMoods);
        ProgramFolders::GlimWaverPrefsPath = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(ProgramFolders::GlimWaverPrefsPath);
        MoodFileName::MoodsFileName = dir.filePath(QStringLiteral("Current.glwv"));
    }
    QTemporaryDir dir;
    QString large;
    qint64 bytes = 0;
};

void report(benchmark::State& state, const Files& files, double peak, double mainMs)
{
    const double fileMegabytes = static_cast<double>(files.bytes) / kMegabyte;
    state.counters["file_MB"] = fileMegabytes;
    state.counters["peak_MB"] = peak;
    state.counters["peak_per_file_MB"] = peak / fileMegabytes;
    state.counters["main_ms"] = mainMs;
}

// Runs open once an iteration, from the program as reset() and before()
// leave it; the peak memory it added and the main thread's CPU time in it.
template <class Before, class Open>
void measureOpen(benchmark::State& state, Files& files, Before before, Open open)
{
    double peak = 0;
    double mainMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files.reset();
        before();
        const std::optional<PeakMemory> mark = PeakMemory::mark();
        state.ResumeTiming();
        const double started = mainThreadMs();
        open();
        mainMs = std::max(mainMs, mainThreadMs() - started);
        state.PauseTiming();
        if (mark)
            peak = std::max(peak, static_cast<double>(mark->growth()) / kMegabyte);
        state.ResumeTiming();
    }
    report(state, files, peak, mainMs);
}

// File > Open Mood File to the switch done.
void OpenLargeFile(benchmark::State& state)
{
    const int moods = static_cast<int>(state.range(0));
    Files files(moods);
    const UnshownNotices unshown;
    measureOpen(
        state, files, [] {},
        [&files] {
            MoodsFile::Switch2MoodFile(files.large);
            FileWork::WaitServing();
        });
    if (Mood::NumMoods <= moods || MoodFileName::MoodsFileName != files.large || unshown.told != 0)
        state.SkipWithError("the file did not become current");
}

// The program's own mood file read at start-up.
void StartUpReadLargeFile(benchmark::State& state)
{
    const int moods = static_cast<int>(state.range(0));
    Files files(moods);
    const UnshownNotices unshown;
    measureOpen(
        state, files,
        [&files] {
            MoodFileName::MoodsFileName.clear();
            QFile::remove(MoodsFile::DefaultMoodFilePath());
            QFile::copy(files.large, MoodsFile::DefaultMoodFilePath());
        },
        [] { MoodsFile::GetMoodsNameAndFile(); });
    if (Mood::NumMoods <= moods || unshown.told != 0)
        state.SkipWithError("the file was not read");
}

// A quit while the file is being read: the time it waits for the reading to
// be given up (FileWork::StopAll, as the quit calls it), a few moments into
// the reading.
void StopWhileOpening(benchmark::State& state)
{
    Files files(static_cast<int>(state.range(0)));
    const UnshownNotices unshown;
    double longest = 0;
    for (auto _ : state) {
        files.reset();
        MoodsFile::Switch2MoodFile(files.large);
        QThread::msleep(static_cast<unsigned long>(state.range(1)));
        QElapsedTimer stop;
        stop.start();
        FileWork::StopAll();
        const double ms = static_cast<double>(stop.nsecsElapsed()) / 1e6;
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000.0);
        QCoreApplication::processEvents();
        if (Mood::NumMoods != Mood::NumBuiltinMoods || unshown.told != 0)
            state.SkipWithError("the reading given up changed the moods");
    }
    state.counters["stop_ms"] = longest;
    state.counters["file_MB"] = static_cast<double>(files.bytes) / kMegabyte;
}

} // namespace

BENCHMARK(OpenLargeFile)->Arg(50'000)->Arg(150'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StartUpReadLargeFile)->Arg(150'000)->Unit(benchmark::kMillisecond)->Iterations(1);
// 150,000 moods, stopped 0.5, 1.5 and 3 s into the reading (December 2026,
// plain build): in the check, about where the check ends and the reading
// into the table begins, and in that reading.
BENCHMARK(StopWhileOpening)
    ->Args({ 150'000, 500 })
    ->Args({ 150'000, 1500 })
    ->Args({ 150'000, 3000 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    return runBenchMain<QCoreApplication>(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
