// Offline render speed of a built-in mood's three instruments with 32
// intermittent, pan-swept soundfiles, beside the same mood's instruments
// alone, in one run. The figure to read is audio_s_per_cpu_s (seconds of
// audio per second of CPU, all threads of the process, so the soundfile
// decoder thread counts too); setup_cpu_s is the engine's start and the mood
// load, which decodes the soundfiles; decoded_MB is what the whole decoded
// soundfiles hold. Uses the built-in soundfiles of the build (target
// builtin-soundfiles).

#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/sound_engine.h"
#include "engine/sound_switches.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/timer_service.h"
#include "model/builtin_moods.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/mood_column.h"
#include "model/scales.h"
#include "model/soundfile_groups.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/random.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr double kSeconds = 120;
constexpr int kMood = 0;

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Mood kMood with 32 soundfiles (the 21 built-in ones, then the first 11
// again), intermittent with short periods and fades so that the fade machine
// works all the time, spread across the stereo field and swept.
QString thirtyTwoSoundfiles()
{
    const QStringList& names = Mood::BuiltinSoundfileNames();
    QStringList entries;
    for (int e = 0; e < Mood::kMaxSoundfiles; ++e) {
        Mood::SoundfileEntry entry;
        entry.settings = { 2, 8, 60, -100 + (e * 200) / 31, 4, 12, 3, 1, 0, 0, 0, 0 };
        entry.name = names.at(e % names.size());
        entries << entry.format();
    }
    return entries.join(GlobalMethods::FileSeparator);
}

void BM_RenderMood(benchmark::State& state)
{
    const bool withSoundfiles = state.range(0) != 0;
    const QString folder = MoodSound::BuiltinSoundfilesFolder();
    if (withSoundfiles && folder.isEmpty()) {
        state.SkipWithError("no built-in soundfiles: build the target builtin-soundfiles first");
        return;
    }
    double setupSeconds = 0;
    int opened = 0;
    double decodedMegabytes = 0;
    for (auto _ : state) {
        const double start = processCpuSeconds();
        Random::shared().Seed(11);
        Mood::SetupNotes();
        Mood::InitMoods(Mood::NumBuiltinMoods);
        Mood::InitInstNames();
        MoodSound::resetModuleState();
        MoodEngine engine;
        SoundSwitches::RandomStartVolume = true;
        engine.play.MasterVolSet = 80;
        Mood::Set(kMood, PlaySoundfiles) = withSoundfiles ? 1 : 0;
        Mood::Set(kMood, SoundfilesVolume) = 80;
        Mood::Set(kMood, SoundfileMotionEnable) = 1;
        Mood::Set(kMood, SoundfileMotionType) = 0;
        Mood::Set(kMood, SoundfileMotionPeriod) = 20;
        Mood::SoundFileList[kMood] = withSoundfiles ? thirtyTwoSoundfiles() : Mood::kNoSoundfileList;
        engine.soundfiles.GlimWaverSoundfilesPath = QFileInfo(withSoundfiles ? folder : QString());

        VirtualTimerService timers;
        SoundEngine sound(engine, timers, SoundfileVoices::Mode::Offline);
        sound.play(kMood);
        opened = engine.soundfiles.NumSoundfiles;
        decodedMegabytes = static_cast<double>(sound.soundfileVoices().decodedBytes()) / (1024.0 * 1024.0);
        const double rendering = processCpuSeconds();
        setupSeconds += rendering - start;

        OfflineRenderer renderer(sound.audio(), timers);
        float sink = 0;
        renderer.renderUntil(kSeconds, [&](const float* p, int) { sink += p[0]; });
        benchmark::DoNotOptimize(sink);
        state.SetIterationTime(processCpuSeconds() - rendering);
    }
    const double iterations = double(state.iterations());
    state.counters["audio_s_per_cpu_s"]
        = benchmark::Counter(kSeconds * iterations, benchmark::Counter::kIsRate);
    state.counters["setup_cpu_s"] = setupSeconds / iterations;
    state.counters["soundfiles"] = opened;
    state.counters["decoded_MB"] = decodedMegabytes;
}

} // namespace

BENCHMARK(BM_RenderMood)
    ->ArgName("soundfiles")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
