/*
 * Plays the engine through SDL's default device, whose callback pulls each block from the base
 * class on SDL's own thread. The device id doubles as the open flag, so connecting, closing and
 * loss checks all turn on it being nonzero. Loss is found only by polling, which then closes the
 * output.
 */
#include "engine/audio/sdl_output.h"

#include "engine/audio/audio_engine.h"

#include <SDL2/SDL.h>

#include <algorithm>

SdlOutput::SdlOutput(AudioEngine& engine)
    : LiveOutput(engine)
    , m_status([](std::uint32_t device) { return SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED; })
{
}

SdlOutput::~SdlOutput() { close(); }

bool SdlOutput::connect(int blockFrames)
{
    if (m_device != 0)
        return true;
    m_error.clear();
    if (!m_sdlInitialised) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            m_error = SDL_GetError();
            return false;
        }
        // Stays set if opening the device fails, so a retry skips the init and close() still quits
        // the subsystem once.
        m_sdlInitialised = true;
    }
    SDL_AudioSpec want {};
    want.freq = AudioEngine::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioEngine::kChannels;
    // Clamped before narrowing to 16 bits: 100 becomes 256, 40000 becomes 32768.
    want.samples = static_cast<Uint16>(std::clamp(blockFrames, 256, 32768));
    want.callback = &SdlOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have {};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        m_error = SDL_GetError();
        return false;
    }
    m_blockFrames = have.samples;
    // SDL opens devices paused; callbacks begin here.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

std::function<void(const std::function<void()>&)> SdlOutput::exclusiveRunner()
{
    return [device = m_device](const std::function<void()>& work) {
        SDL_LockAudioDevice(device);
        work();
        SDL_UnlockAudioDevice(device);
    };
}

void SdlOutput::close()
{
    if (m_device != 0) {
        // Closing first ends the callbacks, so none can render once stopRendering() runs.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
        stopRendering();
    }
    if (m_sdlInitialised) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_sdlInitialised = false;
    }
}

bool SdlOutput::checkLost()
{
    if (m_device == 0 || !m_status(m_device))
        return false;
    // A stream we started only stops by itself when SDL has given the device
    // up; its callback will not run again.
    m_error = "the audio device was lost";
    // Leaves m_error alone, so the message survives for the caller.
    close();
    return true;
}

void SdlOutput::callback(void* userdata, std::uint8_t* stream, int len)
{
    auto* self = static_cast<SdlOutput*>(userdata);
    const int frames = len / static_cast<int>(sizeof(float) * AudioEngine::kChannels);
    self->renderOrSilence(reinterpret_cast<float*>(stream), frames);
}
