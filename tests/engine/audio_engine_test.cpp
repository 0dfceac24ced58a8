#include "engine/audio/audio_engine.h"
#include "engine/offline_renderer.h"
#include "engine/timer_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const char* kTestBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

double rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

} // namespace

TEST(AudioEngine, ACommandPostedFromATimerSoundsFromItsFrame)
{
    AudioEngine engine;
    ASSERT_GT(engine.loadBank(kTestBank), 0);
    VirtualTimerService timers;
    const int noteOn = timers.install(
        [&] {
            engine.post({ SynthCommand::Kind::ProgramSelect, 0, 0, 0, 0 });
            engine.post({ SynthCommand::Kind::NoteOn, 0, 60, 100, 0 });
        },
        -1);
    timers.setNextFire(noteOn, 0.5);

    std::vector<float> out;
    OfflineRenderer renderer(engine, timers);
    renderer.renderUntil(1.0, [&](const float* p, int n) { out.insert(out.end(), p, p + 2 * n); });

    ASSERT_EQ(out.size(), size_t(2 * AudioEngine::kSampleRate));
    const size_t half = AudioEngine::kSampleRate; // frame 22050, interleaved
    EXPECT_LT(rms(out, 0, half), 1e-6) << "nothing sounds before the note";
    EXPECT_GT(rms(out, half, out.size()), 0.001);
    for (float s : out)
        ASSERT_LE(std::fabs(s), 1.0f);
}

TEST(AudioEngine, TheSameBankIsLoadedOnceAndABadFileKeepsTheOldOne)
{
    AudioEngine engine;
    const int id = engine.loadBank(kTestBank);
    ASSERT_GT(id, 0);
    EXPECT_EQ(engine.loadBank(kTestBank), id);
    EXPECT_EQ(engine.loadBank("/nonexistent.sf2"), -1);
    EXPECT_EQ(engine.bankId(), id);
}

TEST(AudioEngine, TheInstrumentsAloneAreLimitedAtTheEnd)
{
    // No soundfile sounds: the limiter still holds the synthesizer's peaks.
    AudioEngine engine;
    ASSERT_GT(engine.loadBank(kTestBank), 0);
    engine.post({ SynthCommand::Kind::MasterGain, 0, 0, 0, 10.0f });
    engine.post({ SynthCommand::Kind::ProgramSelect, 0, 0, 0, 0 });
    for (int key = 40; key < 90; key += 3)
        engine.post({ SynthCommand::Kind::NoteOn, 0, key, 127, 0 });
    std::vector<float> out(2 * 8192);
    for (size_t at = 0; at < out.size(); at += 2 * 512)
        engine.render(out.data() + at, 512);
    float peak = 0;
    for (const float s : out)
        peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, MasterLimiter::kCeiling + 1e-6f);
    EXPECT_GT(peak, MasterLimiter::kKnee) << "loud, and limited rather than cut";
}

namespace {

// A held organ note whose volume glides from silence to full over one
// second, rendered in blocks of the given size.
std::vector<float> renderVolumeGlide(int block)
{
    AudioEngine engine;
    EXPECT_GT(engine.loadBank(kTestBank), 0);
    engine.post({ SynthCommand::Kind::ProgramSelect, 0, 19, 0, 0 });
    engine.post({ SynthCommand::Kind::ControlChange, 0, 7, 0, 0 });
    engine.post({ SynthCommand::Kind::NoteOn, 0, 60, 100, 0 });
    SynthCommand glide { SynthCommand::Kind::Glide, 0, 7, 127, 0 };
    glide.frames = AudioEngine::kSampleRate;
    engine.post(glide);
    std::vector<float> out(2 * static_cast<size_t>(AudioEngine::kSampleRate) * 3 / 2);
    for (size_t at = 0; at < out.size(); at += 2 * static_cast<size_t>(block))
        engine.render(out.data() + at, static_cast<int>(std::min<size_t>(block, (out.size() - at) / 2)));
    return out;
}

} // namespace

TEST(AudioEngine, AGlideRisesInSmallStepsWhateverTheBlockSize)
{
    const std::vector<float> out = renderVolumeGlide(300);
    EXPECT_EQ(out, renderVolumeGlide(1024)) << "a render repeats whatever its block size";
    // Levels of 50 ms windows: rising through the glide, steady after it,
    // never jumping as a stepped controller would.
    const size_t window = 2 * AudioEngine::kSampleRate / 20;
    std::vector<double> levels;
    for (size_t at = 0; at + window <= out.size(); at += window)
        levels.push_back(rms(out, at, at + window));
    ASSERT_EQ(levels.size(), 30u);
    EXPECT_LT(levels[1], 0.1 * levels[19]);
    for (size_t k = 5; k < 20; ++k) {
        EXPECT_GT(levels[k], levels[k - 1]) << "window " << k;
        EXPECT_LT(20 * std::log10(levels[k] / levels[k - 1]), 6.0) << "window " << k;
    }
    for (size_t k = 22; k < 30; ++k)
        EXPECT_NEAR(levels[k], levels[21], 0.2 * levels[21]) << "the glide ends at its target";
}
