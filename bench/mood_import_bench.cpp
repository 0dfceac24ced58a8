// Importing mood files into the 37 built-in moods: a file of 1,000 moods
// read from disk, checked and merged (MoodImport::AddAMoodFile), as a drop or
// "Add Mood File(s)..." does it, and the check and merge alone in memory;
// then files of the program's own moods from 10,000 to 150,000 (56 MB), and
// a file that names a million moods of one short line each, which is refused.
// The large ones count the file's size, the peak resident memory the import
// added (file_MB, peak_MB, peak_per_file_MB) and the time per mood: an import
// costs time and memory in proportion to the file, a refusal next to nothing.
// Run one case alone (--benchmark_filter) for a peak of its own.

#include "../tests/large_mood_file.h"
#include "../tests/peak_memory.h"
#include "engine/mood_sound.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "moodfile/mood_file_notices.h"
#include "moodfile/mood_import.h"
#include "services/globals.h"
#include "state/time_of_day_table.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kMoods = 1000;
constexpr double kMegabyte = 1024.0 * 1024.0;

void setUpTable(int moods)
{
    FirstRunMoodTable(moods);
}

// A file of the program's own moods with names of their own, so every one is
// appended.
QByteArray moodFile(int moods)
{
    return LargeMoodFile(moods);
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return {};
    return path;
}

void ImportFile(benchmark::State& state)
{
    const QByteArray contents = moodFile(kMoods);
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("Thousand.glwv"), contents);
    MoodEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        setUpTable(Mood::NumBuiltinMoods);
        state.ResumeTiming();
        benchmark::DoNotOptimize(MoodImport::AddAMoodFile(engine, path));
    }
    if (Mood::NumMoods != Mood::NumBuiltinMoods + kMoods)
        state.SkipWithError("the moods were not appended");
}

void ParseAndMerge(benchmark::State& state)
{
    const QByteArray contents = moodFile(kMoods);
    for (auto _ : state) {
        state.PauseTiming();
        setUpTable(Mood::NumBuiltinMoods);
        state.ResumeTiming();
        const MoodImport::ParseOutcome parsed = MoodImport::Parse(contents);
        benchmark::DoNotOptimize(MoodImport::Merge(*parsed.file));
    }
}

// The refusal's message, which the program shows, goes nowhere here.
struct UnshownNotices : NoticeSink {
    UnshownNotices() { MoodFileNotices::hook.install(this); }
    ~UnshownNotices() override { MoodFileNotices::hook.install(nullptr); }
    void tell(const Notice&) override { }
};

// Adds the file at path to the built-in moods, as "Add Mood File(s)..." does;
// the counters say what it cost against the file's size.
void addMeasured(benchmark::State& state, const QString& path, qint64 fileBytes, int expectedMoods)
{
    const UnshownNotices unshown;
    MoodEngine engine;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setUpTable(Mood::NumBuiltinMoods);
        const std::optional<PeakMemory> mark = PeakMemory::mark();
        state.ResumeTiming();
        benchmark::DoNotOptimize(MoodImport::AddAMoodFile(engine, path));
        state.PauseTiming();
        if (mark)
            peak = std::max(peak, static_cast<double>(mark->growth()) / kMegabyte);
        state.ResumeTiming();
    }
    if (Mood::NumMoods != expectedMoods)
        state.SkipWithError("the moods are not what the file should give");
    state.counters["file_MB"] = static_cast<double>(fileBytes) / kMegabyte;
    state.counters["peak_MB"] = peak;
    state.counters["peak_per_file_MB"] = peak / (static_cast<double>(fileBytes) / kMegabyte);
}

void ImportLargeFile(benchmark::State& state)
{
    const int moods = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QByteArray contents = moodFile(moods);
    const QString path = writeFile(dir, QStringLiteral("Large.glwv"), contents);
    addMeasured(state, path, contents.size(), Mood::NumBuiltinMoods + moods);
    state.counters["us_per_mood"] = benchmark::Counter(static_cast<double>(moods),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// "1.3", a million moods, no parameters, then a million lines "Mood": a
// count its 5 MB cannot hold as a table.
void RefuseCountBeyondTheFile(benchmark::State& state)
{
    constexpr int kNamed = 1'000'000;
    QByteArray contents = QByteArrayLiteral("1.3\n1000000\n0\n");
    contents.reserve(contents.size() + 5 * kNamed);
    for (int m = 0; m < kNamed; ++m)
        contents += "Mood\n";
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("Million.glwv"), contents);
    addMeasured(state, path, contents.size(), Mood::NumBuiltinMoods);
}

} // namespace

BENCHMARK(ImportFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportLargeFile)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(150'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(RefuseCountBeyondTheFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
