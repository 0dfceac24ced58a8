// The colour-scheme table against the size of the file it comes from: time
// and peak memory (VmHWM grown from a mark set just before, clear_refs 5).
// - LoadSchemeFile/N: a well-formed colour-scheme file of N schemes loaded
//   as the preferences window's Load does (WinSchemes::Load, add off), up to
//   the most the table holds (10,000);
// - RefuseSchemeFile: a well-formed file of 1,100,000 schemes (5.5 million
//   lines, 59 MB), refused by its row count;
// - ReadPreferences/N: the preferences file of a start (PrefsFile::GetPrefs)
//   holding N schemes;
// - ReadDamagedPreferences: a preferences file whose "last scheme row" is
//   59,999,999 and last column 0 over 60 million empty lines, read past at a
//   start.
// Counters: file_MB, peak_MB (the most the peak rose above the mark in any
// run) and peak_per_file (peak_MB / file_MB). Target: within a few times
// the file's size, and never more than a few tens of MB for a table the
// program keeps.
#include "engine/mood_sound.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "services/globals.h"
#include "state/prefs_file.h"
#include "state/program_folders.h"
#include "state/win_schemes.h"

#include "file_cost.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

namespace {

// The scheme lines of rows schemes, as Save writes them.
QByteArray schemeRows(int rows)
{
    return QByteArray("my scheme\n&h00979797\n&h00F8FFE5\n&h00FFFFFF\n&h00000000\n").repeated(rows);
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(contents);
    return path;
}

QString schemeFile(const QTemporaryDir& dir, int rows)
{
    return writeFile(dir, QStringLiteral("bench.schm"),
        "ColorSchemeFileV01\n0\n" + QByteArray::number(rows - 1) + "\n4\n" + schemeRows(rows));
}

// Each run starts from the tables of a first run.
template <class Body> void measure(benchmark::State& state, qint64 fileBytes, Body body)
{
    MeasureFileCost(
        state, fileBytes,
        [] {
            WinSchemes::resetModuleState();
            WinSchemes::StartUp();
        },
        body);
}

void LoadSchemeFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = schemeFile(dir, int(state.range(0)));
    measure(state, QFileInfo(path).size(), [&] { benchmark::DoNotOptimize(WinSchemes::Load(path, false)); });
    if (WinSchemes::Colors.rows() != state.range(0))
        state.SkipWithError("the schemes were not taken");
}

void RefuseSchemeFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = schemeFile(dir, 1'100'000);
    measure(state, QFileInfo(path).size(), [&] { benchmark::DoNotOptimize(WinSchemes::Load(path, false)); });
    if (WinSchemes::Colors.rows() != WinSchemes::kBuiltinSchemes)
        state.SkipWithError("the file was not refused");
}

// The preferences as a start reads them, in a folder of their own.
struct Preferences {
    QTemporaryDir dir;
    MoodEngine engine;

    Preferences()
    {
        Globals::resetModuleState();
        ProgramFolders::GlimWaverPrefsPath = dir.filePath(QStringLiteral("config"));
        ProgramFolders::SceneFolderPath = dir.filePath(QStringLiteral("Scenes"));
        QDir().mkpath(ProgramFolders::GlimWaverPrefsPath);
        QDir().mkpath(ProgramFolders::SceneFolderPath);
        Mood::resetModuleState();
        Mood::SetupNotes();
        Mood::InitInstNames();
        Mood::InitMoods(37);
        PrefsFile::setEngine(&engine);
    }
    ~Preferences() { PrefsFile::forgetEngine(&engine); }

    // The lines a save writes, up to and without the scheme table's row
    // bound: the fourth line of G14, the group after the 14th marker.
    static QByteArray beforeTheTable(const QByteArray& written)
    {
        const QList<QByteArray> lines = written.split('\n');
        qsizetype at = 1;
        for (int markers = 0; markers < 14 && at < lines.size(); ++at)
            if (lines.at(at) == "-MoreData-")
                ++markers;
        return lines.mid(0, at + 3).join('\n') + '\n';
    }

    QString write(const QByteArray& contents)
    {
        return writeFile(dir, QStringLiteral("config/") + PrefsFile::kPrefsFileName, contents);
    }
};

void ReadPreferences(benchmark::State& state)
{
    Preferences prefs;
    const int rows = int(state.range(0));
    WinSchemes::StartUp();
    WinSchemes::Colors = Array2D<QVariant>(rows, WinSchemes::kLastColumn + 1);
    for (int r = 0; r < rows; ++r) {
        WinSchemes::Colors(r, 0) = QStringLiteral("my scheme %1").arg(r);
        for (int c = 1; c <= WinSchemes::kLastColumn; ++c)
            WinSchemes::Colors(r, c) = QColor(0x97, 0x97, 0x97);
    }
    PrefsFile::SavePrefsFile();
    const QString path = PrefsFile::PrefsFilePath();
    measure(state, QFileInfo(path).size(), [] { benchmark::DoNotOptimize(PrefsFile::GetPrefs()); });
    if (WinSchemes::Colors.rows() != rows)
        state.SkipWithError("the schemes were not read");
}

void ReadDamagedPreferences(benchmark::State& state)
{
    Preferences prefs;
    WinSchemes::StartUp();
    PrefsFile::SavePrefsFile();
    QFile saved(PrefsFile::PrefsFilePath());
    saved.open(QIODevice::ReadOnly);
    const QByteArray head = Preferences::beforeTheTable(saved.readAll()) + "59999999\n0\n";
    saved.close();
    const QString path = prefs.write(head + QByteArray(60'000'000, '\n'));
    measure(state, QFileInfo(path).size(), [] { benchmark::DoNotOptimize(PrefsFile::GetPrefs()); });
    if (WinSchemes::Colors.rows() != WinSchemes::kBuiltinSchemes)
        state.SkipWithError("the built-in schemes do not serve");
}

} // namespace

BENCHMARK(LoadSchemeFile)->Arg(20)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(RefuseSchemeFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadPreferences)->Arg(20)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadDamagedPreferences)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
