// Keys in the open mood editor, each sent to the control that has the focus
// as Qt hands a key over, offscreen: an arrow in the scales list, which
// moves the list's highlight and not the focus, and Tab, which moves the
// focus along the window's reading order, readied for that move.

#include "bench_main.h"
#include "controls/listbox/listbox_plus.h"
#include "core/glimwaver_core.h"
#include "empty_account.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "state/window_settings.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/shared_page.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

// A press and its release, delivered to the focused control.
void key(Qt::Key which)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return;
    QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    QKeyEvent release(QEvent::KeyRelease, which, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
}

// The built-in moods in a fresh account.
struct FreshMoods {
    FreshMoods()
    {
        Mood::SetupNotes();
        Mood::InitMoods(37);
        Mood::InitInstNames();
        EditorWindowSettings::settings = {};
    }
    EmptyAccount account;
};

// The editor open on mood 0's shared page, in front, the scales list focused.
struct OpenEditor {
    OpenEditor()
    {
        core.moods().setHighlightedRow(core.moods().rowInShownTheme(0));
        editor.Startup();
        editor.ChangePanels(1);
        QApplication::setActiveWindow(&editor);
        static_cast<QWidget*>(editor.sharedPage->ScalesListbox)->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    FreshMoods moods;
    GlimWaverCore core;
    EditMoodsWindow editor { core };
};

// Down, then Up: the highlight goes and comes back, the focus stays.
void BM_ArrowInAList(benchmark::State& state)
{
    OpenEditor open;
    for (auto _ : state) {
        key(Qt::Key_Down);
        key(Qt::Key_Up);
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_ArrowInAList)->Iterations(500)->Unit(benchmark::kMicrosecond);

// Tab from control to control round the page.
void BM_TabAlongThePage(benchmark::State& state)
{
    OpenEditor open;
    for (auto _ : state)
        key(Qt::Key_Tab);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TabAlongThePage)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchMain<QApplication>(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
