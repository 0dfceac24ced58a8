#include "engine/audio/live_output.h"

#include "engine/audio/pulse_output.h"
#include "engine/audio/sdl_output.h"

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

std::unique_ptr<LiveOutput> openLiveOutput(AudioEngine& engine, std::string& error)
{
    error.clear();
    if (!sdlDriverChosen()) {
        auto pulse = std::make_unique<PulseOutput>(engine);
        if (pulse->open())
            return pulse;
        error = pulse->error() + "; ";
    }
    auto sdl = std::make_unique<SdlOutput>(engine);
    if (sdl->open())
        return sdl;
    error += sdl->error();
    return nullptr;
}
