#include "engine/audio/audio_engine.h"
#include "engine/audio/sdl_output.h"
#include "engine/offline_renderer.h"
#include "engine/timer_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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

namespace {

// The note and controller commands of the block-size tests, with their frames.
struct Timed {
    long long frame;
    SynthCommand command;
};

const std::vector<Timed>& timedCommands()
{
    static const std::vector<Timed> commands = {
        { 0, { SynthCommand::Kind::ProgramSelect, 0, 0, 0, 0 } },
        { 3001, { SynthCommand::Kind::NoteOn, 0, 60, 100, 0 } },
        { 6150, { SynthCommand::Kind::ControlChange, 0, 10, 0, 0 } },
        { 6150, { SynthCommand::Kind::NoteOn, 0, 67, 90, 0 } },
        { 9999, { SynthCommand::Kind::NoteOff, 0, 60, 0, 0 } },
    };
    return commands;
}

} // namespace

TEST(AudioEngine, LongBlocksPlaceEachCommandOnItsFrameAsShortOnesDo)
{
    constexpr long long kFrames = 16384;
    // Reference: short blocks, each command posted when the render reaches its frame.
    std::vector<float> reference(2 * kFrames);
    {
        AudioEngine engine;
        ASSERT_GT(engine.loadBank(kTestBank), 0);
        long long at = 0;
        size_t next = 0;
        while (at < kFrames) {
            while (next < timedCommands().size() && timedCommands()[next].frame <= at)
                engine.post(timedCommands()[next++].command);
            long long stop = next < timedCommands().size() ? timedCommands()[next].frame : kFrames;
            stop = std::min({ stop, kFrames, at + 256 });
            engine.render(reference.data() + 2 * at, static_cast<int>(stop - at));
            at = stop;
        }
    }
    ASSERT_GT(rms(reference, 2 * 3100, 2 * 9999), 1e-3);
    for (const int block : { 4096, 2048, 1000 }) {
        SCOPED_TRACE(block);
        AudioEngine engine;
        ASSERT_GT(engine.loadBank(kTestBank), 0);
        for (const Timed& t : timedCommands())
            ASSERT_TRUE(engine.postAt(t.command, t.frame));
        std::vector<float> out(2 * kFrames);
        for (long long at = 0; at < kFrames; at += block)
            engine.render(out.data() + 2 * at, static_cast<int>(std::min<long long>(block, kFrames - at)));
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], reference[i]) << "sample " << i;
    }
}

TEST(AudioEngine, LiveCommandsLandOneLeadAfterTheOutputsPlace)
{
    constexpr int kLead = 2048;
    AudioEngine engine;
    ASSERT_GT(engine.loadBank(kTestBank), 0);
    engine.setLiveLead(kLead);
    std::vector<float> out(2 * 6 * kLead);
    engine.render(out.data(), kLead);
    engine.post({ SynthCommand::Kind::ProgramSelect, 0, 0, 0, 0 });
    engine.post({ SynthCommand::Kind::NoteOn, 0, 60, 127, 0 });
    for (int block = 1; block < 6; ++block)
        engine.render(out.data() + 2 * block * kLead, kLead);
    // Posted just after the first block: never inside the next one, which
    // the output may already be playing, and at most two leads later.
    EXPECT_LT(rms(out, 0, 2 * 2 * kLead), 1e-6);
    EXPECT_GT(rms(out, 2 * 5 * kLead, out.size()), 1e-3);
}

TEST(AudioEngine, RenderLeavesTheThreadsFloatingPointModeAsItFoundIt)
{
#if defined(__SSE__)
    AudioEngine engine;
    ASSERT_GT(engine.loadBank(kTestBank), 0);
    std::vector<float> out(2 * 512);
    const unsigned original = _mm_getcsr();
    for (const unsigned mode : { original & ~0x8040u, original | 0x8040u }) {
        _mm_setcsr(mode);
        engine.render(out.data(), 512);
        EXPECT_EQ(_mm_getcsr(), mode);
    }
    _mm_setcsr(original);
#else
    GTEST_SKIP() << "no SSE control register";
#endif
}

TEST(SdlOutput, ALostDeviceIsNoticedOnceAndClosed)
{
    AudioEngine engine;
    SdlOutput output(engine);
    ASSERT_TRUE(output.open()) << output.error();
    EXPECT_EQ(engine.liveLead(), output.blockFrames()) << "live timing follows the device's block";
    EXPECT_FALSE(output.checkLost()) << "a playing device is not lost";
    output.setStatusQuery([](SDL_AudioDeviceID) { return SDL_AUDIO_STOPPED; });
    EXPECT_TRUE(output.checkLost());
    EXPECT_FALSE(output.isOpen());
    EXPECT_FALSE(output.error().empty());
    EXPECT_EQ(engine.liveLead(), 0) << "without a device commands apply at once";
    EXPECT_FALSE(output.checkLost()) << "said once";
}
