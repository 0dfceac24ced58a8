// Opening the mood editor on a mood, and loading another mood into the open
// editor, as a click in the moods list does: the time from the request to
// the window shown and painted with every control loaded, offscreen. The
// issue's target is under 100 ms for each.

#include "core/glimwaver_core.h"
#include "empty_account.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "state/window_settings.h"
#include "windows/editor/edit_moods_window.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void setUpMoods()
{
    Mood::SetupNotes();
    Mood::InitMoods(37);
    Mood::InitInstNames();
    EditorWindowSettings::settings = {};
}

// Made, set up on mood 0, shown and painted; then closed and destroyed
// outside the timing.
void BM_OpenEditorOnAMood(benchmark::State& state)
{
    EmptyAccount account;
    setUpMoods();
    GlimWaverCore core;
    // The moods list highlights mood 0, which the editor edits.
    core.moods().setHighlightedRow(core.moods().rowInShownTheme(0));
    for (auto _ : state) {
        auto editor = std::make_unique<EditMoodsWindow>(core);
        editor->Startup();
        editor->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        editor->close();
        editor.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEditorOnAMood)->Iterations(30)->Unit(benchmark::kMillisecond);

// The open editor follows the moods list's highlight to another mood.
void BM_LoadAnotherMood(benchmark::State& state)
{
    EmptyAccount account;
    setUpMoods();
    GlimWaverCore core;
    EditMoodsWindow editor(core);
    core.moods().setHighlightedRow(core.moods().rowInShownTheme(0));
    editor.Startup();
    QApplication::processEvents();
    int mood = 0;
    for (auto _ : state) {
        mood = mood % 36 + 1;
        editor.InitMoodControls(mood);
        editor.repaint();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LoadAnotherMood)->Iterations(72)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
