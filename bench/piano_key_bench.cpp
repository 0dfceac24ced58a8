// A computer key pressed on the piano keyboard window to its note sounding
// in the synthesizer: the key event goes to the window, the note goes
// through the core to the engine's command queue, and the synthesizer takes
// it at the start of the next render (64 frames rendered here). The time is
// measured from just before the key event to the render's return, checked
// to have started a voice. The target is under 10 ms. With live
// output the sound server's own buffering comes on top (it is the same for
// every note the program plays).

#include "core/glimwaver_core.h"
#include "engine/audio/audio_engine.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "services/random.h"
#include "state/window_settings.h"
#include "visual/piano_keyboard_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_KeyPressToNoteOn(benchmark::State& state)
{
    Random::shared().Seed(7);
    Mood::SetupNotes();
    Mood::InitMoods(37);
    Mood::InitInstNames();
    QTemporaryDir banks;
    Synthesizers::setSoundFontFolders({ QStringLiteral("/usr/share/sounds/sf2") });
    Synthesizers::setSoundFontFile(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
    Synthesizers::setBanksFolder(banks.path());
    VirtualTimerService timers;
    GlimWaverCore core;
    SoundEngine sound(core.engine(), timers, SoundfileVoices::Mode::Offline);
    OfflineRenderer renderer(sound.audio(), timers);
    core.engineStarted();
    sound.play(0);
    core.player().setPlaying(false); // only the keyboard sounds
    double t = 4;
    const auto sink = [](const float* p, int) { benchmark::DoNotOptimize(p[0]); };
    renderer.renderUntil(t, sink);

    KeyboardSettings::pianoAllInst = true;
    KeyboardSettings::pianoInstNum = 0;
    PianoKeyboardWindow window(core);
    window.StartUp(nullptr);
    QApplication::processEvents();
    const double block = 64.0 / 44100.0;
    long long missed = 0;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
        const auto start = std::chrono::steady_clock::now();
        QApplication::sendEvent(&window, &press);
        t += block;
        renderer.renderUntil(t, sink);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (sound.audio().activeVoices() == 0)
            ++missed;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
        QApplication::sendEvent(&window, &release);
        t += 1.5; // the note dies away
        renderer.renderUntil(t, sink);
    }
    state.counters["notes_not_started"] = double(missed);
    window.close();
    core.engineStopping();
}
BENCHMARK(BM_KeyPressToNoteOn)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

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
