// Writing and reading a mood file of 1,000 moods: to and from a real file
// (the program's own SaveMoodsFile and GetMoodsFile, with the replace through
// a temporary file and the steps after a read), and the layout alone in memory.

#include "../tests/large_mood_file.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_tables.h"
#include "model/scales.h"
#include "moodfile/mood_file.h"
#include "moodfile/mood_file_layout.h"
#include "services/globals.h"
#include "state/time_of_day_table.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <numeric>

namespace {

constexpr int kMoods = 1000;

std::vector<int> allMoods()
{
    std::vector<int> indices(kMoods);
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

void setUpTable()
{
    FirstRunMoodTable(kMoods);
    // Fractions, as edited moods have them.
    for (int m = 0; m < kMoods; ++m)
        Mood::Set(m, MusicalKey) += 0.25 * (m % 4);
}

void WriteFile(benchmark::State& state)
{
    setUpTable();
    QTemporaryDir dir;
    MoodFileName::MoodsFileName = dir.filePath("Bench.glwv");
    const std::vector<int> indices = allMoods();
    for (auto _ : state)
        benchmark::DoNotOptimize(MoodsFile::SaveMoodsFile(indices));
    state.counters["bytes"] = static_cast<double>(QFileInfo(MoodFileName::MoodsFileName).size());
}

void ReadFile(benchmark::State& state)
{
    setUpTable();
    QTemporaryDir dir;
    MoodFileName::MoodsFileName = dir.filePath("Bench.glwv");
    MoodsFile::SaveMoodsFile(allMoods());
    for (auto _ : state) {
        MoodsFile::GetMoodsFile(MoodFileName::MoodsFileName);
        benchmark::DoNotOptimize(Mood::NumMoods);
    }
    if (Mood::NumMoods != kMoods)
        state.SkipWithError("the file did not read back");
}

void WriteLayout(benchmark::State& state)
{
    setUpTable();
    const std::vector<int> indices = allMoods();
    for (auto _ : state)
        benchmark::DoNotOptimize(MoodFileLayout::Write(indices));
}

void ReadLayout(benchmark::State& state)
{
    setUpTable();
    const QByteArray contents = MoodFileLayout::Write(allMoods());
    for (auto _ : state)
        benchmark::DoNotOptimize(MoodFileLayout::Read(contents));
}

} // namespace

BENCHMARK(WriteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLayout)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
