#pragma once

#include <cstdint>
#include <string>

class AudioEngine;

// The live output: an SDL audio stream whose callback calls the engine's
// render. Without an audio device the engine keeps running silently.
//
// Blocks are long (kBlockFrames) so that the audio thread wakes seldom; the
// engine places every command at its own frame inside a block (live timing
// with a lead of one block), so note timing does not depend on the block.
// Main thread only.
class SdlOutput {
public:
    // About 93 ms at 44.1 kHz. Through PulseAudio the audio thread also wakes
    // for each of the server's requests, a quarter of a block but at most
    // 20 ms apart: about 60 wake-ups a second with 4096-frame blocks, 140
    // with 2048 and 290 with 1024, and the live CPU falls with them.
    // bench/live_cost_bench measures each against the offline cost of the
    // same sound.
    static constexpr int kBlockFrames = 4096;

    explicit SdlOutput(AudioEngine& engine);
    ~SdlOutput();
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // Opens the default device with blocks of blockFrames (the device may
    // give another size) and starts the stream. False, with the reason in
    // error(), when there is no usable device.
    bool open(int blockFrames = kBlockFrames);
    void close();
    bool isOpen() const { return m_device != 0; }
    const std::string& error() const { return m_error; }
    // Frames per callback that the device gave us.
    int blockFrames() const { return m_blockFrames; }

    // True once, when the open device has been lost (unplugged, the sound
    // server gone): the stream is closed then, the reason in error(), and the
    // caller carries on without it. Cheap; call it from a timer that runs
    // anyway.
    bool checkLost();

    // Whether the device's stream has stopped by itself; tests put a
    // stand-in here.
    using StatusQuery = bool (*)(std::uint32_t device);
    void setStatusQuery(StatusQuery query) { m_status = query; }

private:
    static void callback(void* userdata, std::uint8_t* stream, int len);

    AudioEngine& m_engine;
    std::uint32_t m_device = 0; // SDL_AudioDeviceID
    bool m_sdlInitialised = false;
    int m_blockFrames = 0;
    std::string m_error;
    StatusQuery m_status;
};
