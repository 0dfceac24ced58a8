#include "engine/audio/live_output.h"

#include "engine/audio/audio_engine.h"
#include "engine/audio/pulse_output.h"
#include "engine/audio/sdl_output.h"

#include <SDL2/SDL_thread.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// SDL_AUDIODRIVER names SDL's driver; any but SDL's PulseAudio asks for SDL.
bool sdlDriverChosen()
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver != nullptr && *driver != '\0' && std::strcmp(driver, "pulseaudio") != 0;
}

} // namespace

LiveOutput::LiveOutput(AudioEngine& engine)
    : m_engine(engine)
{
}

void LiveOutput::start()
{
    if (!isOpen() || m_rendering.load(std::memory_order_relaxed))
        return;
    // A command posted during one block is placed one block later, in the
    // block the callback renders next.
    m_engine.setLiveLead(m_blockFrames);
    m_engine.setExclusiveRunner(exclusiveRunner());
    // Release: whatever the main thread did to the engine before (the silent
    // output's last render included) is seen by the callback's first render.
    m_rendering.store(true, std::memory_order_release);
    renderingStarted();
}

bool LiveOutput::open(int blockFrames)
{
    if (!connect(blockFrames))
        return false;
    start();
    return true;
}

void LiveOutput::renderOrSilence(float* out, int frames)
{
    if (m_rendering.load(std::memory_order_acquire))
        m_engine.render(out, frames);
    else
        std::fill_n(out, static_cast<std::size_t>(frames) * AudioEngine::kChannels, 0.0f);
}

void LiveOutput::stopRendering()
{
    if (!m_rendering.exchange(false, std::memory_order_acq_rel))
        return;
    m_engine.setExclusiveRunner(nullptr);
    m_engine.setLiveLead(0);
}

std::unique_ptr<LiveOutput> connectLiveOutput(AudioEngine& engine, std::string& error)
{
    error.clear();
    if (!sdlDriverChosen()) {
        auto pulse = std::make_unique<PulseOutput>(engine);
        if (pulse->connect())
            return pulse;
        error = pulse->error() + "; ";
    }
    auto sdl = std::make_unique<SdlOutput>(engine);
    if (sdl->connect())
        return sdl;
    error += sdl->error();
    return nullptr;
}

void endConnectingThread() { SDL_TLSCleanup(); }

std::unique_ptr<LiveOutput> openLiveOutput(AudioEngine& engine, std::string& error)
{
    std::unique_ptr<LiveOutput> output = connectLiveOutput(engine, error);
    if (output != nullptr)
        output->start();
    return output;
}
