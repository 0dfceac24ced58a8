#include "engine/output/sound_output.h"

#include "services/thread_name.h"
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

// One connect on its own thread. The thread hands the outcome to the main
// thread's next turn as soon as it has one, so the sound starts without
// waiting for a timer; once the main thread has walked away (abandoned),
// the thread closes what it got.
struct SoundOutput::Attempt {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool abandoned = false;
    std::unique_ptr<LiveOutput> output;
    std::string error;
};

namespace {
// How often the main thread looks for a lost output and a retry that is due.
// A connect under way is not looked for: it says when it ends.
constexpr int kTickMs = 100;
// While the live output plays there is only a loss to look for. An output
// that tells of its loss itself leaves the main thread asleep; another is
// looked at less often (a loss is said at most half a second late; the
// output has gone silent by itself already).
constexpr int kLiveTickMs = 500;
// How long stop() lets a connect under way finish, so that a quick one is
// not left running while the program ends; a server that does not answer
// is not waited for.
constexpr auto kStopWait = std::chrono::milliseconds(250);
} // namespace

SoundOutput::SoundOutput(AudioEngine& engine, Reports reports, Connector connector)
    : m_engine(engine)
    , m_reports(std::move(reports))
    , m_connector(std::move(connector))
    , m_silent(engine)
{
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kSilenceSaidAfterMs);
    QObject::connect(&m_deadline, &QTimer::timeout, &m_deadline, [this] {
        if (m_attempt == nullptr)
            return;
        // A connect begun early may have ended long ago, its output kept
        // until the start, which a first-start question can hold back past
        // the deadline: that device answered. One that failed is said when
        // the start takes it up.
        {
            const std::lock_guard lock(m_attempt->mutex);
            if (m_attempt->done)
                return;
        }
        sayTheSilence("the sound server has not answered");
    });
}

SoundOutput::~SoundOutput() { stop(); }

void SoundOutput::connectEarly()
{
    if (m_running || m_attempt != nullptr || m_live != nullptr)
        return;
    beginAttempt();
}

void SoundOutput::start()
{
    if (m_running)
        return;
    m_running = true;
    m_retryMs = kFirstRetryMs;
    m_retryDueMs = -1;
    if (m_attempt == nullptr)
        beginAttempt();
    else
        takeEndedAttempt();
    if (m_live == nullptr)
        m_silent.start();
}

void SoundOutput::stop()
{
    m_timer.stop();
    m_deadline.stop();
    if (m_attempt != nullptr) {
        std::unique_ptr<LiveOutput> unused;
        {
            std::unique_lock lock(m_attempt->mutex);
            m_attempt->ended.wait_for(lock, kStopWait, [this] { return m_attempt->done; });
            m_attempt->abandoned = true;
            unused = std::move(m_attempt->output);
        }
        m_attempt.reset();
    }
    if (m_live != nullptr) {
        m_live->close();
        m_live.reset();
    }
    m_silent.stop();
    m_retryDueMs = -1;
    m_running = false;
}

void SoundOutput::beginAttempt()
{
    // Nothing to look for until the connect ends (no output plays now).
    m_timer.stop();
    auto attempt = std::make_shared<Attempt>();
    try {
        // The thread holds the engine only by reference and never starts the
        // output, so it may outlive this object and the engine. It reaches
        // this object only while the attempt is not abandoned, under the
        // attempt's lock, which stop() takes before anything goes; a tick
        // posted then and delivered after the timer has gone is dropped
        // with it.
        std::thread([attempt, connector = m_connector, &engine = m_engine, timer = &m_timer, this] {
            nameThisThread("gw-connect");
            std::string error;
            std::unique_ptr<LiveOutput> output = connector(engine, error);
            endConnectingThread();
            const std::lock_guard lock(attempt->mutex);
            if (attempt->abandoned)
                return;
            attempt->output = std::move(output);
            attempt->error = std::move(error);
            attempt->done = true;
            attempt->ended.notify_all();
            QMetaObject::invokeMethod(timer, [this] { tick(); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error& e) {
        attemptEnded(nullptr, std::string("no thread to connect on: ") + e.what());
        return;
    }
    m_attempt = std::move(attempt);
    // The connect goes on meanwhile, and its output takes over if it comes.
    if (!m_silenceSaid)
        m_deadline.start();
}

bool SoundOutput::takeEndedAttempt()
{
    std::unique_ptr<LiveOutput> output;
    std::string error;
    {
        const std::lock_guard lock(m_attempt->mutex);
        if (!m_attempt->done)
            return false;
        output = std::move(m_attempt->output);
        error = std::move(m_attempt->error);
    }
    m_attempt.reset();
    attemptEnded(std::move(output), error);
    return true;
}

void SoundOutput::tick()
{
    // A connect begun early waits for start() with what it got.
    if (!m_running)
        return;
    if (m_attempt != nullptr)
        takeEndedAttempt();
    if (m_live != nullptr && m_live->checkLost()) {
        const std::string reason = m_live->error();
        m_live.reset();
        m_timer.start(kTickMs);
        m_silent.start();
        m_silenceSaid = true;
        if (m_reports.lost)
            m_reports.lost(reason);
        m_retryMs = kFirstRetryMs;
        scheduleRetry();
    }
    if (m_live == nullptr && m_attempt == nullptr && m_retryDueMs >= 0 && m_sinceFailure.elapsed() >= m_retryDueMs) {
        m_retryDueMs = -1;
        beginAttempt();
    }
}

void SoundOutput::attemptEnded(std::unique_ptr<LiveOutput> output, const std::string& error)
{
    m_deadline.stop();
    if (output != nullptr) {
        // The silent output's last render is done before the callback's
        // first one: start() publishes the engine to the audio thread.
        m_silent.stop();
        // Said before the live output's first block, which may be rendered
        // at once: what the engine has rendered by then is the silent
        // output's, and the next frame is the first that can be heard.
        const bool again = m_silenceSaid;
        m_silenceSaid = false;
        if (m_reports.sounding)
            m_reports.sounding(again);
        output->start();
        m_live = std::move(output);
        // The notice comes on the output's thread; the loss is handled here,
        // on the main thread's next turn. The timer goes with this object,
        // and so does a notice still on its way.
        if (m_live->setLostNotice([timer = &m_timer, this] {
                QMetaObject::invokeMethod(timer, [this] { tick(); }, Qt::QueuedConnection);
            }))
            m_timer.stop();
        else
            m_timer.start(kLiveTickMs);
        m_retryMs = kFirstRetryMs;
        return;
    }
    sayTheSilence(error);
    scheduleRetry();
}

void SoundOutput::sayTheSilence(const std::string& reason)
{
    if (m_silenceSaid)
        return;
    m_silenceSaid = true;
    if (m_reports.noOutput)
        m_reports.noOutput(reason);
}

void SoundOutput::scheduleRetry()
{
    m_timer.start(kTickMs);
    m_sinceFailure.start();
    m_retryDueMs = m_retryMs;
    m_retryMs = std::min(2 * m_retryMs, kMaxRetryMs);
}
