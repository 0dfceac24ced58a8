#include "engine/audio/audio_engine.h"
#include "engine/audio/live_output.h"
#include "engine/audio/pulse_output.h"
#include "engine/audio/sdl_output.h"
#include "engine/output/sound_output.h"
#include "private_sound_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Waits until the condition holds or the time is up, doing `between` in
// between tries.
bool waitUntil(int milliseconds, const std::function<bool()>& condition, const std::function<void()>& between)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        between();
    }
    return true;
}

// For what another thread does (the output's render).
bool within(int milliseconds, const std::function<bool()>& condition)
{
    return waitUntil(milliseconds, condition, [] { QThread::msleep(10); });
}

// Runs the main thread's events, as the program's loop does, until the
// condition holds or the time is up. The keeper's own timer wakes it.
bool pumpUntil(int milliseconds, const std::function<bool()>& condition)
{
    return waitUntil(milliseconds, condition, [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
}

// What a SoundOutput told the user, in order.
struct Told {
    std::vector<std::string> said;
    SoundOutput::Reports reports()
    {
        SoundOutput::Reports r;
        r.sounding = [this](bool again) { said.push_back(again ? "back" : "sounding"); };
        r.noOutput = [this](const std::string&) { said.push_back("none"); };
        r.lost = [this](const std::string&) { said.push_back("lost"); };
        return r;
    }
};

} // namespace

TEST(PulseOutput, WithoutAServerOpenFailsAtOnceAndLeavesTheEngineOffline)
{
    QTemporaryDir nowhere;
    ScopedEnv server("PULSE_SERVER", ("unix:" + nowhere.path() + "/no-such-socket").toUtf8());
    AudioEngine engine;
    PulseOutput output(engine);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(output.open());
    EXPECT_LT(clock.elapsed(), PulseOutput::kConnectTimeoutMs) << "a missing server is not waited for";
    EXPECT_FALSE(output.isOpen());
    EXPECT_NE(output.error().find("no sound server"), std::string::npos) << output.error();
    EXPECT_EQ(engine.liveLead(), 0);
    EXPECT_FALSE(output.checkLost()) << "nothing was open to lose";
    EXPECT_EQ(output.latencyMicroseconds(), -1);
}

// A private server with a null sink consumes the sound in real time, as a
// desktop's would, without a sound card.
class PulseOutputWithServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrivateSoundServer::available())
            GTEST_SKIP() << "no \"pulseaudio\" program here";
        ASSERT_TRUE(server.start()) << "the private sound server did not start";
    }

    PrivateSoundServer server;
    AudioEngine engine;
};

TEST_F(PulseOutputWithServer, PlaysInWholeBlocksAndNoticesTheServerGoingOnce)
{
    PulseOutput output(engine);
    ASSERT_TRUE(output.open()) << output.error();
    EXPECT_EQ(output.blockFrames(), LiveOutput::kBlockFrames) << "the server asks for whole blocks";
    EXPECT_EQ(engine.liveLead(), output.blockFrames()) << "live timing follows the block";
    EXPECT_TRUE(within(20000, [&] { return engine.framesRendered() >= 3 * output.blockFrames(); }))
        << "the server pulls the render";
    const long long latency = output.latencyMicroseconds();
    EXPECT_GT(latency, 0);
    EXPECT_LT(latency, 500'000) << "a change is heard within half a second";
    EXPECT_FALSE(output.checkLost()) << "a playing stream is not lost";

    server.stop();
    EXPECT_TRUE(within(20000, [&] { return output.checkLost(); }));
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(output.error(), "the sound server was lost");
    EXPECT_EQ(engine.liveLead(), 0) << "without an output commands apply at once";
    EXPECT_FALSE(output.checkLost()) << "said once";
    const long long frames = engine.framesRendered();
    QThread::msleep(200);
    EXPECT_EQ(engine.framesRendered(), frames) << "the render stopped with the stream";
}

// Until start() the stream holds nothing: no silence queued while connecting
// stands before the engine's first sample. start() answers the request the
// stream has waited with at once, with the engine's frames, instead of when
// the server asks again; with the server stopped, it could not ask.
TEST_F(PulseOutputWithServer, StartFillsTheWaitingStreamWithTheEnginesFramesAtOnce)
{
    PulseOutput output(engine);
    ASSERT_TRUE(output.connect()) << output.error();
    server.freeze();
    EXPECT_EQ(engine.framesRendered(), 0) << "the engine is left alone until start()";
    output.start();
    EXPECT_TRUE(within(5000, [&] { return engine.framesRendered() >= output.blockFrames(); }))
        << "the waiting stream is filled without the server asking";
    server.thaw();
    const long long frames = engine.framesRendered();
    EXPECT_TRUE(within(20000, [&] { return engine.framesRendered() >= frames + output.blockFrames(); }))
        << "the server pulls on";
    EXPECT_FALSE(output.checkLost());
}

TEST_F(PulseOutputWithServer, TheBestOutputIsTheServersUnlessSdlsDriverIsChosen)
{
    {
        // The tests' main chooses SDL's dummy driver; SDL's own PulseAudio
        // driver leaves the choice to us.
        ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
        std::string error;
        const auto output = openLiveOutput(engine, error);
        ASSERT_NE(output, nullptr) << error;
        EXPECT_NE(dynamic_cast<PulseOutput*>(output.get()), nullptr);
        EXPECT_TRUE(error.empty()) << error;
    }
    EXPECT_EQ(engine.liveLead(), 0) << "an output closes with itself";
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::string error;
    const auto output = openLiveOutput(engine, error);
    ASSERT_NE(output, nullptr) << error;
    EXPECT_NE(dynamic_cast<SdlOutput*>(output.get()), nullptr);
}

// A server that is there but does not answer (stopped) must not hold up the
// main thread: the keeper returns at once, the main loop goes on, the engine
// runs silently, and the sound starts when the server answers again.
TEST_F(PulseOutputWithServer, AFrozenServerNeverHoldsUpTheMainThreadAndSoundsOnceItAnswers)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
    server.freeze();
    Told told;
    SoundOutput output(engine, told.reports());
    QElapsedTimer clock;
    clock.start();
    output.start();
    EXPECT_LT(clock.elapsed(), 1000) << "the connect runs off the main thread";
    bool fired = false;
    QTimer::singleShot(300, [&fired] { fired = true; });
    ASSERT_TRUE(pumpUntil(5000, [&] { return fired; })) << "the main thread's events keep running";
    EXPECT_TRUE(output.connecting()) << "the server has not answered yet";
    EXPECT_EQ(output.live(), nullptr);
    EXPECT_EQ(engine.liveLead(), 0) << "the engine is not handed to a stream that does not play";
    EXPECT_GT(engine.framesRendered(), 0) << "the silent output keeps the engine going";
    EXPECT_TRUE(told.said.empty());

    server.thaw();
    ASSERT_TRUE(pumpUntil(20000, [&] { return output.live() != nullptr; })) << "the sound starts once the server answers";
    EXPECT_TRUE(output.live()->isRendering());
    EXPECT_EQ(engine.liveLead(), output.live()->blockFrames()) << "live timing follows the block";
    EXPECT_EQ(told.said, std::vector<std::string> { "sounding" });
    // A server that was stopped sleeps on until the longest wait its idle
    // sink had set runs out (about two seconds) before it pulls again; on a
    // busy machine that is later still, so the pull is given ample time.
    const long long frames = engine.framesRendered();
    EXPECT_TRUE(within(20000, [&] { return engine.framesRendered() >= frames + 3 * output.live()->blockFrames(); }))
        << "the server pulls the render";
}

// A server stopped before the program starts: the silence is said while the
// connect still waits for it (not when the connect at last gives up), the
// engine plays on silently, and the server takes over once it answers.
TEST_F(PulseOutputWithServer, AFrozenServerIsSaidBeforeItAnswersAndTakesOverWhenItDoes)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
    server.freeze();
    Told told;
    SoundOutput::Reports reports = told.reports();
    SoundOutput* keeper = nullptr;
    bool connectingWhenSaid = false;
    reports.noOutput = [&](const std::string& reason) {
        connectingWhenSaid = keeper != nullptr && keeper->connecting();
        told.said.push_back("none");
        EXPECT_FALSE(reason.empty());
    };
    SoundOutput output(engine, reports);
    keeper = &output;
    output.start();
    ASSERT_TRUE(pumpUntil(60000, [&] { return !told.said.empty(); })) << "the silence is said";
    EXPECT_EQ(told.said, std::vector<std::string> { "none" });
    EXPECT_TRUE(connectingWhenSaid) << "said while the frozen server keeps the connect waiting";
    EXPECT_EQ(output.live(), nullptr);
    EXPECT_GT(engine.framesRendered(), 0) << "the engine plays on silently";

    server.thaw();
    ASSERT_TRUE(pumpUntil(60000, [&] { return output.live() != nullptr; })) << "the server takes over when it answers";
    EXPECT_EQ(told.said, (std::vector<std::string> { "none", "back" }));
    EXPECT_TRUE(output.live()->isRendering());
}

// A server killed and started again: the loss is said once, the engine goes
// on silently meanwhile, and the keeper reconnects by itself.
TEST_F(PulseOutputWithServer, AServerKilledAndRestartedIsReconnectedAndPlaysOn)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
    Told told;
    SoundOutput output(engine, told.reports());
    output.start();
    ASSERT_TRUE(pumpUntil(10000, [&] { return output.live() != nullptr; }));
    ASSERT_NE(dynamic_cast<PulseOutput*>(output.live()), nullptr);
    EXPECT_FALSE(output.polling()) << "the stream tells of its loss: the main thread sleeps while it plays";

    server.stop();
    ASSERT_TRUE(pumpUntil(20000, [&] { return output.live() == nullptr; })) << "the loss is noticed";
    EXPECT_TRUE(output.polling()) << "retries are timed";
    EXPECT_EQ(engine.liveLead(), 0);
    const long long silentFrom = engine.framesRendered();
    ASSERT_TRUE(pumpUntil(20000, [&] { return engine.framesRendered() > silentFrom; }))
        << "the engine goes on silently, its state as it was";
    // Some retries find no server; none of them is said.
    bool waited = false;
    QTimer::singleShot(SoundOutput::kFirstRetryMs * 3, [&waited] { waited = true; });
    ASSERT_TRUE(pumpUntil(10000, [&] { return waited; }));

    ASSERT_TRUE(server.start()) << "the private sound server did not come back";
    ASSERT_TRUE(pumpUntil(30000, [&] { return output.live() != nullptr; })) << "the keeper reconnects by itself";
    EXPECT_NE(dynamic_cast<PulseOutput*>(output.live()), nullptr);
    EXPECT_EQ(told.said, (std::vector<std::string> { "sounding", "lost", "back" }));
    const long long frames = engine.framesRendered();
    EXPECT_GE(frames, silentFrom) << "one engine all along";
    EXPECT_TRUE(within(20000, [&] { return engine.framesRendered() >= frames + 3 * output.live()->blockFrames(); }))
        << "the server pulls the render again";
}

// No output at first: said once, tried again with a growing wait, and the
// output that finally answers takes over. SDL's dummy driver stands in for
// the device that comes.
TEST(SoundOutput, RetriesUntilAnOutputAnswersAndSaysTheSilenceOnce)
{
    AudioEngine engine;
    Told told;
    std::vector<qint64> tries;
    QElapsedTimer clock;
    clock.start();
    SoundOutput output(engine, told.reports(), [&tries, &clock](AudioEngine& e, std::string& error) -> std::unique_ptr<LiveOutput> {
        tries.push_back(clock.elapsed());
        if (tries.size() < 3) {
            error = "nothing there";
            return nullptr;
        }
        return connectLiveOutput(e, error);
    });
    output.start();
    ASSERT_TRUE(pumpUntil(20000, [&] { return output.live() != nullptr; }));
    EXPECT_EQ(told.said, (std::vector<std::string> { "none", "back" }));
    ASSERT_EQ(tries.size(), 3u);
    EXPECT_GE(tries[1] - tries[0], SoundOutput::kFirstRetryMs);
    EXPECT_GE(tries[2] - tries[1], 2 * SoundOutput::kFirstRetryMs) << "each wait is twice the one before";
    EXPECT_TRUE(output.live()->isRendering());

    output.stop();
    EXPECT_EQ(output.live(), nullptr);
    EXPECT_EQ(engine.liveLead(), 0) << "stopped, the engine is offline again";
}

// A connect under way is not polled: its thread tells the main thread when
// it ends, and the output takes over on the main thread's next turn. The
// keeper's timer sleeps meanwhile (only the silent output's runs), so a
// takeover that waited for it would never come.
TEST(SoundOutput, AConnectThatEndsIsTakenUpWithoutPolling)
{
    AudioEngine engine;
    Told told;
    std::atomic<bool> answer { false };
    SoundOutput output(engine, told.reports(), [&answer](AudioEngine& e, std::string& error) {
        while (!answer.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return connectLiveOutput(e, error);
    });
    output.start();
    EXPECT_TRUE(output.connecting());
    EXPECT_FALSE(output.polling()) << "nothing is looked for while the connect runs";
    answer.store(true);
    ASSERT_TRUE(pumpUntil(10000, [&] { return output.live() != nullptr; })) << "the connect's end is taken up";
    EXPECT_EQ(told.said, std::vector<std::string> { "sounding" });
    EXPECT_TRUE(output.live()->isRendering());
    output.stop();
}

// A connect begun while the program starts keeps what it got, silent and
// without the engine, until play starts: then the output takes over at once,
// so nothing of the engine was rendered before (the silent output never ran)
// and the first frame rendered is the first heard.
TEST(SoundOutput, AnEarlyConnectWaitsForTheStartThenTakesOverAtOnce)
{
    AudioEngine engine;
    Told told;
    std::atomic<int> tries { 0 };
    SoundOutput output(engine, told.reports(), [&tries](AudioEngine& e, std::string& error) {
        ++tries;
        return connectLiveOutput(e, error);
    });
    output.connectEarly();
    ASSERT_TRUE(within(10000, [&] { return tries.load() == 1; }));
    // The connect's end reaches the main thread meanwhile.
    within(200, [] {
        QCoreApplication::processEvents();
        return false;
    });
    EXPECT_EQ(output.live(), nullptr) << "kept until the start";
    EXPECT_TRUE(told.said.empty());
    EXPECT_EQ(engine.framesRendered(), 0) << "nothing renders before the start";
    output.connectEarly();
    EXPECT_EQ(tries.load(), 1) << "one connect";

    output.start();
    ASSERT_NE(output.live(), nullptr) << "taken over within start()";
    EXPECT_TRUE(output.live()->isRendering());
    EXPECT_EQ(told.said, std::vector<std::string> { "sounding" });
    EXPECT_EQ(tries.load(), 1);
    output.stop();
}

// The first start holds play back behind its first-start question for as
// long as the user takes. A connect begun early that the device answered
// meanwhile is no missing device, however long the question stays open:
// nothing is said of it, and the start takes it up. A connect that the
// sound server keeps waiting is still said once, while the question is open.
TEST(SoundOutput, AnEarlyConnectAnsweredWhileTheStartWaitsIsNoMissingDevice)
{
    struct Case {
        const char* what;
        bool answers;
        std::vector<std::string> saidWhileWaiting;
        std::vector<std::string> saidAtStart;
    };
    const Case cases[] = {
        { "a device that answers", true, {}, { "sounding" } },
        { "a server that keeps the connect waiting", false, { "none" }, { "none" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioEngine engine;
        Told told;
        // Shared with the connect's thread, which may outlive the keeper.
        const auto release = std::make_shared<std::atomic<bool>>(false);
        const auto connected = std::make_shared<std::atomic<bool>>(false);
        const bool answers = c.answers;
        SoundOutput output(engine, told.reports(),
            [release, connected, answers](AudioEngine& e, std::string& error) -> std::unique_ptr<LiveOutput> {
                while (!answers && !release->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                connected->store(true);
                if (!answers) {
                    error = "no answer";
                    return nullptr;
                }
                return connectLiveOutput(e, error);
            });
        output.connectEarly();
        // The question stays open past the time a connect may take.
        bool answered = false;
        QTimer::singleShot(SoundOutput::kSilenceSaidAfterMs + 1000, [&answered] { answered = true; });
        ASSERT_TRUE(pumpUntil(30000, [&] { return answered; }));
        EXPECT_EQ(connected->load(), c.answers);
        EXPECT_EQ(told.said, c.saidWhileWaiting);

        output.start();
        EXPECT_EQ(told.said, c.saidAtStart);
        EXPECT_EQ(output.live() != nullptr, c.answers);
        release->store(true);
        output.stop();
    }
}

namespace {

// An output that plays nothing and is lost when the test says so, on a
// thread of its own, as a sound server's stream is; it tells of the loss
// when asked to (tellsOfLoss), else it waits to be polled.
class LosableOutput final : public LiveOutput {
public:
    LosableOutput(AudioEngine& engine, bool tellsOfLoss)
        : LiveOutput(engine)
        , m_tells(tellsOfLoss)
    {
    }
    ~LosableOutput() override { close(); }
    bool connect(int blockFrames) override
    {
        m_blockFrames = blockFrames;
        m_open = true;
        return true;
    }
    void close() override
    {
        if (m_thread.joinable())
            m_thread.join();
        m_open = false;
        stopRendering();
    }
    bool isOpen() const override { return m_open; }
    bool checkLost() override
    {
        if (!m_open || !m_lost.load())
            return false;
        m_error = "gone";
        close();
        return true;
    }
    bool setLostNotice(std::function<void()> notice) override
    {
        if (!m_tells)
            return false;
        m_notice = std::move(notice);
        return true;
    }
    // Loses the output on another thread, which tells of it when it can.
    void lose()
    {
        m_thread = std::thread([this] {
            m_lost.store(true);
            if (m_notice)
                m_notice();
        });
    }

private:
    std::function<void(const std::function<void()>&)> exclusiveRunner() override
    {
        return [](const std::function<void()>& work) { work(); };
    }
    bool m_tells;
    bool m_open = false;
    std::atomic<bool> m_lost { false };
    std::function<void()> m_notice;
    std::thread m_thread;
};

} // namespace

// An output that tells of its own loss is not polled while it plays; one
// that cannot tell is looked at on the keeper's timer. Either way the loss
// is said once and the keeper tries again.
TEST(SoundOutput, AnOutputThatTellsOfItsLossIsNotPolledAndItsLossIsSaid)
{
    for (const bool tells : { true, false }) {
        SCOPED_TRACE(tells ? "tells of its loss" : "polled");
        AudioEngine engine;
        Told told;
        LosableOutput* made = nullptr;
        int tries = 0;
        SoundOutput output(engine, told.reports(), [&](AudioEngine& e, std::string&) -> std::unique_ptr<LiveOutput> {
            ++tries;
            auto out = std::make_unique<LosableOutput>(e, tells);
            out->connect(LiveOutput::kBlockFrames);
            made = out.get();
            return out;
        });
        output.start();
        ASSERT_TRUE(pumpUntil(10000, [&] { return output.live() != nullptr; }));
        EXPECT_EQ(output.polling(), !tells);
        ASSERT_EQ(output.live(), made);

        made->lose();
        ASSERT_TRUE(pumpUntil(10000, [&] { return output.live() == nullptr; })) << "the loss is noticed";
        EXPECT_EQ(told.said, (std::vector<std::string> { "sounding", "lost" }));
        EXPECT_EQ(engine.liveLead(), 0) << "the engine runs offline again";
        EXPECT_TRUE(output.polling()) << "the retry is timed";
        ASSERT_TRUE(pumpUntil(10000, [&] { return output.live() != nullptr; })) << "tried again";
        EXPECT_EQ(tries, 2);
        EXPECT_EQ(told.said, (std::vector<std::string> { "sounding", "lost", "back" }));
        output.stop();
        EXPECT_FALSE(output.polling());
    }
}
