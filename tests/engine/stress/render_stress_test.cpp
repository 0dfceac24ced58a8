// The render on a thread of its own, as live, while the main thread posts
// notes and controllers, opens, plays, changes and closes soundfile voices
// (decoded whole and streamed by the decoder thread) and finally lets the
// voices go while blocks are still being rendered. `make test` also runs it
// under ThreadSanitizer.
#include "engine/audio/audio_engine.h"
#include "engine/soundfiles/soundfile_voices.h"
#include "recording/digital_recorder.h"
#include "state/kept_settings.h"
#include "../soundfile_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace F = SoundfileFixtures;
using Clock = std::chrono::steady_clock;

TEST(RenderStress, TheLiveRenderAndTheMainThreadShareTheEngineSafely)
{
    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.wav");
    const QString streamed = dir.filePath("streamed.wav");
    ASSERT_TRUE(F::write(whole, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 20000, F::sine(441.0, 44100, 0.4f)));
    ASSERT_TRUE(F::write(streamed, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 32000, 1, 3 * 32000, F::texture));

    AudioEngine engine;
    ASSERT_GT(engine.loadBank("/usr/share/sounds/sf2/TimGM6mb.sf2"), 0);
    constexpr int kBlock = 2048;
    engine.setLiveLead(kBlock);
    auto voices = std::make_unique<SoundfileVoices>(engine.soundfileMixer(), SoundfileVoices::Mode::Live);
    voices->setWholeDecodeSeconds(1.0);

    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::thread render([&] {
        std::vector<float> out(2 * kBlock);
        while (!stop.load()) {
            engine.render(out.data(), kBlock);
            for (float s : out)
                if (!std::isfinite(s))
                    finite = false;
            // Faster than real time, with room for the main thread.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    std::vector<std::unique_ptr<SoundfileSound>> sounds;
    const auto end = Clock::now() + std::chrono::seconds(2);
    int round = 0;
    while (Clock::now() < end) {
        ++round;
        engine.post({ SynthCommand::Kind::ProgramSelect, static_cast<std::int8_t>(round % 4), round % 100, 0, 0 });
        engine.post({ SynthCommand::Kind::NoteOn, static_cast<std::int8_t>(round % 4), 40 + round % 40, 90, 0 });
        engine.post({ SynthCommand::Kind::ControlChange, static_cast<std::int8_t>(round % 4), 10, round % 128, 0 });
        if (round % 3 == 0)
            engine.post({ SynthCommand::Kind::AllNotesOff, -1, 0, 0, 0 });
        if (sounds.size() < 12) {
            if (auto sound = voices->open(round % 2 ? whole : streamed)) {
                sound->SetPan(round % 201 - 100);
                sound->PlayLooping();
                sounds.push_back(std::move(sound));
            }
        }
        if (!sounds.empty()) {
            SoundfileSound& s = *sounds[static_cast<size_t>(round) % sounds.size()];
            s.SetVolume(round % 101);
            if (round % 5 == 0)
                s.SetPaused(!s.Paused());
            if (round % 7 == 0)
                s.Stop();
            if (round % 11 == 0)
                s.PlayLooping();
        }
        // A voice released here may be reused for the next open at once.
        if (round % 4 == 0 && !sounds.empty())
            sounds.erase(sounds.begin() + round % static_cast<int>(sounds.size()));
        voices->collect();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // Let the voices go while the render still runs.
    sounds.clear();
    voices.reset();
    stop = true;
    render.join();
    EXPECT_TRUE(finite.load());
    EXPECT_GT(engine.framesRendered(), 0);
}

// Recording while the render runs as live: the render pushes into the tap,
// the writer thread drains, resamples and writes, and the main thread
// pauses, resumes, stops and starts again.
TEST(RenderStress, RecordingTakesTheLiveMixWithoutSharingStateUnsafely)
{
    QTemporaryDir dir;
    AudioEngine engine;
    ASSERT_GT(engine.loadBank("/usr/share/sounds/sf2/TimGM6mb.sf2"), 0);
    constexpr int kBlock = 512;
    engine.setLiveLead(kBlock);
    DigitalRecorder recorder(engine.captureTap(), AudioEngine::kSampleRate);
    recorder.Initialize();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread render([&] {
        std::vector<float> out(2 * kBlock);
        while (!stop.load()) {
            engine.render(out.data(), kBlock);
            ++blocks;
            std::this_thread::sleep_for(std::chrono::microseconds(1000));
        }
    });

    const int filetypes[] = { 6, 7 }; // WAV, FLAC
    for (int take = 0; take < 4; ++take) {
        RecordingSettings::AudioFiletypeIndex = filetypes[take % 2];
        RecordingSettings::AudioCompressorIndex = 0;
        RecordingSettings::AudioBitsizeIndex = 1;
        RecordingSettings::AudioSampleRateIndex = take < 2 ? 5 : 3; // 44.1 kHz, then resampled to 22.05 kHz
        const QString target = dir.filePath(QStringLiteral("take%1").arg(take));
        ASSERT_TRUE(recorder.Record(target));
        // 300 ms of notes and pauses, and on a busy machine as long again as
        // the render thread needs to have rendered some blocks into the take.
        const auto end = Clock::now() + std::chrono::milliseconds(300);
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        const int firstBlock = blocks.load();
        int round = 0;
        while (Clock::now() < end || (blocks.load() - firstBlock < 20 && Clock::now() < deadline)) {
            ++round;
            engine.post({ SynthCommand::Kind::NoteOn, static_cast<std::int8_t>(round % 4), 40 + round % 40, 90, 0 });
            if (round % 50 == 0)
                recorder.Pause(round % 100 == 0);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        recorder.Pause(false);
        const auto outcome = recorder.Stop();
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->recorded) << outcome->error.toStdString();
        EXPECT_GT(outcome->framesWritten, 0);
    }
    stop = true;
    render.join();
}

} // namespace
