// Offline render speed of a built-in mood, beside FluidSynth's own file
// renderer playing the same notes with the same SoundFont, in one run.
// The figure to read is the counter audio_s_per_cpu_s (seconds of audio per
// second of CPU on one core); the engine's cost on top of the synthesizer is
// the ratio of the two.

#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/scales.h"
#include "services/globals.h"
#include "services/random.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <ctime>

// Each benchmark measures CPU seconds itself and hands them to the library as manual time, so the
// counter's rate does not rest on the wall clock. The engine side renders on the calling thread
// and reads that thread's CPU clock. The FluidSynth side first runs the same render once, untimed,
// to capture the notes as MIDI, then starts the renderer as a child process for each iteration and
// reads the CPU time of finished children. Both set the same kSeconds of audio against their time,
// which makes the two counters comparable.
extern char** environ;

namespace {

constexpr double kSeconds = 120;
constexpr int kMood = 0;

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// RUSAGE_CHILDREN covers only children that have ended and been waited for, so a difference of two
// readings gives one child's cost only if the second is taken after waitpid.
double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void setUpModel()
{
    // The fixed seed restarts the random sequence for each render, so that the captured notes can
    // stand for those the engine benchmark plays.
    Random::shared().Seed(11);
    Mood::SetupNotes();
    Mood::InitMoods(Mood::NumBuiltinMoods);
    Mood::InitInstNames();
}

// Renders the mood for kSeconds; with a path, also writes its notes as MIDI.
void renderMood(const QString& midiPath)
{
    setUpModel();
    VirtualTimerService timers;
    MoodEngine engine;
    SoundEngine sound(engine, timers, SoundfileVoices::Mode::Offline);
    // Capture has to be on before play(), or the first notes could be missing from the MIDI file.
    if (!midiPath.isEmpty())
        sound.captureNotes();
    sound.play(kMood);
    OfflineRenderer renderer(sound.audio(), timers);
    float sink = 0;
    // Adding up one sample per block and showing the sum to DoNotOptimize keeps the output in use
    // at almost no cost.
    renderer.renderUntil(kSeconds, [&](const float* p, int) { sink += p[0]; });
    benchmark::DoNotOptimize(sink);
    if (!midiPath.isEmpty()) {
        sound.player().MIDIendCapture();
        sound.player().MIDIcapture().writeFile(midiPath);
    }
}

void BM_EngineRendersMood(benchmark::State& state)
{
    for (auto _ : state) {
        // The span takes in the model setup and the making of the engine as well as the render
        // itself.
        const double start = threadCpuSeconds();
        renderMood({});
        state.SetIterationTime(threadCpuSeconds() - start);
    }
    // Five iterations give 600 seconds of audio; if they took 3 CPU seconds together, the rate
    // would be 200.
    state.counters["audio_s_per_cpu_s"]
        = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FluidSynthRendersSameNotes(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString midi = dir.filePath(QStringLiteral("mood.mid"));
    renderMood(midi);
    const QByteArray font = Synthesizers::GeneralMidiSoundFont().toLocal8Bit();
    const QByteArray midiPath = midi.toLocal8Bit();
    const QByteArray wavPath = dir.filePath(QStringLiteral("out.wav")).toLocal8Bit();
    for (auto _ : state) {
        const double start = childrenCpuSeconds();
        // The array holds bare pointers into the byte arrays above, which must outlive the spawn,
        // and it must end with nullptr.
        const char* argv[] = { "fluidsynth", "-ni", "-q", "-r", "44100", "-F", wavPath.constData(),
            font.constData(), midiPath.constData(), nullptr };
        pid_t pid = 0;
        if (posix_spawnp(&pid, "fluidsynth", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("fluidsynth is not installed");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(childrenCpuSeconds() - start);
    }
    state.counters["audio_s_per_cpu_s"]
        = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_EngineRendersMood)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FluidSynthRendersSameNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
