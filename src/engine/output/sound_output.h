#pragma once

#include "engine/audio/live_output.h"
#include "engine/output/silent_output.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class AudioEngine;

// Keeps the engine sounding whatever the sound server does. The live output
// is connected on a thread of its own, because a server that is stopped but
// not gone keeps a connect waiting for many seconds; meanwhile, and whenever
// there is no live output, the silent output renders the engine at the pace
// of the clock, so the music, its timers and the recording go on. An output
// that is lost or never came is tried again after 0.5 s, then after twice as
// long each time, up to kMaxRetryMs; an output that answers takes over from
// the next block, the engine's state carrying on as it was.
// Main thread only; nothing here waits for a device.
class SoundOutput {
public:
    // Connects a live output (not started) or says why not; runs on the
    // connecting thread. connectLiveOutput unless a test gives another.
    using Connector = std::function<std::unique_ptr<LiveOutput>(AudioEngine&, std::string& error)>;
    // What the user is told. Each is called on the main thread.
    struct Reports {
        // The live output takes over; `again` after a silence that was said.
        // Called just before its first block is rendered: the frames the
        // engine has rendered so far are the silent output's.
        std::function<void(bool again)> sounding;
        // The first try found no output, or has had no answer within
        // kSilenceSaidAfterMs (a sound server that is stopped but not gone
        // keeps a connect waiting far longer). Said once, not at every retry;
        // an output that answers later takes over and is said as `again`.
        std::function<void(const std::string& reason)> noOutput;
        // The live output was lost; the music goes on silently.
        std::function<void(const std::string& reason)> lost;
    };

    static constexpr int kFirstRetryMs = 500;
    // How long the first connect may go without an answer before the
    // silence is said.
    static constexpr int kSilenceSaidAfterMs = 3000;
    static constexpr int kMaxRetryMs = 8000;

    explicit SoundOutput(AudioEngine& engine, Reports reports = {}, Connector connector = connectLiveOutput);
    // Closes the live output. A connect still waiting for its server is left
    // to finish on its own thread, which then closes what it got.
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Begins connecting while the program is still starting, so that the
    // sound server has answered by the time play starts: a live output that
    // connects is kept, silent and not yet given the engine, until start().
    // Returns at once; nothing renders. Nothing when started or connecting.
    void connectEarly();
    // Starts silent and begins connecting; returns at once. After
    // connectEarly, an output that has connected meanwhile takes over at
    // once, so the first frame the engine renders after this call is heard.
    void start();
    // Stops both outputs and any retry; the engine is offline again.
    void stop();

    // The live output playing the engine now, or null.
    LiveOutput* live() const { return m_live.get(); }
    // A connect is under way on its thread.
    bool connecting() const { return m_attempt != nullptr; }
    // The main thread looks in on a timer: while waiting to retry, or
    // playing to an output that cannot tell of its own loss. A connect
    // under way tells the main thread when it ends.
    bool polling() const { return m_timer.isActive(); }

private:
    struct Attempt;

    void tick();
    void beginAttempt();
    // Hands the outcome of a connect that has ended to attemptEnded; false
    // while it goes on.
    bool takeEndedAttempt();
    void attemptEnded(std::unique_ptr<LiveOutput> output, const std::string& error);
    void scheduleRetry();
    void sayTheSilence(const std::string& reason);

    AudioEngine& m_engine;
    Reports m_reports;
    Connector m_connector;
    SilentOutput m_silent;
    std::unique_ptr<LiveOutput> m_live;
    std::shared_ptr<Attempt> m_attempt;
    QTimer m_timer;
    QTimer m_deadline; // the first connect's, while it waits
    QElapsedTimer m_sinceFailure;
    int m_retryMs = kFirstRetryMs;
    int m_retryDueMs = -1; // since m_sinceFailure; -1: no retry waiting
    bool m_running = false;
    bool m_silenceSaid = false;
    bool m_everSounded = false;
};
