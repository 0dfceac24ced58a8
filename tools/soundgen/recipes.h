#pragma once

#include "dsp.h"

#include <span>

namespace SoundGen {

// One soundfile: its name, loop length, channels (1 or 2), how far under the
// common loudness target it sits by choice (0 for all but sounds that are
// quiet by nature; the reason is written beside the recipe) and the function
// that fills the loop. A recipe leaves its peaks room to reach the target
// under -3 dBFS.
struct Recipe {
    const char* name;
    double seconds;
    int channels;
    double offsetDb;
    void (*render)(Bus& bus, Rng& rng);
};

std::span<const Recipe> recipes();

} // namespace SoundGen
