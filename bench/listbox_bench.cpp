// The program's list with many rows: filling 10,000 rows of 4 columns, a
// scroll through them, and a sort by a column. Run offscreen:
//   QT_QPA_PLATFORM=offscreen ./bench/listbox_bench
// Targets on the build machine: a fill under 50 ms, a sort under 20 ms.
#include "controls/listbox/listbox_plus.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 4;

QStringList rowTexts(int row)
{
    // Mood-list-like texts in a scrambled order, so the sort has work to do.
    const quint32 key = (static_cast<quint32>(row) * 2654435761u) % 100000u;
    return { QStringLiteral("Mood %1").arg(key, 5, 10, QLatin1Char('0')), QStringLiteral("%1:%2").arg(row % 90).arg(row % 60, 2, 10, QLatin1Char('0')),
        QStringLiteral("Theme %1").arg(row % 37), QString::number(row) };
}

std::unique_ptr<ListboxPlus> shownList()
{
    auto list = std::make_unique<ListboxPlus>();
    list->setColumnCount(kColumns);
    list->setHasHeading(true);
    list->setDefaultRowHeight(18);
    list->resize(500, 400);
    list->show();
    QCoreApplication::processEvents();
    return list;
}

void fill(ListboxPlus& list)
{
    for (int r = 0; r < kRows; ++r)
        list.AddRow(rowTexts(r));
}

void BM_Fill10000Rows(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto list = shownList();
        state.ResumeTiming();
        fill(*list);
        // The list lays its rows out once, before it next paints.
        list->setScrollPosition(0);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Fill10000Rows)->Unit(benchmark::kMillisecond);

void BM_ScrollThrough10000Rows(benchmark::State& state)
{
    auto list = shownList();
    fill(*list);
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        // A page at a time, painting each page.
        for (int top = 0; top < kRows; top += 20) {
            list->setScrollPosition(top);
            list->viewport()->repaint();
        }
        benchmark::DoNotOptimize(bar->value());
    }
}
BENCHMARK(BM_ScrollThrough10000Rows)->Unit(benchmark::kMillisecond);

void BM_Sort10000Rows(benchmark::State& state)
{
    auto list = shownList();
    fill(*list);
    int column = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round sorts a column that is not yet in order.
        column = column == 0 ? 2 : 0;
        list->setSortedColumn(column);
        state.ResumeTiming();
        list->Sort();
    }
}
BENCHMARK(BM_Sort10000Rows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
