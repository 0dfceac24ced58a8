#pragma once

#include "engine/audio/live_output.h"

#include <atomic>
#include <cstddef>
#include <functional>

// libpulse's handle types, declared as its own headers declare them, so that
// the output's users do not compile against libpulse.
typedef struct pa_threaded_mainloop pa_threaded_mainloop;
typedef struct pa_context pa_context;
typedef struct pa_stream pa_stream;

// The live output through the sound server's own protocol (PulseAudio, or
// PipeWire's server for it). The stream asks for one whole block at a time,
// so the audio thread wakes about twice per block, not every 20 ms as SDL's
// stream does; the render writes straight into the server's shared memory.
// Until start() the stream holds nothing, so the first sample the listener
// hears is the engine's, not a queue of silence written while connecting.
// It never starts a server.
class PulseOutput final : public LiveOutput {
public:
    // How long open() waits for the server to answer.
    static constexpr int kConnectTimeoutMs = 5000;

    explicit PulseOutput(AudioEngine& engine);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Connects to the default server and sink ($PULSE_SERVER and the
    // client configuration say which) and starts the stream. A server that
    // does not answer (stopped, not gone) is given kConnectTimeoutMs.
    bool connect(int blockFrames = kBlockFrames) override;
    void close() override;
    bool isOpen() const override { return m_stream != nullptr; }
    bool checkLost() override;
    // The server's stream and connection say when they fail.
    bool setLostNotice(std::function<void()> notice) override;

    // The stream's latency as the server reports it now (what is queued in
    // front of the listener), in microseconds; -1 when unknown.
    long long latencyMicroseconds();

private:
    std::function<void(const std::function<void()>&)> exclusiveRunner() override;
    void renderingStarted() override;
    bool fail(const char* what);
    bool waitUntilReady(bool (*ready)(PulseOutput&), bool (*failed)(PulseOutput&));
    // The loop's thread, under its lock: the stream or the connection failed.
    void markLost();
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    bool m_timedOut = false; // under the loop's lock
    std::atomic<bool> m_lost { false };
    std::function<void()> m_lostNotice; // under the loop's lock
};
