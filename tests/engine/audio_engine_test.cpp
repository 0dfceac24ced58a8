#include "engine/audio/audio_engine.h"
#include "engine/audio/sdl_output.h"
#include "engine/output/offline_renderer.h"
#include "engine/timing/timer_service.h"

#include "soundfont_writer.h"

// The engine's users compile without FluidSynth's and SDL's headers.
#if defined(FLUIDSYNTH_API) || defined(SDL_h_)
#error "an engine header pulls in FluidSynth or SDL"
#endif

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <thread>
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

constexpr int kBlock = 1024;

// Renders `blocks` blocks of kBlock frames and returns them interleaved.
std::vector<float> renderBlocks(AudioEngine& engine, int blocks)
{
    std::vector<float> out(static_cast<size_t>(2 * kBlock * blocks));
    for (int b = 0; b < blocks; ++b)
        engine.render(out.data() + static_cast<size_t>(2 * kBlock * b), kBlock);
    return out;
}

SynthCommand command(SynthCommand::Kind kind, int channel, int a = 0, int b = 0)
{
    return { kind, static_cast<std::int8_t>(channel), a, b, 0 };
}

// A copy of the test bank under another name, so the engine loads it as a
// bank of its own, and so a test may take the file away.
class BankCopy {
public:
    BankCopy()
        : m_path((m_dir.path() + QStringLiteral("/copy.sf2")).toStdString())
    {
        EXPECT_TRUE(QFile::copy(QString::fromLatin1(kTestBank), QString::fromStdString(m_path)));
    }
    const std::string& path() const { return m_path; }
    void remove() { EXPECT_TRUE(QFile::remove(QString::fromStdString(m_path))); }

private:
    QTemporaryDir m_dir;
    std::string m_path;
};

// The channel state the tests below give a channel before a note.
void setUpChannel(AudioEngine& engine, int channel, int program)
{
    engine.post(command(SynthCommand::Kind::ProgramSelect, channel, program));
    engine.post(command(SynthCommand::Kind::ControlChange, channel, 7, 90));
    engine.post(command(SynthCommand::Kind::ControlChange, channel, 10, 30));
    engine.post(command(SynthCommand::Kind::PitchWheelSensitivity, channel, 12));
    engine.post(command(SynthCommand::Kind::PitchBend, channel, 9000));
    SynthCommand gain;
    gain.kind = SynthCommand::Kind::MasterGain;
    gain.gain = 0.5f;
    engine.post(gain);
}

// A note begun now on both engines sounds, sample for sample the same.
void expectANoteSoundsAlike(AudioEngine& played, AudioEngine& expected)
{
    for (AudioEngine* engine : { &played, &expected })
        engine->post(command(SynthCommand::Kind::NoteOn, 0, 64, 100));
    const std::vector<float> out = renderBlocks(played, 16);
    EXPECT_GT(rms(out, 0, out.size()), 1e-3);
    EXPECT_EQ(out, renderBlocks(expected, 16));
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

TEST(AudioEngine, ABankSwitchNeverWaitsForTheRenderAndPlaysOnFromTheNextBlock)
{
    BankCopy other;
    constexpr int kOrgan = 19; // a sustained sound: no silent block unless the sound stops

    AudioEngine engine;
    std::mutex device; // held around each block, as the live output's callback is
    int heldByEngine = 0;
    engine.setExclusiveRunner([&](const std::function<void()>& work) {
        ++heldByEngine;
        std::lock_guard<std::mutex> hold(device);
        work();
    });
    ASSERT_GT(engine.loadBank(kTestBank), 0);
    setUpChannel(engine, 0, kOrgan);
    engine.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    std::vector<float> before = renderBlocks(engine, 4);

    // The render is inside a block while the bank loads.
    std::unique_lock<std::mutex> hold(device);
    auto load = std::async(std::launch::async, [&] { return engine.loadBank(other.path()); });
    const std::future_status status = load.wait_for(std::chrono::seconds(30));
    hold.unlock();
    ASSERT_EQ(status, std::future_status::ready) << "the bank switch waits for the render";
    EXPECT_GT(load.get(), 0);
    EXPECT_TRUE(engine.hasPreset(kOrgan));
    engine.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    const std::vector<float> after = renderBlocks(engine, 8);
    engine.setExclusiveRunner(nullptr);
    EXPECT_EQ(heldByEngine, 0);

    before.insert(before.end(), after.begin(), after.end());
    for (size_t b = 1; b < before.size() / (2 * kBlock); ++b)
        EXPECT_GT(rms(before, b * 2 * kBlock, (b + 1) * 2 * kBlock), 1e-3) << "block " << b << " is silent";

    // The new bank's channel starts where the old one was: the same samples
    // as a fresh engine given the same program, controllers and gain.
    // The fresh engine's bus gain settles first, in silence; the DC
    // blocker's memory of the old bank's note and the note's later start
    // leave differences far below the note itself (about -20 dBFS).
    AudioEngine fresh;
    ASSERT_GT(fresh.loadBank(other.path()), 0);
    setUpChannel(fresh, 0, kOrgan);
    renderBlocks(fresh, 4);
    fresh.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    const std::vector<float> again = renderBlocks(fresh, 8);
    ASSERT_EQ(again.size(), after.size());
    float first = 0, last = 0;
    for (size_t i = 0; i < after.size(); ++i)
        (i < 2 * kBlock ? first : last) = std::max(i < 2 * kBlock ? first : last, std::fabs(again[i] - after[i]));
    EXPECT_LT(first, 1e-3f);
    EXPECT_LT(last, 1e-3f);
}

// A controller value is not sent again to a channel that holds it already.
// A bank switch in the middle of a glide restores the new bank's channel at
// the glide's end, while the old one last held the value the glide started
// from: that value, set again after the switch, still reaches the new bank.
TEST(AudioEngine, AValueTheOldBanksChannelHeldStillReachesTheNewBank)
{
    BankCopy other;
    constexpr int kOrgan = 19;
    const auto quiet = [](AudioEngine& engine) {
        engine.post(command(SynthCommand::Kind::ProgramSelect, 0, kOrgan));
        engine.post(command(SynthCommand::Kind::ControlChange, 0, 7, 40));
        renderBlocks(engine, 1);
    };
    AudioEngine engine;
    ASSERT_GT(engine.loadBank(kTestBank), 0);
    quiet(engine);
    SynthCommand glide = command(SynthCommand::Kind::Glide, 0, 7, 120);
    glide.frames = AudioEngine::kSampleRate;
    engine.post(glide);
    ASSERT_GT(engine.loadBank(other.path()), 0);
    engine.post(command(SynthCommand::Kind::ControlChange, 0, 7, 40));
    engine.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    const std::vector<float> played = renderBlocks(engine, 8);

    AudioEngine fresh;
    ASSERT_GT(fresh.loadBank(other.path()), 0);
    quiet(fresh);
    fresh.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    const std::vector<float> expected = renderBlocks(fresh, 8);
    const double level = rms(expected, 0, expected.size());
    ASSERT_GT(level, 1e-3);
    EXPECT_NEAR(rms(played, 0, played.size()), level, 0.1 * level) << "the new bank plays at volume 40";
}

TEST(AudioEngine, APresetsSamplesLoadWithTheBankOrAtItsProgramChangeNeverInTheRender)
{
    BankCopy bank;
    AudioEngine engine;
    ASSERT_GT(engine.loadBank(bank.path(), { 40 }), 0);
    ASSERT_TRUE(engine.post(command(SynthCommand::Kind::ProgramSelect, 0, 0)));
    bank.remove();

    struct Case {
        const char* what;
        int program;
        bool plays;
    };
    const Case cases[] = {
        { "selected before the file went", 0, true },
        { "loaded with the bank", 40, true },
        { "first wanted after the file went: refused at the post", 114, false },
        { "any other after a load failed: refused too", 73, false },
    };
    int channel = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.program != 0) {
            EXPECT_EQ(engine.post(command(SynthCommand::Kind::ProgramSelect, channel, c.program)), c.plays);
        }
        const int on = c.program == 0 ? 0 : channel;
        EXPECT_TRUE(engine.post(command(SynthCommand::Kind::NoteOn, on, 60, 100)));
        const std::vector<float> out = renderBlocks(engine, 8);
        if (c.plays) {
            EXPECT_GT(rms(out, 0, out.size()), 1e-3);
        } else {
            EXPECT_LT(rms(out, 0, out.size()), 1e-6);
        }
        EXPECT_TRUE(engine.post(command(SynthCommand::Kind::AllNotesOff, -1)));
        renderBlocks(engine, 400); // the reverb's tail too
        ++channel;
    }
}

// A bank waiting for its first need knows its programs from the file's
// preset headers alone: the ones FluidSynth lists once it has read the file.
TEST(AudioEngine, ABankWaitingForItsFirstNeedHasThePresetsItHasLoaded)
{
    QTemporaryDir dir;
    const QString partial = dir.filePath(QStringLiteral("partial.sf2"));
    SoundFontWriter::GeneralMidiFont font;
    font.presets = 20;
    font.zonesPerPreset = 1;
    font.framesPerSample = 64;
    ASSERT_TRUE(SoundFontWriter::writeGeneralMidiFont(partial, font));
    for (const std::string& path : { std::string(kTestBank), partial.toStdString() }) {
        SCOPED_TRACE(path);
        AudioEngine loaded;
        AudioEngine waiting;
        waiting.deferBankLoads({});
        ASSERT_GT(loaded.loadBank(path), 0);
        ASSERT_GT(waiting.loadBank(path), 0);
        EXPECT_FALSE(waiting.bankResident());
        for (int program = -1; program <= 128; ++program)
            EXPECT_EQ(waiting.hasPreset(program), loaded.hasPreset(program)) << program;
    }
}

// A note begun while the bank loads at its first need and still held when
// the bank is taken in sounds from then on, as one begun on a bank loaded at
// that point; a note already ended is not played late.
TEST(AudioEngine, ANoteHeldWhileTheBankLoadsSoundsOnceItIsIn)
{
    const auto play = [](bool atFirstNeed) {
        AudioEngine engine;
        if (atFirstNeed) {
            engine.deferBankLoads({});
            EXPECT_GT(engine.loadBank(kTestBank), 0);
            setUpChannel(engine, 0, 0);
            engine.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
            engine.post(command(SynthCommand::Kind::ProgramSelect, 1, 40));
            engine.post(command(SynthCommand::Kind::NoteOn, 1, 64, 100));
            engine.post(command(SynthCommand::Kind::NoteOff, 1, 64));
            engine.post(command(SynthCommand::Kind::NoteOn, 2, 67, 100));
            engine.post(command(SynthCommand::Kind::AllNotesOff, 2));
            // Nothing of the bank sounds before it is in.
            EXPECT_LT(rms(renderBlocks(engine, 4), 0, 2 * 4 * kBlock), 1e-6);
            engine.finishBankLoad();
        } else {
            // The same channels' state before any bank, which a bank loaded
            // then starts from.
            setUpChannel(engine, 0, 0);
            engine.post(command(SynthCommand::Kind::ProgramSelect, 1, 40));
            renderBlocks(engine, 4);
            EXPECT_GT(engine.loadBank(kTestBank), 0);
            engine.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
        }
        EXPECT_TRUE(engine.bankResident());
        return renderBlocks(engine, 40);
    };
    const std::vector<float> loadedThen = play(false);
    EXPECT_GT(rms(loadedThen, 0, loadedThen.size()), 1e-3);
    EXPECT_EQ(play(true), loadedThen);
}

// A bank whose preset headers read well but which FluidSynth does not load:
// its load at the first need fails, and then no bank is loaded, the caller
// hears of it once, and the file asked for again fails at once.
TEST(AudioEngine, ABankThatFailsAtItsFirstNeedLeavesNoBankAndIsNotDeferredAgain)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.sf2"));
    ASSERT_TRUE(SoundFontWriter::writeDamagedCopy(QString::fromLatin1(kTestBank), damaged));
    AudioEngine engine;
    engine.deferBankLoads({});
    const int id = engine.loadBank(damaged.toStdString());
    ASSERT_GT(id, 0);
    EXPECT_TRUE(engine.hasPreset(0)) << "its programs are read from the preset headers";
    EXPECT_EQ(engine.takeFailedLoad(), "");
    engine.post(command(SynthCommand::Kind::ProgramSelect, 0, 0));
    engine.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    engine.finishBankLoad();
    EXPECT_FALSE(engine.bankResident());
    EXPECT_EQ(engine.bankId(), -1);
    EXPECT_FALSE(engine.hasPreset(0));
    EXPECT_EQ(engine.takeFailedLoad(), damaged.toStdString());
    EXPECT_EQ(engine.takeFailedLoad(), "") << "told once";
    EXPECT_EQ(engine.loadBank(damaged.toStdString()), -1);
    EXPECT_EQ(engine.takeFailedLoad(), "") << "a load at once fails at its call";

    // Another bank still waits for its first need, and plays.
    const int next = engine.loadBank(kTestBank);
    EXPECT_GT(next, id);
    EXPECT_FALSE(engine.bankResident());
    engine.post(command(SynthCommand::Kind::ProgramSelect, 0, 0));
    engine.finishBankLoad();
    ASSERT_TRUE(engine.bankResident());
    engine.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    const std::vector<float> out = renderBlocks(engine, 8);
    EXPECT_GT(rms(out, 0, out.size()), 1e-3);
}

// In the live program a bank switch reads the new SoundFont on the loader
// thread: loadBank returns at once and the old bank plays on, with the
// controllers sent meanwhile; a program change meanwhile is kept for the new
// bank. Once in, the new bank sounds sample for sample as one loaded at once
// at the point where it was taken in. (A post that finds the load done takes
// the bank in there: the bank loaded at once follows the same point.)
TEST(AudioEngine, ABankSwitchLoadsOffTheMainThreadAndSoundsAsABankLoadedAtTheSwap)
{
    BankCopy other;
    constexpr int kOrgan = 19;
    constexpr int kStrings = 40;
    AudioEngine live;
    AudioEngine atOnce;
    std::promise<std::thread::id> loader;
    ASSERT_GT(live.loadBank(kTestBank), 0);
    live.deferBankLoads([&] { loader.set_value(std::this_thread::get_id()); });
    ASSERT_GT(atOnce.loadBank(kTestBank), 0);
    for (AudioEngine* engine : { &live, &atOnce }) {
        setUpChannel(*engine, 0, kOrgan);
        engine->post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    }
    EXPECT_EQ(renderBlocks(live, 4), renderBlocks(atOnce, 4));

    const int oldId = live.bankId();
    const int id = live.loadBank(other.path());
    EXPECT_GT(id, oldId);
    EXPECT_FALSE(live.bankResident()) << "the call returns before the bank is in";
    EXPECT_TRUE(live.hasPreset(kStrings));
    bool swapped = false;
    const auto followSwap = [&] {
        if (!swapped && live.bankResident()) {
            ASSERT_GT(atOnce.loadBank(other.path()), 0);
            swapped = true;
        }
    };
    const SynthCommand pan = command(SynthCommand::Kind::ControlChange, 0, 10, 100);
    const SynthCommand strings = command(SynthCommand::Kind::ProgramSelect, 0, kStrings);
    live.post(pan);
    followSwap();
    atOnce.post(pan);
    live.post(strings);
    followSwap();
    if (swapped)
        atOnce.post(strings);
    const std::vector<float> meanwhile = renderBlocks(live, 4);
    EXPECT_EQ(meanwhile, renderBlocks(atOnce, 4));
    if (!swapped) {
        EXPECT_GT(rms(meanwhile, 0, meanwhile.size()), 1e-3) << "the old bank plays on";
    }

    live.finishBankLoad();
    if (!swapped) {
        ASSERT_GT(atOnce.loadBank(other.path()), 0);
        atOnce.post(strings);
    }
    ASSERT_TRUE(live.bankResident());
    EXPECT_EQ(live.bankId(), id);
    EXPECT_EQ(live.bankPath(), other.path());
    auto loadedOn = loader.get_future();
    ASSERT_EQ(loadedOn.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_NE(loadedOn.get(), std::this_thread::get_id()) << "read on the loader thread";
    expectANoteSoundsAlike(live, atOnce);
}

// A switch to a bank that fails on the loader thread is told once and
// leaves the old bank playing, with the program chosen meanwhile; asking
// for the old bank's file while another loads drops that load.
TEST(AudioEngine, ABankSwitchThatFailsLeavesTheOldBankPlaying)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.sf2"));
    ASSERT_TRUE(SoundFontWriter::writeDamagedCopy(QString::fromLatin1(kTestBank), damaged));
    BankCopy other;
    constexpr int kStrings = 40;
    AudioEngine live;
    AudioEngine kept;
    const int id = live.loadBank(kTestBank);
    ASSERT_GT(id, 0);
    live.deferBankLoads({});
    ASSERT_GT(kept.loadBank(kTestBank), 0);
    for (AudioEngine* engine : { &live, &kept }) {
        setUpChannel(*engine, 0, 0);
        engine->post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    }
    EXPECT_EQ(renderBlocks(live, 4), renderBlocks(kept, 4));

    EXPECT_GT(live.loadBank(damaged.toStdString()), id);
    live.post(command(SynthCommand::Kind::ProgramSelect, 0, kStrings));
    live.finishBankLoad();
    kept.post(command(SynthCommand::Kind::ProgramSelect, 0, kStrings));
    EXPECT_EQ(live.takeFailedLoad(), damaged.toStdString());
    EXPECT_EQ(live.takeFailedLoad(), "") << "told once";
    EXPECT_TRUE(live.bankResident());
    EXPECT_EQ(live.bankId(), id);
    EXPECT_EQ(live.bankPath(), kTestBank);
    EXPECT_EQ(live.loadBank(damaged.toStdString()), -1) << "asked for again, it fails at once";
    EXPECT_EQ(live.bankId(), id);

    EXPECT_GT(live.loadBank(other.path()), id);
    EXPECT_EQ(live.loadBank(kTestBank), id) << "back to the bank that plays";
    EXPECT_TRUE(live.bankResident());
    EXPECT_EQ(live.takeFailedLoad(), "");
    expectANoteSoundsAlike(live, kept);
}

// A choice made while a load is under way never waits for that load, even
// one held up (here as it tells of its end, as a slow read would hold it; a
// choice that waited would wait out the five seconds): the superseded load
// reads on and is dropped, a superseded load that fails is never told, and
// the latest choice sounds sample for sample as a bank loaded at once at its
// swap (or, when it fails, the bank in plays on with the program chosen
// meanwhile, even one chosen while a superseded load read).
TEST(AudioEngine, AChoiceMadeWhileALoadIsUnderWayNeverWaitsAndTheLatestOnePlays)
{
    QTemporaryDir dir;
    const std::string damaged = dir.filePath(QStringLiteral("damaged.sf2")).toStdString();
    ASSERT_TRUE(SoundFontWriter::writeDamagedCopy(QString::fromLatin1(kTestBank), QString::fromStdString(damaged)));
    BankCopy second;
    BankCopy third;
    const std::string first = kTestBank;
    constexpr int kStrings = 40;
    struct Case {
        const char* what;
        std::vector<std::string> choices;
        size_t programChangeAfter; // the choice after which the program changes
        std::string plays; // empty: the bank in before the last choice plays on
    };
    const Case cases[] = {
        { "another bank", { second.path(), third.path() }, 1, third.path() },
        { "back to the bank that plays", { second.path(), first }, 1, first },
        { "after a choice that fails", { damaged, second.path() }, 1, second.path() },
        { "a latest choice that fails", { second.path(), damaged }, 0, {} },
        { "a quick run", { second.path(), third.path(), damaged, first, second.path(), third.path() }, 5,
            third.path() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        std::atomic<int> heldUp { 0 };
        {
            AudioEngine live;
            AudioEngine atOnce;
            ASSERT_GT(live.loadBank(first), 0);
            live.deferBankLoads([&] {
                if (released.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
                    ++heldUp;
            });
            ASSERT_GT(atOnce.loadBank(first), 0);
            for (AudioEngine* engine : { &live, &atOnce }) {
                setUpChannel(*engine, 0, 0);
                engine->post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
            }
            EXPECT_EQ(renderBlocks(live, 2), renderBlocks(atOnce, 2));

            // A post takes in a load that has ended; the other engine loads
            // that bank at once at the same point.
            const auto follow = [&] {
                if (live.bankResident() && live.bankPath() != atOnce.bankPath()) {
                    ASSERT_GT(atOnce.loadBank(live.bankPath()), 0);
                }
            };
            const auto postBoth = [&](const SynthCommand& posted) {
                live.post(posted);
                follow();
                atOnce.post(posted);
            };
            std::string before = first;
            for (size_t i = 0; i < c.choices.size(); ++i) {
                before = atOnce.bankPath();
                EXPECT_GT(live.loadBank(c.choices[i]), 0) << i;
                if (i == c.programChangeAfter) {
                    postBoth(command(SynthCommand::Kind::ProgramSelect, 0, kStrings));
                    postBoth(command(SynthCommand::Kind::ControlChange, 0, 10, 100));
                }
            }
            release.set_value();
            live.finishBankLoad();
            follow();
            const std::string plays = c.plays.empty() ? before : c.plays;
            EXPECT_TRUE(live.bankResident());
            EXPECT_EQ(live.bankPath(), plays);
            EXPECT_EQ(atOnce.bankPath(), plays);
            EXPECT_EQ(live.takeFailedLoad(), c.plays.empty() ? damaged : std::string());
            EXPECT_EQ(renderBlocks(live, 4), renderBlocks(atOnce, 4));
            expectANoteSoundsAlike(live, atOnce);
        }
        EXPECT_EQ(heldUp.load(), 0) << "a choice waited for the load it superseded";
    }
}

TEST(AudioEngine, EachBankLoadGetsANewIdAndItsOwnPresets)
{
    BankCopy other;
    AudioEngine engine;
    EXPECT_FALSE(engine.hasPreset(0));
    const int first = engine.loadBank(kTestBank);
    ASSERT_GT(first, 0);
    const int second = engine.loadBank(other.path());
    EXPECT_GT(second, first);
    EXPECT_EQ(engine.loadBank(kTestBank), second + 1);
    EXPECT_EQ(engine.bankPath(), kTestBank);
    EXPECT_TRUE(engine.hasPreset(0));
    EXPECT_FALSE(engine.hasPreset(128));
    EXPECT_FALSE(engine.hasPreset(-1));
    // More switches than the engine keeps in flight before a render: each
    // either loads or is refused, and the last one loaded plays.
    for (int i = 0; i < 20; ++i)
        engine.loadBank(i % 2 ? kTestBank : other.path());
    engine.post(command(SynthCommand::Kind::ProgramSelect, 0, 0));
    engine.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    const std::vector<float> out = renderBlocks(engine, 8);
    EXPECT_GT(rms(out, 0, out.size()), 1e-3);
}

TEST(AudioEngine, BanksLoadedWhileTheQueueIsFullTakeOverInOrderBeforeTheNextCommand)
{
    BankCopy first;
    BankCopy second;
    AudioEngine engine;
    int posted = 0;
    while (engine.post(command(SynthCommand::Kind::NoteOff, 0, 60)))
        ++posted;
    ASSERT_GT(posted, 0);
    ASSERT_GT(engine.loadBank(first.path()), 0);
    ASSERT_GT(engine.loadBank(second.path()), 0);
    // Were the first bank to play after all, its samples could not load.
    first.remove();
    EXPECT_FALSE(engine.post(command(SynthCommand::Kind::ProgramSelect, 0, 19)));
    renderBlocks(engine, 1);
    EXPECT_TRUE(engine.post(command(SynthCommand::Kind::ProgramSelect, 0, 19)));
    EXPECT_TRUE(engine.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100)));
    const std::vector<float> out = renderBlocks(engine, 8);

    AudioEngine fresh;
    ASSERT_GT(fresh.loadBank(second.path()), 0);
    fresh.post(command(SynthCommand::Kind::ProgramSelect, 0, 19));
    fresh.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    EXPECT_EQ(renderBlocks(fresh, 8), out);
    EXPECT_EQ(engine.bankPath(), second.path());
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

namespace {

// A held organ note panned from 40 to 48 over two seconds, one value every
// 43 grid steps, rendered for two and a half seconds in blocks of the given
// size; calls gets the synthesizer's render calls.
std::vector<float> renderSlowPan(int block, long long& calls)
{
    AudioEngine engine;
    EXPECT_GT(engine.loadBank(kTestBank), 0);
    engine.post(command(SynthCommand::Kind::ProgramSelect, 0, 19));
    engine.post(command(SynthCommand::Kind::ControlChange, 0, 10, 40));
    engine.post(command(SynthCommand::Kind::NoteOn, 0, 60, 100));
    SynthCommand glide = command(SynthCommand::Kind::Glide, 0, 10, 48);
    glide.frames = 2 * AudioEngine::kSampleRate;
    engine.post(glide);
    std::vector<float> out(2 * static_cast<size_t>(AudioEngine::kSampleRate) * 5 / 2);
    for (size_t at = 0; at < out.size(); at += 2 * static_cast<size_t>(block))
        engine.render(out.data() + at, static_cast<int>(std::min<size_t>(block, (out.size() - at) / 2)));
    calls = engine.synthRenderCalls();
    return out;
}

// Left over right, as a level ratio, of the stereo frames [from, to).
double balance(const std::vector<float>& out, size_t from, size_t to)
{
    double left = 0, right = 0;
    for (size_t i = 2 * from; i < 2 * to; i += 2) {
        left += double(out[i]) * out[i];
        right += double(out[i + 1]) * out[i + 1];
    }
    return right > 0 ? std::sqrt(left / right) : 0;
}

} // namespace

TEST(AudioEngine, ASlowGlidesQuietGridStepsCostNoSynthesizerCallOfTheirOwn)
{
    // Blocks of one grid step: a call for every step, glide or not.
    long long stepCalls = 0;
    const std::vector<float> reference = renderSlowPan(AudioEngine::kGlideStepFrames, stepCalls);
    long long blockCalls = 0;
    const std::vector<float> out = renderSlowPan(4096, blockCalls);
    ASSERT_EQ(out.size(), reference.size());
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], reference[i]) << "sample " << i;
    // A call per 1024-frame run and one more per value sent: a quarter of
    // the steps and a few; a call per step would be every one of them.
    EXPECT_LT(blockCalls, stepCalls / 3);
    // The pan moved: the note leans right by the end.
    EXPECT_GT(balance(out, 4410, 8820), 1.05 * balance(out, 2 * 44100 + 4410, 2 * 44100 + 8820));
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
    output.setStatusQuery([](std::uint32_t) { return true; });
    EXPECT_TRUE(output.checkLost());
    EXPECT_FALSE(output.isOpen());
    EXPECT_FALSE(output.error().empty());
    EXPECT_EQ(engine.liveLead(), 0) << "without a device commands apply at once";
    EXPECT_FALSE(output.checkLost()) << "said once";
}
