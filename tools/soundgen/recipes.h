#pragma once

#include "dsp.h"

#include <span>

namespace SoundGen {

// One soundfile: its name, loop length, channels (1 or 2), the RMS level in
// dBFS the loop is brought to (unless its peaks reach -3 dBFS first, as
// sparse calls and claps do) and the function that fills the loop.
struct Recipe {
    const char* name;
    double seconds;
    int channels;
    double rmsDb;
    void (*render)(Bus& bus, Rng& rng);
};

std::span<const Recipe> recipes();

} // namespace SoundGen
