#include "engine/audio/audio_engine.h"
#include "engine/audio/master_limiter.h"
#include "engine/soundfiles/soundfile_voices.h"
#include "../peak_memory.h"
#include "soundfile_fixtures.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

namespace F = SoundfileFixtures;

constexpr int kRate = AudioEngine::kSampleRate;
constexpr int kRamp = SoundfileMixer::kRampFrames;
constexpr float kGain = SoundfileMixer::kVoiceGain;
// The level of the constant test material: at a voice's full gain it stays under
// the master limiter's knee, so the output is the gain itself. A power of two,
// so the level at a gain is the gain's exact multiple.
constexpr float kLevel = 1.0f / 32;
static_assert(2 * kLevel * kGain < MasterLimiter::kKnee);

// Renders frames through the engine in blocks of an awkward size, so nothing
// relies on the block being the ramp's length.
std::vector<float> render(AudioEngine& engine, long long frames, int block = 300)
{
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (long long at = 0; at < frames; at += block)
        engine.render(out.data() + 2 * at, static_cast<int>(std::min<long long>(block, frames - at)));
    return out;
}

float largestStep(const std::vector<float>& out, size_t fromFrame = 0)
{
    float step = 0;
    for (size_t i = 2 * std::max<size_t>(fromFrame, 1); i < out.size(); ++i)
        step = std::max(step, std::fabs(out[i] - out[i - 2]));
    return step;
}

class SoundfileMixerTest : public ::testing::Test {
protected:
    QString fixture(const QString& name) { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    AudioEngine m_engine;
    SoundfileVoices m_voices { m_engine.soundfileMixer(), SoundfileVoices::Mode::Offline };
};

TEST_F(SoundfileMixerTest, ALoopWrapsWithoutAClick)
{
    // Files whose length is a whole number of periods: one at the output
    // rate, one that must be converted.
    struct Case {
        int rate;
        double hz;
        long long frames;
    };
    for (const Case c : { Case { 44100, 441.0, 22000 }, Case { 48000, 480.0, 48000 } }) {
        SCOPED_TRACE(c.rate);
        const QString path = fixture(QStringLiteral("sine%1.wav").arg(c.rate));
        ASSERT_TRUE(F::write(
            path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, c.rate, 2, c.frames, F::sine(c.hz, c.rate, 2 * kLevel)));
        auto sound = m_voices.open(path);
        ASSERT_TRUE(sound);
        sound->PlayLooping();
        const long long loop = c.frames * kRate / c.rate;
        const std::vector<float> out = render(m_engine, 3 * loop);

        // A continuous sine of this frequency and level never moves further
        // than this between two frames; a click at the wrap would.
        const double hzOut = c.hz;
        const float sineStep = static_cast<float>(2 * kLevel * kGain * 2 * std::numbers::pi * hzOut / kRate);
        EXPECT_LE(largestStep(out, kRamp), sineStep * 1.01f);
        // And the second pass repeats the first, so nothing is dropped or doubled.
        for (long long i = loop + kRamp; i < 2 * loop; i += 7)
            ASSERT_NEAR(out[static_cast<size_t>(2 * i)], out[static_cast<size_t>(2 * (i + loop))], 1e-4) << i;
        sound.reset();
        render(m_engine, 2 * kRamp);
    }
}

TEST_F(SoundfileMixerTest, PauseHoldsItsPlaceAndMuteKeepsMoving)
{
    const QString path = fixture("tone.wav");
    ASSERT_TRUE(
        F::write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, kRate, F::sine(441.0, kRate, 0.5f)));
    struct Case {
        const char* what;
        std::function<void(SoundfileSound&, bool)> set;
        bool placeMoves;
    };
    const Case cases[] = {
        { "pause", [](SoundfileSound& s, bool on) { s.SetPaused(on); }, false },
        { "mute", [](SoundfileSound& s, bool on) { s.SetMute(on); }, true },
        { "volume 0", [](SoundfileSound& s, bool on) { s.SetVolume(on ? 0 : 100); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sound = m_voices.open(path);
        ASSERT_TRUE(sound);
        sound->PlayLooping();
        render(m_engine, 10000);
        c.set(*sound, true);
        render(m_engine, kRamp);
        const long long held = sound->Position();
        const std::vector<float> silent = render(m_engine, 5000);
        // The synthesizer alone leaves a residue far below hearing.
        EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float s) { return std::fabs(s) < 1e-6f; }));
        EXPECT_TRUE(sound->IsPlaying());
        EXPECT_EQ(sound->Position() != held, c.placeMoves) << held << " " << sound->Position();
        c.set(*sound, false);
        const std::vector<float> back = render(m_engine, 2 * kRamp);
        EXPECT_GT(std::fabs(back[back.size() - 2]) + std::fabs(back[back.size() - 4]), 0.0f);
        if (!c.placeMoves) {
            EXPECT_EQ(sound->Position(), (held + 2 * kRamp) % kRate);
        }
        sound.reset();
        render(m_engine, 2 * kRamp);
    }
}

TEST_F(SoundfileMixerTest, EveryChangeOfLevelIsRamped)
{
    // Constant material: the output is the gain itself, so any step shows.
    const QString path = fixture("level.wav");
    ASSERT_TRUE(F::write(
        path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 2, kRate, [](long long, int) { return kLevel; }));
    // The steepest step of the cases: a fall to a fifth moves in even steps
    // of decibels, the first of them the largest.
    const float rampStep = kLevel * kGain * std::log(5.0f) / kRamp * 1.01f + 1e-6f;
    struct Case {
        const char* what;
        std::function<void(std::unique_ptr<SoundfileSound>&)> change;
        float left; // expected level after the ramp
        float right;
    };
    const float full = kLevel * kGain;
    const Case cases[] = {
        { "volume down", [](auto& s) { s->SetVolume(20); }, full * 0.2f, full * 0.2f },
        { "pan right", [](auto& s) { s->SetPan(100); }, 0.0f, full },
        { "stop", [](auto& s) { s->Stop(); }, 0.0f, 0.0f },
        { "released while sounding", [](auto& s) { s.reset(); }, 0.0f, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sound = m_voices.open(path);
        ASSERT_TRUE(sound);
        sound->PlayLooping();
        // From the silence before the start to the end of the change's ramp,
        // as one stream, so a jump between two blocks shows as well.
        std::vector<float> out = { 0.0f, 0.0f };
        const std::vector<float> start = render(m_engine, 3 * kRamp);
        out.insert(out.end(), start.begin(), start.end());
        EXPECT_FLOAT_EQ(out.back(), full);
        c.change(sound);
        const std::vector<float> after = render(m_engine, 2 * kRamp);
        out.insert(out.end(), after.begin(), after.end());
        EXPECT_LE(largestStep(out), rampStep);
        EXPECT_NE(after[2], start.back()) << "the change starts on the next block";
        EXPECT_NEAR(after[after.size() - 2], c.left, 1e-6);
        EXPECT_NEAR(after[after.size() - 1], c.right, 1e-6);
        sound.reset();
        render(m_engine, 2 * kRamp);
        m_voices.collect();
    }
    EXPECT_EQ(m_voices.voicesInUse(), 0);
}

TEST_F(SoundfileMixerTest, AGlideMovesEvenlyOverItsTimeAndAPanSweepDoesNotCutItShort)
{
    const QString path = fixture("glide.wav");
    ASSERT_TRUE(F::write(
        path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 2, kRate, [](long long, int) { return kLevel; }));
    const float full = kLevel * kGain;
    struct Case {
        const char* what;
        bool sweepPan; // a short pan glide arrives in the middle of the fade
    };
    for (const Case c : { Case { "fade alone", false }, Case { "fade under a pan sweep", true } }) {
        SCOPED_TRACE(c.what);
        auto sound = m_voices.open(path);
        ASSERT_TRUE(sound);
        sound->SetVolume(0);
        sound->PlayLooping();
        render(m_engine, 2 * kRamp);
        // Half a second from 0 to 80.
        sound->GlideVolume(0, 80, 0.5);
        EXPECT_EQ(sound->Volume(), 0) << "the volume is the tick's value";
        std::vector<float> out = render(m_engine, kRate / 4, 300);
        if (c.sweepPan)
            sound->GlidePan(0, 0.2);
        const std::vector<float> rest = render(m_engine, kRate / 4 + 600, 300);
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_NEAR(out[2 * (kRate / 8)], full * 0.8f * 0.25f, full * 0.03f) << "a quarter of the way";
        EXPECT_NEAR(out[2 * (kRate / 4)], full * 0.8f * 0.5f, full * 0.03f) << "halfway";
        EXPECT_NEAR(out[out.size() - 1], full * 0.8f, 1e-6) << "there at the end";
        EXPECT_LE(largestStep(out), full * 0.8f / (kRate / 2) * 1.5f) << "no step on the way";
        sound.reset();
        render(m_engine, 2 * kRamp);
        m_voices.collect();
    }
}

TEST_F(SoundfileMixerTest, PlayAfterStopStartsAgainFromTheTop)
{
    const QString path = fixture("tone.wav");
    ASSERT_TRUE(
        F::write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, kRate, F::sine(441.0, kRate, 0.5f)));
    auto sound = m_voices.open(path);
    ASSERT_TRUE(sound);
    sound->PlayLooping();
    render(m_engine, 20000);
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    render(m_engine, 2 * kRamp);
    const long long stoppedAt = sound->Position();
    render(m_engine, 1000);
    EXPECT_EQ(sound->Position(), stoppedAt) << "a stopped voice reads nothing";
    sound->PlayLooping();
    render(m_engine, 100, 100);
    EXPECT_EQ(sound->Position(), 100);
}

TEST_F(SoundfileMixerTest, ThirtyTwoVoicesAndTheSynthesizerStayBelowFullScale)
{
    const QString path = fixture("loud.wav");
    ASSERT_TRUE(F::write(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 2, kRate / 2,
        [](long long frame, int channel) { return (frame / 50 + channel) % 2 ? 1.0f : -1.0f; }));
    ASSERT_GT(m_engine.loadBank("/usr/share/sounds/sf2/TimGM6mb.sf2"), 0);
    m_engine.post({ SynthCommand::Kind::MasterGain, 0, 0, 0, 2.0f });
    for (int key = 40; key < 90; key += 3)
        m_engine.post({ SynthCommand::Kind::NoteOn, 0, key, 127, 0 });
    std::vector<std::unique_ptr<SoundfileSound>> sounds;
    for (int i = 0; i < SoundfileMixer::kMaxVoices; ++i) {
        auto sound = m_voices.open(path);
        ASSERT_TRUE(sound) << i;
        sound->SetPan(i % 3 == 0 ? -100 : i % 3 == 1 ? 0 : 100);
        sound->PlayLooping();
        sounds.push_back(std::move(sound));
    }
    QString error;
    EXPECT_FALSE(m_voices.open(path, &error)) << "a 33rd voice";
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(m_voices.decodedBytes(), static_cast<long long>(kRate / 2) * 2 * 4)
        << "one decoded copy, shared";

    const std::vector<float> out = render(m_engine, kRate, 512);
    float peak = 0;
    for (float s : out) {
        ASSERT_TRUE(std::isfinite(s));
        peak = std::max(peak, std::fabs(s));
    }
    EXPECT_LT(peak, 1.0f);
    EXPECT_LE(peak, MasterLimiter::kCeiling + 1e-6f);
    EXPECT_GT(peak, MasterLimiter::kKnee) << "the sum is loud, and limited rather than cut";
}

TEST_F(SoundfileMixerTest, AStreamedFilePlaysAsTheWholeDecodedOne)
{
    for (const int rate : { 44100, 32000 }) {
        SCOPED_TRACE(rate);
        // Longer than a ring, so the stream is refilled and wraps many times.
        const QString path = fixture(QStringLiteral("long%1.wav").arg(rate));
        ASSERT_TRUE(F::write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 2, 4 * rate + 123, F::texture));
        std::vector<float> outs[2];
        for (const bool streamed : { false, true }) {
            AudioEngine engine;
            SoundfileVoices voices(engine.soundfileMixer(), SoundfileVoices::Mode::Offline);
            voices.setWholeDecodeSeconds(streamed ? 1.0 : 30.0);
            auto sound = voices.open(path);
            ASSERT_TRUE(sound);
            EXPECT_EQ(sound->Streamed(), streamed);
            // 16-bit samples at the output rate are kept as they are.
            const long long sampleBytes = rate == kRate ? 2 : 4;
            const long long frames = std::llround((4.0 * rate + 123) * kRate / rate);
            EXPECT_EQ(voices.decodedBytes(), streamed ? 0 : frames * 2 * sampleBytes);
            sound->PlayLooping();
            render(engine, 2 * kRate, 777);
            sound->Stop();
            render(engine, 2 * kRamp, 777);
            sound->PlayLooping(); // from the top again: the stream rewinds
            outs[streamed] = render(engine, 9 * kRate, 777);
        }
        ASSERT_EQ(outs[0].size(), outs[1].size());
        // The conversion of a wrapped stream may differ from the repeated
        // decoded loop by rounding alone.
        const float tolerance = rate == kRate ? 0.0f : 1e-4f;
        for (size_t i = 0; i < outs[0].size(); ++i)
            ASSERT_NEAR(outs[0][i], outs[1][i], tolerance) << "sample " << i;
    }
}

TEST_F(SoundfileMixerTest, LiveVoicesPlaySilenceUntilTheDecoderIsReadyThenFadeIn)
{
    const QString path = fixture("level.wav");
    ASSERT_TRUE(F::write(
        path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 3 * 22050, [](long long, int) { return kLevel; }));
    const float full = kLevel * kGain;
    const float rampStep = full / kRamp * 1.01f + 1e-7f;
    for (const bool streamed : { false, true }) {
        SCOPED_TRACE(streamed);
        AudioEngine engine;
        SoundfileVoices voices(engine.soundfileMixer(), SoundfileVoices::Mode::Live);
        voices.setWholeDecodeSeconds(streamed ? 1.0 : 30.0);
        auto sound = voices.open(path);
        ASSERT_TRUE(sound);
        sound->PlayLooping();
        // The decoder thread takes its own time; the render never waits for it.
        std::vector<float> out = { 0.0f, 0.0f };
        for (int tries = 0; tries < 5000 && std::fabs(out.back() - full) > 1e-5f; ++tries) {
            const std::vector<float> block = render(engine, 256, 256);
            out.insert(out.end(), block.begin(), block.end());
            if (block.back() == 0.0f)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NEAR(out.back(), full, 1e-5f);
        EXPECT_LE(largestStep(out), rampStep);
        if (!streamed) {
            // A live stream rendered faster than real time would outrun its
            // decoder; a decoded file cannot.
            const std::vector<float> steady = render(engine, 8 * kRate, 4096);
            EXPECT_LE(largestStep(steady), rampStep) << "no gap once it plays";
        }
    }
}

TEST_F(SoundfileMixerTest, FilesThatCannotPlayAreRefusedWithAReason)
{
    const QString m4a = fixture("Song.m4a");
    ASSERT_TRUE(F::writeBytes(m4a,
        QByteArray("\0\0\0\x20"
                   "ftypM4A \0\0\0\0",
            16)
            + QByteArray(200, '\0')));
    const QString disguised = fixture("Movie.wav");
    ASSERT_TRUE(F::writeBytes(disguised,
        QByteArray("\0\0\0\x18"
                   "ftypqt  \0\0\0\0",
            16)
            + QByteArray(200, '\0')));
    const QString garbage = fixture("Garbage.aiff");
    ASSERT_TRUE(F::writeBytes(garbage,
        QByteArray("FORM\0\0\0\x10"
                   "AIFFCOMM",
            16)));
    for (const QString& path : { m4a, disguised }) {
        QString error;
        EXPECT_FALSE(m_voices.open(path, &error));
        EXPECT_TRUE(error.contains("MP4, M4A, AAC and QuickTime movie soundfiles are not supported"))
            << error.toStdString();
    }
    QString error;
    EXPECT_FALSE(m_voices.open(garbage, &error));
    EXPECT_TRUE(error.contains("Garbage.aiff")) << error.toStdString();
    EXPECT_FALSE(m_voices.open(fixture("missing.wav"), &error));
    EXPECT_EQ(m_voices.voicesInUse(), 0);
}

// A whole "decoded" file made in memory, so a test can put any value in it.
std::unique_ptr<SoundfileBuffer> memoryBuffer(long long frames, const std::function<float(long long)>& sample)
{
    auto buffer = std::make_unique<SoundfileBuffer>();
    buffer->samples = std::make_unique<float[]>(static_cast<size_t>(frames) * 2);
    for (long long i = 0; i < frames; ++i)
        buffer->samples[static_cast<size_t>(2 * i)] = buffer->samples[static_cast<size_t>(2 * i + 1)] = sample(i);
    buffer->frames = frames;
    buffer->ready.store(true);
    return buffer;
}

TEST_F(SoundfileMixerTest, PanFollowsAQuarterCosineBalance)
{
    const QString path = fixture("level.wav");
    ASSERT_TRUE(F::write(
        path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 2, kRate, [](long long, int) { return kLevel; }));
    const float full = kLevel * kGain;
    const float half = full * std::cos(std::numbers::pi_v<float> / 4);
    struct Case {
        int pan;
        float left;
        float right;
    };
    for (const Case c : { Case { -100, full, 0 }, Case { -50, full, half }, Case { 0, full, full },
             Case { 50, half, full }, Case { 100, 0, full } }) {
        SCOPED_TRACE(c.pan);
        auto sound = m_voices.open(path);
        ASSERT_TRUE(sound);
        sound->SetPan(c.pan);
        sound->PlayLooping();
        const std::vector<float> out = render(m_engine, 3 * kRamp);
        EXPECT_NEAR(out[out.size() - 2], c.left, 1e-6);
        EXPECT_NEAR(out[out.size() - 1], c.right, 1e-6);
        sound.reset();
        render(m_engine, 2 * kRamp);
    }
}

TEST_F(SoundfileMixerTest, TheLimiterOutlivesNaNAndRunawaySamples)
{
    struct Case {
        const char* what;
        float bad;
    };
    for (const Case c : { Case { "NaN", std::nanf("") }, Case { "infinity", INFINITY }, Case { "runaway", 1e30f } }) {
        SCOPED_TRACE(c.what);
        AudioEngine engine;
        const auto buffer = memoryBuffer(kRate, [&](long long i) { return i == 5000 ? c.bad : kLevel; });
        SoundfileSource source(buffer.get(), kRate);
        SoundfileMixer& m = engine.soundfileMixer();
        ASSERT_TRUE(m.attach(0, &source));
        ASSERT_TRUE(m.post({ SoundfileVoiceCommand::Kind::Play, 0, nullptr }));
        const std::vector<float> out = render(engine, kRate / 2);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_TRUE(std::isfinite(out[i]) && std::fabs(out[i]) <= MasterLimiter::kCeiling) << i;
        // A tenth of a second on, the voice sounds at its own level again.
        EXPECT_NEAR(out[2 * 10000], kLevel * kGain, 1e-4);
        ASSERT_TRUE(m.post({ SoundfileVoiceCommand::Kind::DetachAllNow, 0, nullptr }));
        render(engine, 1);
    }
}

TEST_F(SoundfileMixerTest, SourcesComeBackEvenWhenTheReturnQueueIsFull)
{
    // The main thread collects nothing for a while: every source must still
    // come back, none dropped (which would leak it) and none twice.
    SoundfileMixer& mixer = m_engine.soundfileMixer();
    const auto buffer = memoryBuffer(1000, [](long long) { return 0.1f; });
    std::vector<std::unique_ptr<SoundfileSource>> sources;
    for (int i = 0; i < 560; ++i) {
        sources.push_back(std::make_unique<SoundfileSource>(buffer.get(), 1000));
        ASSERT_TRUE(mixer.attach(i % 4, sources.back().get()));
        ASSERT_TRUE(mixer.post({ SoundfileVoiceCommand::Kind::Detach, static_cast<std::int8_t>(i % 4), nullptr }));
        render(m_engine, 16, 16);
    }
    std::vector<SoundfileSource*> back;
    for (int round = 0; round < 10; ++round) {
        SoundfileSource* source = nullptr;
        while (mixer.takeReturned(source))
            back.push_back(source);
        render(m_engine, 16, 16);
    }
    std::sort(back.begin(), back.end());
    EXPECT_EQ(std::adjacent_find(back.begin(), back.end()), back.end()) << "a source came back twice";
    EXPECT_EQ(back.size(), sources.size());
}

TEST_F(SoundfileMixerTest, AVoiceFadesBackInAfterItsStreamRanDry)
{
    // A live stream whose decoder fell behind: silence, then a fade in from
    // silence when data comes again, never a jump to the old level.
    SoundfileStreamRing ring(8192);
    SoundfileSource source(&ring, 1 << 20, nullptr);
    const auto write = [&](int frames) {
        while (frames > 0) {
            int n = frames;
            float* to = ring.writeSpan(n);
            std::fill(to, to + 2 * n, kLevel);
            ring.commitWrite(n);
            frames -= n;
        }
    };
    SoundfileMixer& mixer = m_engine.soundfileMixer();
    ASSERT_TRUE(mixer.attach(0, &source));
    ASSERT_TRUE(mixer.post({ SoundfileVoiceCommand::Kind::Play, 0, nullptr }));
    write(4000);
    std::vector<float> out = { 0, 0 };
    const auto keep = [&](const std::vector<float>& block) { out.insert(out.end(), block.begin(), block.end()); };
    keep(render(m_engine, 4000, 500));
    EXPECT_FLOAT_EQ(out.back(), kLevel * kGain);
    keep(render(m_engine, 1000, 500)); // dry: silence, which cannot fade
    EXPECT_NEAR(out.back(), 0.0f, 1e-6);
    write(6000);
    const size_t dry = out.size() / 2 - 1;
    keep(render(m_engine, 5000, 500));
    EXPECT_FLOAT_EQ(out.back(), kLevel * kGain);
    EXPECT_LE(largestStep(out, dry), kLevel * kGain / kRamp * 1.01f + 1e-6f);
    ASSERT_TRUE(mixer.post({ SoundfileVoiceCommand::Kind::DetachAllNow, 0, nullptr }));
    render(m_engine, 1);
}

TEST_F(SoundfileMixerTest, AVoiceNeverFollowsTheParametersOfItsSlotsNextVoice)
{
    SoundfileMixer& mixer = m_engine.soundfileMixer();
    const auto buffer = memoryBuffer(kRate, [](long long) { return kLevel; });
    SoundfileSource first(buffer.get(), kRate);
    SoundfileSource second(buffer.get(), kRate);
    ASSERT_TRUE(mixer.attach(0, &first));
    mixer.setVolume(0, 20);
    ASSERT_TRUE(mixer.post({ SoundfileVoiceCommand::Kind::Play, 0, nullptr }));
    render(m_engine, 2 * kRamp);
    // The slot's next voice gets its volume and pan before the render has
    // taken its attach (here it cannot: the queue is full).
    int queued = 0;
    while (mixer.post({ SoundfileVoiceCommand::Kind::Resume, 5, nullptr }))
        ++queued;
    ASSERT_GT(queued, 0);
    EXPECT_FALSE(mixer.attach(0, &second));
    mixer.setVolume(0, 100);
    mixer.setPan(0, 100);
    // The render drains the queue at its next block, then plays on the old
    // voice: still at volume 20, centred.
    const std::vector<float> out = render(m_engine, 2 * kRamp);
    EXPECT_NEAR(out[out.size() - 2], kLevel * kGain * 0.2f, 1e-6);
    EXPECT_NEAR(out[out.size() - 1], kLevel * kGain * 0.2f, 1e-6);
    ASSERT_TRUE(mixer.post({ SoundfileVoiceCommand::Kind::DetachAllNow, 0, nullptr }));
    render(m_engine, 1);
}

// A WAV header of 16-bit mono samples at `rate` over `dataBytes` of data,
// the data left as a hole in the file (no disk space used).
bool writeSparseWav(const QString& path, quint32 rate, quint32 dataBytes)
{
    QByteArray header;
    const auto put32 = [&header](quint32 v) {
        header.append(4, 0);
        qToLittleEndian(v, header.data() + header.size() - 4);
    };
    const auto put16 = [&header](quint16 v) {
        header.append(2, 0);
        qToLittleEndian(v, header.data() + header.size() - 2);
    };
    header += "RIFF";
    put32(36 + dataBytes);
    header += "WAVEfmt ";
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    put32(rate * 2); // bytes a second, wrapped as a 32-bit header holds it
    put16(2);
    put16(16);
    header += "data";
    put32(dataBytes);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size()
        && file.resize(header.size() + qint64(dataBytes));
}

// A file of a fraction of a second at an absurd rate is short enough to be
// decoded whole, but holds more samples than any real one: its decode, the
// samples as read included, keeps to the budget of whole decoded files, or
// it streams; either way it plays without harm.
TEST_F(SoundfileMixerTest, AShortFileOfAnAbsurdRateKeepsToTheDecodeBudget)
{
    const QString path = fixture("fast.wav");
    ASSERT_TRUE(writeSparseWav(path, 2'000'000'000U, 1U << 30)); // 2 GHz, 1 GB: a quarter of a second
    AudioEngine engine;
    SoundfileVoices voices(engine.soundfileMixer(), SoundfileVoices::Mode::Offline);
    const std::optional<PeakMemory> peak = PeakMemory::mark();
    if (!peak)
        GTEST_SKIP() << "this system does not let the peak memory be measured";
    auto sound = voices.open(path);
    if (sound) {
        sound->PlayLooping();
        for (const float s : render(engine, kRate / 10))
            ASSERT_TRUE(std::isfinite(s));
    }
    EXPECT_LT(peak->growth(), SoundfileVoices::kWholeDecodeBudgetBytes + 32LL * 1024 * 1024)
        << peak->growth() / (1024 * 1024) << " MB";
    EXPECT_LE(voices.decodedBytes(), SoundfileVoices::kWholeDecodeBudgetBytes);
}

TEST_F(SoundfileMixerTest, SoundsReopenedAtOnceReuseTheirDecodedFile)
{
    const QString path = fixture("tone.wav");
    ASSERT_TRUE(
        F::write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, kRate, F::sine(441.0, kRate, kLevel)));
    AudioEngine engine;
    SoundfileVoices voices(engine.soundfileMixer(), SoundfileVoices::Mode::Offline);
    for (const bool keep : { false, true }) {
        SCOPED_TRACE(keep);
        auto sound = voices.open(path);
        ASSERT_TRUE(sound);
        std::unique_ptr<SoundfileVoices::KeepDecoded> guard;
        if (keep)
            guard = std::make_unique<SoundfileVoices::KeepDecoded>(&voices);
        sound.reset();
        render(engine, 256); // the render gives the source back
        voices.collect();
        EXPECT_EQ(voices.decodedBytes(), keep ? kRate * 4 : 0);
        sound = voices.open(path);
        ASSERT_TRUE(sound);
        guard.reset();
        EXPECT_EQ(voices.decodedBytes(), kRate * 4);
        sound.reset();
        render(engine, 256);
        voices.collect();
    }
}

TEST_F(SoundfileMixerTest, SixteenBitFilesDecodeToTheirOwnSamples)
{
    // Mono doubled, stereo as it is, wider files keep their first two channels.
    for (const int channels : { 1, 2, 3 }) {
        SCOPED_TRACE(channels);
        const QString path = fixture(QStringLiteral("pcm%1.wav").arg(channels));
        const auto sample = [](long long frame, int channel) {
            return static_cast<float>(((frame * 37 + channel * 1001) % 2000) - 1000) / 32768.0f;
        };
        ASSERT_TRUE(F::write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, channels, 5000, sample));
        SoundfileBuffer buffer;
        ASSERT_TRUE(DecodeSoundfileWhole(path, 0, buffer));
        ASSERT_TRUE(buffer.pcm16);
        ASSERT_EQ(buffer.frames, 5000);
        for (long long i = 0; i < 5000; ++i)
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(buffer.pcm16[static_cast<size_t>(2 * i + c)],
                    std::lround(sample(i, channels == 1 ? 0 : c) * 32768.0f))
                    << i << " " << c;
    }
}

} // namespace

TEST_F(SoundfileMixerTest, CommandsQueuedBeforeADetachOfAllNeverReachTheSourcesAgain)
{
    // The voices' owner goes while commands for its sources still wait: the
    // next block must hand the sources back without touching them, since
    // the owner frees them as soon as the block in progress is over.
    SoundfileMixer& mixer = m_engine.soundfileMixer();
    const auto buffer = memoryBuffer(kRate, [](long long) { return kLevel; });
    SoundfileSource source(buffer.get(), kRate);
    ASSERT_TRUE(mixer.attach(0, &source));
    ASSERT_TRUE(mixer.post({ SoundfileVoiceCommand::Kind::Play, 0, nullptr }));
    render(m_engine, kRamp);
    ASSERT_TRUE(mixer.post({ SoundfileVoiceCommand::Kind::Stop, 0, nullptr }));
    render(m_engine, 2 * kRamp);
    const long long held = source.position();
    ASSERT_GT(held, 0);
    // A play of the idle voice would rewind its source.
    ASSERT_TRUE(mixer.post({ SoundfileVoiceCommand::Kind::Play, 0, nullptr }));
    SoundfileSource late(buffer.get(), kRate);
    ASSERT_TRUE(mixer.attach(1, &late));
    ASSERT_TRUE(mixer.detachAllNow());
    render(m_engine, 16);
    EXPECT_EQ(source.position(), held) << "a queued command reached a source after the detach";
    std::vector<SoundfileSource*> back;
    SoundfileSource* returned = nullptr;
    while (mixer.takeReturned(returned))
        back.push_back(returned);
    std::sort(back.begin(), back.end());
    std::vector<SoundfileSource*> both = { &source, &late };
    std::sort(both.begin(), both.end());
    EXPECT_EQ(back, both) << "every source comes back once";
    // Later commands are the next owner's and work as ever.
    ASSERT_TRUE(mixer.attach(2, &late));
    ASSERT_TRUE(mixer.post({ SoundfileVoiceCommand::Kind::Play, 2, nullptr }));
    const std::vector<float> out = render(m_engine, 2 * kRamp);
    EXPECT_NEAR(out[out.size() - 2], kLevel * kGain, 1e-4);
    ASSERT_TRUE(mixer.detachAllNow());
    render(m_engine, 1);
}

namespace {

struct TimedVoiceCommand {
    long long frame;
    SoundfileVoiceCommand command;
};

SoundfileVoiceCommand voiceCommand(SoundfileVoiceCommand::Kind kind, int value = 0, int glide = 0)
{
    return { kind, 0, nullptr, value, glide };
}

} // namespace

TEST_F(SoundfileMixerTest, LongBlocksPlaceEachVoiceCommandOnItsFrameAsShortOnesDo)
{
    using K = SoundfileVoiceCommand::Kind;
    const std::vector<TimedVoiceCommand> timed = {
        { 1000, voiceCommand(K::Play) },
        { 3001, voiceCommand(K::Volume, 40, 3000) },
        { 5000, voiceCommand(K::Pan, -70) },
        { 6500, voiceCommand(K::Mute, 1) },
        { 7100, voiceCommand(K::Mute, 0) },
        { 8000, voiceCommand(K::Pause) },
        { 9500, voiceCommand(K::Resume) },
        { 12000, voiceCommand(K::Stop) },
        { 12500, voiceCommand(K::Play) },
        { 14000, voiceCommand(K::Detach) },
    };
    constexpr long long kFrames = 16384;
    // Material that changes every frame, so a place in the loop shows too.
    const auto buffer = memoryBuffer(kRate, [](long long i) { return 0.2f * std::sin(0.01f * static_cast<float>(i)); });
    const auto renderWith = [&](int block, bool stamped) {
        AudioEngine engine;
        SoundfileMixer& mixer = engine.soundfileMixer();
        SoundfileSource source(buffer.get(), kRate);
        EXPECT_TRUE(mixer.attach(0, &source));
        std::vector<float> out(2 * kFrames);
        size_t next = 0;
        if (stamped) {
            for (; next < timed.size(); ++next)
                EXPECT_TRUE(mixer.postAt(timed[next].command, timed[next].frame));
        }
        long long at = 0;
        while (at < kFrames) {
            // Unstamped, each command is posted when the render reaches its
            // frame and the block ends there.
            while (next < timed.size() && timed[next].frame <= at)
                EXPECT_TRUE(mixer.post(timed[next++].command));
            long long stop = std::min(kFrames, at + block);
            if (next < timed.size())
                stop = std::min(stop, timed[next].frame);
            engine.render(out.data() + 2 * at, static_cast<int>(stop - at));
            at = stop;
        }
        EXPECT_TRUE(mixer.detachAllNow());
        std::vector<float> scratch(2);
        engine.render(scratch.data(), 1);
        return out;
    };
    const std::vector<float> reference = renderWith(256, false);
    EXPECT_EQ(*std::max_element(reference.begin(), reference.begin() + 2 * 1000), 0.0f) << "silent until the play";
    EXPECT_GT(*std::max_element(reference.begin() + 2 * 3000, reference.begin() + 2 * 4000), 1e-2f);
    for (const int block : { 4096, 2048, 1000 }) {
        SCOPED_TRACE(block);
        const std::vector<float> out = renderWith(block, true);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], reference[i]) << "sample " << i;
    }
}

TEST_F(SoundfileMixerTest, LiveVoiceCommandsLandOneLeadAfterTheOutputsPlace)
{
    constexpr int kLead = 2048;
    AudioEngine engine;
    SoundfileMixer& mixer = engine.soundfileMixer();
    const auto buffer = memoryBuffer(kRate, [](long long) { return kLevel; });
    SoundfileSource source(buffer.get(), kRate);
    ASSERT_TRUE(mixer.attach(0, &source));
    std::vector<float> out(2 * 6 * kLead);
    engine.render(out.data(), kLead);
    engine.setLiveLead(kLead);
    ASSERT_TRUE(mixer.post({ SoundfileVoiceCommand::Kind::Play, 0, nullptr }));
    for (int block = 1; block < 6; ++block)
        engine.render(out.data() + 2 * block * kLead, kLead);
    // Posted just after the first block: never inside the next one, which
    // the output may already be playing, and at most two leads later.
    const auto loudest = [&](int fromBlock, int toBlock) {
        float peak = 0;
        for (size_t i = 2 * static_cast<size_t>(fromBlock) * kLead; i < 2 * static_cast<size_t>(toBlock) * kLead; ++i)
            peak = std::max(peak, std::fabs(out[i]));
        return peak;
    };
    EXPECT_EQ(loudest(0, 2), 0.0f);
    EXPECT_NEAR(out[out.size() - 1], kLevel * kGain, 1e-4);
    ASSERT_TRUE(mixer.detachAllNow());
    engine.render(out.data(), 1);
}
