// Importing a mood file of 1,000 moods into the 37 built-in ones: the file
// read from disk, checked and merged (MoodImport::AddAMoodFile), as a drop or
// "Add Mood File(s)..." does it, and the check and merge alone in memory.

#include "engine/mood_sound.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "moodfile/mood_file_layout.h"
#include "moodfile/mood_import.h"
#include "services/globals.h"
#include "state/time_of_day_table.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <numeric>

namespace {

constexpr int kMoods = 1000;

void setUpTable(int moods)
{
    Globals::resetModuleState();
    Mood::resetModuleState();
    ScheduleTable::resetModuleState();
    Mood::SetupNotes();
    Mood::InitInstNames();
    Mood::InitMoods(moods);
}

// A file of 1,000 moods with names of their own, so every one is appended.
QByteArray thousandMoodFile()
{
    setUpTable(kMoods);
    for (int m = 0; m < kMoods; ++m)
        Mood::Name[m] = QStringLiteral("Imported mood %1").arg(m);
    std::vector<int> indices(kMoods);
    std::iota(indices.begin(), indices.end(), 0);
    return MoodFileLayout::Write(indices);
}

void ImportFile(benchmark::State& state)
{
    const QByteArray contents = thousandMoodFile();
    QTemporaryDir dir;
    const QString path = dir.filePath("Thousand.glwv");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    file.close();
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
    const QByteArray contents = thousandMoodFile();
    for (auto _ : state) {
        state.PauseTiming();
        setUpTable(Mood::NumBuiltinMoods);
        state.ResumeTiming();
        const MoodImport::ParseOutcome parsed = MoodImport::Parse(contents);
        benchmark::DoNotOptimize(MoodImport::Merge(*parsed.file));
    }
}

} // namespace

BENCHMARK(ImportFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndMerge)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
