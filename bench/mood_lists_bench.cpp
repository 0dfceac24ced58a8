// The main window's moods list with 1,000 moods, from a generated mood file
// read as the program reads one: filling the list for the shown theme, one
// sort of its rows by name (alternating the direction, so every sort moves
// rows and writes the order back into the theme), the sort order alone, and
// a scroll through the list with a repaint. Goal: filling and one sort each
// under 50 ms. Offscreen (QT_QPA_PLATFORM=offscreen, SDL_AUDIODRIVER=dummy).
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "engine/timing/timer_service.h"
#include "model/mood.h"
#include "model/mood_lists.h"
#include "moodfile/mood_file.h"
#include "state/window_settings.h"
#include "windows/main/glimwaver_window.h"
#include "windows/main/list_sorting.h"
#include "empty_account.h"

#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRandomGenerator>

#include <memory>
#include <string>

namespace {

constexpr int kMoods = 1000;

// The program started once, its mood file replaced by one of 1,000 moods
// with names of their own, read back and shown in "All Moods".
struct Rig {
    Rig()
    {
        program = std::make_unique<GlimWaverProgram>(timers, SoundfileVoices::Mode::Offline);
        shell = std::make_unique<AppShell>(*program);
        shell->EventOpen(false, QSize(1280, 800));
        window = std::make_unique<GlimWaver>(program->core());
        shell->actions().populate(window->menuBar());
        shell->setMainWindow(window.get());
        QObject::connect(shell.get(), &AppShell::MainWindowWanted, window.get(), [this] { window->SetUp(); });
        if (shell->NewDoc() != 0) {
            why = "the program did not start";
            return;
        }
        Mood::InitMoods(kMoods);
        QRandomGenerator words(41);
        static const char* const parts[] = { "Deep", "Sea", "Rain", "Dawn", "Evening", "Bells", "Forest", "Wind",
            "Chimes", "Night", "River", "Stone", "Mist", "Cloud", "Harbour", "Meadow" };
        for (int m = 0; m < kMoods; ++m) {
            QStringList name;
            for (int w = 0; w < 3; ++w)
                name << QString::fromLatin1(parts[words.bounded(16)]);
            Mood::Name[m] = name.join(QLatin1Char(' ')) + QLatin1Char(' ') + QString::number(m);
        }
        const QString path = MoodsFile::DefaultMoodFilePath();
        MoodsFile::SaveMoodsFile();
        MoodsFile::GetMoodsFile(path);
        window->SetupThemesList(0);
        window->resize(900, 700);
        ok = window->MoodsListbox->RowCount() >= kMoods;
        if (!ok)
            why = "the list shows " + std::to_string(window->MoodsListbox->RowCount()) + " rows, fewer than 1,000";
    }
    ~Rig()
    {
        shell->EventClose();
        window.reset();
        shell.reset();
        program.reset();
    }

    EmptyAccount account;
    VirtualTimerService timers;
    std::unique_ptr<GlimWaverProgram> program;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<GlimWaver> window;
    bool ok = false;
    std::string why;
};

std::unique_ptr<Rig> theRig;

Rig& rig()
{
    if (!theRig)
        theRig = std::make_unique<Rig>();
    return *theRig;
}

void BM_FillMoodsList(benchmark::State& state)
{
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError(r.why.c_str());
        return;
    }
    for (auto _ : state)
        r.window->SetupMoodsList();
    state.counters["rows"] = r.window->MoodsListbox->RowCount();
}
BENCHMARK(BM_FillMoodsList)->Unit(benchmark::kMillisecond);

void BM_SortMoodsListByName(benchmark::State& state)
{
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError(r.why.c_str());
        return;
    }
    int direction = 1;
    for (auto _ : state) {
        MainWindowSettings::MoodsListSortDirection = direction;
        r.window->sortMoodsList(1);
        direction = -direction;
    }
    state.counters["rows"] = r.window->MoodsListbox->RowCount();
}
BENCHMARK(BM_SortMoodsListByName)->Unit(benchmark::kMillisecond);

void BM_SortOrderOnly(benchmark::State& state)
{
    QStringList cells;
    QRandomGenerator random(7);
    for (int i = 0; i < kMoods; ++i)
        cells << QStringLiteral("Mood %1").arg(random.bounded(100000));
    for (auto _ : state)
        benchmark::DoNotOptimize(ListSorting::rowOrder(cells, 1));
}
BENCHMARK(BM_SortOrderOnly)->Unit(benchmark::kMicrosecond);

void BM_ScrollMoodsList(benchmark::State& state)
{
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError(r.why.c_str());
        return;
    }
    ListboxPlus& list = *r.window->MoodsListbox;
    int row = 0;
    for (auto _ : state) {
        row = (row + 40) % kMoods;
        list.setScrollPosition(row);
        benchmark::DoNotOptimize(list.viewport()->grab());
    }
}
BENCHMARK(BM_ScrollMoodsList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchMain<QApplication>(argc, argv, [] {
        benchmark::RunSpecifiedBenchmarks();
        theRig.reset();
    });
}
