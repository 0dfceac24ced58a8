#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class AudioEngine;

// A live output: something that calls the engine's render from its own
// thread, as fast as the listener hears the sound. Without one the program
// keeps running silently.
//
// Opening comes in two steps, so that a sound server that does not answer
// never holds up the main thread: connect() reaches the device and starts
// its stream, which plays silence or waits with nothing queued, and leaves
// the engine alone (any thread may do that part and wait for the device);
// start() then hands the engine to the stream on the main thread. open()
// does both in turn. All the rest is main thread only.
class LiveOutput {
public:
    // Frames the output asks for at a time: about 93 ms at 44.1 kHz. The
    // audio thread wakes about once per block, so the live CPU falls with
    // longer blocks; the engine places every command at its own frame
    // inside a block (live timing with a lead of one block), so note timing
    // does not depend on it. bench/live_cost_bench measures the outputs and
    // the block sizes against the offline cost of the same sound.
    static constexpr int kBlockFrames = 4096;

    explicit LiveOutput(AudioEngine& engine);
    virtual ~LiveOutput() = default;
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;

    // Starts the stream with blocks of blockFrames (the device may give
    // another size), silent until start(). False, with the reason
    // in error(), when there is no usable device. Any one thread at a time;
    // blocks until the device answers or gives up, and touches nothing of
    // the engine.
    virtual bool connect(int blockFrames = kBlockFrames) = 0;
    // From the next block on, the stream plays the engine's render, with
    // live timing and the callback's lock given to the engine (a stream that
    // holds nothing yet is given the engine's first frames at once, on its
    // own thread). Main thread only; never blocks.
    void start();
    // connect() and start(). Main thread only; blocks as connect() does.
    bool open(int blockFrames = kBlockFrames);
    // Stops the stream; the engine is back to running offline. The thread
    // that connected, or the main thread once started.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True once start() has handed the engine over, until close().
    bool isRendering() const { return m_rendering.load(std::memory_order_relaxed); }
    // True once, when the open output has been lost (unplugged, the sound
    // server gone): the stream is closed then, the reason in error(), and the
    // caller carries on without it. Cheap; call it from a timer that runs
    // anyway.
    virtual bool checkLost() = 0;
    // Asks to be told when the output is lost, so that nobody has to poll
    // checkLost(): notice runs once, on the output's own thread, when the
    // loss happens (call checkLost() on the main thread then). False when
    // this output cannot tell (poll checkLost() instead). Main thread only.
    virtual bool setLostNotice(std::function<void()> /*notice*/) { return false; }

    const std::string& error() const { return m_error; }
    // Frames per block that the device gave us.
    int blockFrames() const { return m_blockFrames; }

protected:
    // Audio thread; never blocks: the engine's render once started, silence
    // before.
    void renderOrSilence(float* out, int frames);
    // Takes the engine back after the stream has stopped for good. Whoever
    // calls close().
    void stopRendering();
    // How to hold the callback while the engine's work runs; see
    // AudioEngine::setExclusiveRunner.
    virtual std::function<void(const std::function<void()>&)> exclusiveRunner() = 0;
    // Called by start() once the engine is handed over: an output whose
    // stream waits with nothing queued has it filled here. Main thread;
    // never blocks.
    virtual void renderingStarted() {}

    AudioEngine& m_engine;
    std::string m_error;
    int m_blockFrames = 0;

private:
    std::atomic<bool> m_rendering { false };
};

// Connects the best live output there is for the engine: the sound server's
// own stream (PulseAudio, or PipeWire speaking its protocol), which wakes
// the audio thread once per block, else SDL's, which reaches ALSA and the
// rest. An SDL_AUDIODRIVER other than "pulseaudio" in the environment asks
// for SDL's driver and skips the sound server's stream. Null, with each
// output's reason in `error`, when none connects. The output is connected
// but not started (see LiveOutput). Any thread; blocks while the devices
// answer.
std::unique_ptr<LiveOutput> connectLiveOutput(AudioEngine& engine, std::string& error);

// Frees what the output libraries keep per thread (SDL's error text and the
// like), for a thread of our own that connected an output and now ends; a
// thread SDL did not make is otherwise never cleaned up. That thread only.
void endConnectingThread();

// connectLiveOutput() and start(). Main thread only; blocks as
// connectLiveOutput does.
std::unique_ptr<LiveOutput> openLiveOutput(AudioEngine& engine, std::string& error);
