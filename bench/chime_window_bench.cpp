// The chimes window's share of one core: one frame (the motion's tick, the
// collisions and the repaint) costs this much; at ten frames a second the
// window adds 10 × that per second while shown. Hidden, a tick is skipped.
#include "core/engine_events.h"
#include "core/library_events.h"
#include "core/sound_settings.h"
#include "engine/mood_sound.h"
#include "services/globals.h"
#include "state/window_settings.h"
#include "visual/chime_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

void BM_ChimeFrame(benchmark::State& state)
{
    ChimeWindowSettings::ChimeArrangement = static_cast<int>(state.range(0));
    ChimeWindowSettings::ChimeScale = { 1.0, 1.0 };
    EngineEvents engine;
    MoodEngine sound;
    LibraryEvents library;
    SoundSettings settings(sound, library);
    ChimeWindow window(engine, settings, nullptr);
    window.Startup();
    const bool shown = state.range(1) != 0;
    if (!shown)
        window.hide();
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    NoteEvent chime = NoteEvent::begun(0, 0, 80);
    chime.chime = true;
    for (auto _ : state) {
        if (++n % 3 == 0)
            Q_EMIT engine.NoteChanged(chime); // a note every few frames, as moods play
        window.ChimeTimer();
        if (shown)
            window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Share of one core at ten frames a second, in percent (shown with a
    // seconds suffix because the counter is inverted).
    state.counters["core_share_percent"] = benchmark::Counter(
        0.001, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Linear and circular, shown and hidden, interleaved.
BENCHMARK(BM_ChimeFrame)->Args({ 0, 1 })->Args({ 0, 0 })->Args({ 1, 1 })->Args({ 1, 0 })->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
