#pragma once

#include <memory>
#include <string>

class AudioEngine;

// A live output: something that calls the engine's render from its own
// thread, as fast as the listener hears the sound. Without one the program
// keeps running silently. Main thread only.
class LiveOutput {
public:
    // Frames the output asks for at a time: about 93 ms at 44.1 kHz. The
    // audio thread wakes about once per block, so the live CPU falls with
    // longer blocks; the engine places every command at its own frame
    // inside a block (live timing with a lead of one block), so note timing
    // does not depend on it. bench/live_cost_bench measures the outputs and
    // the block sizes against the offline cost of the same sound.
    static constexpr int kBlockFrames = 4096;

    virtual ~LiveOutput() = default;

    // Starts the stream with blocks of blockFrames (the device may give
    // another size). False, with the reason in error(), when there is no
    // usable device.
    virtual bool open(int blockFrames = kBlockFrames) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True once, when the open output has been lost (unplugged, the sound
    // server gone): the stream is closed then, the reason in error(), and the
    // caller carries on without it. Cheap; call it from a timer that runs
    // anyway.
    virtual bool checkLost() = 0;

    const std::string& error() const { return m_error; }
    // Frames per block that the device gave us.
    int blockFrames() const { return m_blockFrames; }

protected:
    std::string m_error;
    int m_blockFrames = 0;
};

// Opens the best live output there is for the engine: the sound server's own
// stream (PulseAudio, or PipeWire speaking its protocol), which wakes the
// audio thread once per block, else SDL's, which reaches ALSA and the rest.
// An SDL_AUDIODRIVER other than "pulseaudio" in the environment asks for
// SDL's driver and skips the sound server's stream. Null, with each
// output's reason in `error`, when none opens.
std::unique_ptr<LiveOutput> openLiveOutput(AudioEngine& engine, std::string& error);
