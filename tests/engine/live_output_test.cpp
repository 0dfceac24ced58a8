#include "engine/audio/audio_engine.h"
#include "engine/audio/live_output.h"
#include "engine/audio/pulse_output.h"
#include "engine/audio/sdl_output.h"
#include "private_sound_server.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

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

bool within(int milliseconds, const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QThread::msleep(10);
    }
    return true;
}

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
    EXPECT_TRUE(within(3000, [&] { return engine.framesRendered() >= 3 * output.blockFrames(); }))
        << "the server pulls the render";
    const long long latency = output.latencyMicroseconds();
    EXPECT_GT(latency, 0);
    EXPECT_LT(latency, 500'000) << "a change is heard within half a second";
    EXPECT_FALSE(output.checkLost()) << "a playing stream is not lost";

    server.stop();
    EXPECT_TRUE(within(3000, [&] { return output.checkLost(); }));
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(output.error(), "the sound server was lost");
    EXPECT_EQ(engine.liveLead(), 0) << "without an output commands apply at once";
    EXPECT_FALSE(output.checkLost()) << "said once";
    const long long frames = engine.framesRendered();
    QThread::msleep(200);
    EXPECT_EQ(engine.framesRendered(), frames) << "the render stopped with the stream";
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
