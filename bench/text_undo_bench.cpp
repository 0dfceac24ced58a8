// Undo and redo of a long typing history in the undoable text area: 1,000
// typing runs are recorded with real key events into a window's undo stack,
// then every one of them is undone and redone. The figures to read are
// per_replay (mean time of one Undo or Redo), p999_replay_us and
// slowest_replay_us (the worst single replay, with replays_over_1ms counting
// those above the target), each measured in the thread's processor time;
// the target is every replay under 1 ms.

#include "undo/controls/undoable_text_area.h"
#include "undo/undo_stack.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace {

class BenchWindow : public QWidget, public UndoHost {
public:
    BenchWindow()
        : stack(this)
    {
        setWindowTitle(QStringLiteral("Bench[*]"));
    }
    void setModifiedMark(bool modified) override { setWindowModified(modified); }
    UndoStack stack;
};

// The replaying thread's own processor time: on a machine shared with other
// work the wall clock also counts the time the thread was not running.
double threadMicros()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void key(QWidget* target, int code, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void BM_ReplayTypingRuns(benchmark::State& state)
{
    const int runs = static_cast<int>(state.range(0));
    BenchWindow window;
    auto* area = new UndoableTextArea(&window);
    QObject::connect(area, &UndoableTextArea::Modified, &window,
        [&window](const UndoableActionPtr& action) { window.stack.MakeUndo2(action, QStringLiteral("Notes"), 255); });
    // Each run: a word and a blank, then a line break from the End key's
    // neighbour (an arrow ends the run without changing the text).
    for (int i = 0; i < runs; ++i) {
        for (const QChar c : QStringLiteral("word "))
            key(area, c.unicode() == u' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - u'a'), QString(c));
        if (i % 3 == 2)
            key(area, Qt::Key_Backspace); // some runs are deletions
        key(area, Qt::Key_End);
    }
    const int entries = static_cast<int>(window.stack.actions().size());
    if (entries < runs) {
        state.SkipWithError("the runs were not recorded one action each");
        return;
    }
    double slowest = 0;
    int over = 0;
    std::vector<double> all;
    const auto timed = [&slowest, &over, &all](auto&& replay) {
        const double start = threadMicros();
        replay();
        const std::chrono::duration<double, std::micro> took(threadMicros() - start);
        slowest = std::max(slowest, took.count());
        over += took.count() >= 1000.0 ? 1 : 0;
        all.push_back(took.count());
    };
    for (auto _ : state) {
        for (int i = 0; i < entries; ++i)
            timed([&] { window.stack.Undo(); });
        for (int i = 0; i < entries; ++i)
            timed([&] { window.stack.Redo(); });
    }
    if (!area->toPlainText().startsWith(QStringLiteral("word word")))
        state.SkipWithError("the replays did not restore the text");
    state.counters["entries"] = entries;
    state.counters["per_replay"]
        = benchmark::Counter(2.0 * entries * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["slowest_replay_us"] = slowest;
    state.counters["replays_over_1ms"] = over;
    // A replay slower than this is one in a thousand.
    std::sort(all.begin(), all.end());
    if (!all.empty())
        state.counters["p999_replay_us"] = all[std::min(all.size() - 1, all.size() * 999 / 1000)];
}

} // namespace

BENCHMARK(BM_ReplayTypingRuns)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
