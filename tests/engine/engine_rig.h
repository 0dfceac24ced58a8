#pragma once

// The sound engine assembled as the program's start-up does, on virtual time
// with an offline renderer, for the engine's tests.

#include "engine/audio/audio_engine.h"
#include "engine/timing/carbon_timer.h"
#include "engine/engine_host.h"
#include "engine/mood_sound.h"
#include "engine/output/offline_renderer.h"
#include "engine/instruments/qt_note_player.h"
#include "engine/sound_engine.h"
#include "engine/instruments/synthesizers.h"
#include "engine/timing/timer_service.h"
#include "engine/volume_control.h"
#include "model/instrument_names.h"
#include "model/mood.h"
#include "model/note_selection.h"
#include "model/scales.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/random.h"
#include "state/player_values.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace EngineTest {

inline const char* kSoundFontFolder = "/usr/share/sounds/sf2";

// The model's and the engine's state back to their first run, with the
// built-in moods and instrument names, and failures recorded instead of
// ending the program.
inline void resetState(QStringList& reported)
{
    ErrorReporter::resetForTests();
    ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
    ErrorReporter::setPresenter([&reported](const QString&, const QString& message) { reported << message; });
    Globals::resetModuleState();
    Mood::resetModuleState();
    Mood::resetNoteSelectionStores();
    MoodSound::resetModuleState();
    keptPlayerValues() = {};
    MoodSound::setHost(nullptr);
    Mood::SetupNotes();
    Mood::InitMoods(37);
    Mood::InitInstNames();
}

// A rig made without its sound engine, for a test whose core owns the mood
// engine: SoundOn, made right after the core, starts it on the core's engine.
struct WithoutSound { };

// Start-up in the program's order: note player, timer registry, engine
// start, synthesizer, mood. Nothing has rendered yet; render() moves time.
// Failure reports collect in `reported`; a test that expects one checks and
// clears it, since any report left at the end fails the test.
class Rig {
public:
    explicit Rig(double seed = 7)
        : Rig(WithoutSound {}, seed)
    {
        start(moodEngine);
    }
    // The program state reset as for a rig, the sound engine not yet made.
    explicit Rig(WithoutSound, double seed = 7)
    {
        resetState(reported);
        Random::shared().Seed(seed);
        Synthesizers::setSoundFontFolders({ QString::fromLatin1(kSoundFontFolder) });
        // The small font whether or not FluidR3_GM is installed.
        Synthesizers::setSoundFontFile(QString::fromLatin1(kSoundFontFolder) + QStringLiteral("/TimGM6mb.sf2"));
        Synthesizers::setBanksFolder(banks.path());
    }
    // The sound engine on engine, and the renderer; stop() takes them away.
    void start(MoodEngine& engine)
    {
        sound = std::make_unique<SoundEngine>(engine, timers, SoundfileVoices::Mode::Offline);
        renderer = std::make_unique<OfflineRenderer>(sound->audio(), timers);
    }
    void stop()
    {
        renderer.reset();
        sound.reset();
    }
    ~Rig()
    {
        // A failure report the test did not take (and clear) is a fault.
        EXPECT_TRUE(reported.isEmpty()) << "unexpected failure reports: "
                                        << reported.join(QStringLiteral("; ")).toStdString();
        renderer.reset();
        sound.reset();
        MoodSound::setHost(nullptr);
        Synthesizers::restoreDefaultFolders();
        ErrorReporter::resetForTests();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // LoadSynth, SetMood(mood) and the program-wide timers.
    void play(int mood) { sound->play(mood); }

    // Captures every note from now on, on the virtual clock.
    void capture() { sound->captureNotes(); }
    const std::vector<MidiCapture::ChannelEvent>& events() const { return player().MIDIcapture().events(); }

    // Renders until virtual time `seconds`, appending the samples.
    void render(double seconds)
    {
        // Room for it all at once: growing as it goes copies minutes of
        // samples again at every doubling. Still at least doubling, for the
        // tests that render a little at a time.
        const auto needed
            = 2 * (static_cast<size_t>(std::max(0.0, std::ceil(seconds * AudioEngine::kSampleRate))) + 4096);
        if (needed > samples.capacity())
            samples.reserve(std::max(needed, 2 * samples.capacity()));
        renderer->renderUntil(
            seconds, [this](const float* p, int n) { samples.insert(samples.end(), p, p + 2 * n); });
    }

    // Root mean square of the interleaved samples from second `from` to `to`.
    double rms(double from, double to) const { return rmsOf(samples, from, to); }
    static double rmsOf(const std::vector<float>& samples, double from, double to)
    {
        const auto first = static_cast<size_t>(std::llround(from * AudioEngine::kSampleRate)) * 2;
        const auto last
            = std::min(samples.size(), static_cast<size_t>(std::llround(to * AudioEngine::kSampleRate)) * 2);
        double sum = 0;
        for (size_t i = first; i < last; ++i)
            sum += double(samples[i]) * samples[i];
        return last > first ? std::sqrt(sum / double(last - first)) : 0;
    }

    AudioEngine& engine() { return sound->audio(); }
    QTNotePlayer& player() const { return sound->player(); }
    // The mood engine the sound engine plays.
    MoodEngine& mood() const { return sound->mood(); }

    QStringList reported;
    // The rig's own engine, fresh for each rig (a rig on a core's engine
    // leaves it unused).
    MoodEngine moodEngine;
    QTemporaryDir banks;
    VirtualTimerService timers;
    std::unique_ptr<SoundEngine> sound;
    std::unique_ptr<OfflineRenderer> renderer;
    std::vector<float> samples;
};

// The rig's sound engine on a core's mood engine while it lives: made right
// after the core, so that the sound engine goes before the core's engine.
class SoundOn {
public:
    SoundOn(Rig& rig, MoodEngine& engine)
        : m_rig(rig)
    {
        rig.start(engine);
    }
    ~SoundOn() { m_rig.stop(); }
    SoundOn(const SoundOn&) = delete;
    SoundOn& operator=(const SoundOn&) = delete;

private:
    Rig& m_rig;
};

} // namespace EngineTest
