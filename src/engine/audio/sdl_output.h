#pragma once

#include <cstdint>
#include <string>

class AudioEngine;

// The live output: an SDL audio stream whose callback calls the engine's
// render. Without an audio device the engine keeps running silently.
// Main thread only.
class SdlOutput {
public:
    explicit SdlOutput(AudioEngine& engine);
    ~SdlOutput();
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // Opens the default device and starts the stream. False, with the reason
    // in error(), when there is no usable device.
    bool open();
    void close();
    bool isOpen() const { return m_device != 0; }
    const std::string& error() const { return m_error; }

private:
    static void callback(void* userdata, std::uint8_t* stream, int len);

    AudioEngine& m_engine;
    std::uint32_t m_device = 0; // SDL_AudioDeviceID
    bool m_sdlInitialised = false;
    std::string m_error;
};
