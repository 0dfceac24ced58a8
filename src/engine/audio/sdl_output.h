#pragma once

#include "engine/audio/live_output.h"

#include <cstdint>

// The live output through SDL: an audio stream whose callback calls the
// engine's render. Through PulseAudio, SDL lets the server ask for a quarter
// of a block at most 20 ms apart (about 70 wake-ups a second with
// 4096-frame blocks), so PulseOutput is preferred where a sound server runs.
class SdlOutput final : public LiveOutput {
public:
    explicit SdlOutput(AudioEngine& engine);
    ~SdlOutput() override;
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // Opens the default device.
    bool connect(int blockFrames = kBlockFrames) override;
    void close() override;
    bool isOpen() const override { return m_device != 0; }
    bool checkLost() override;

    // Whether the device's stream has stopped by itself; tests put a
    // stand-in here.
    using StatusQuery = bool (*)(std::uint32_t device);
    void setStatusQuery(StatusQuery query) { m_status = query; }

private:
    std::function<void(const std::function<void()>&)> exclusiveRunner() override;
    static void callback(void* userdata, std::uint8_t* stream, int len);

    std::uint32_t m_device = 0; // SDL_AudioDeviceID
    bool m_sdlInitialised = false;
    StatusQuery m_status;
};
