#pragma once

#include "textures.h"

// Animal voices built from tones: each call is one event (or a short run of
// them) starting at a frame of the loop; level is the loudest note's linear
// amplitude and pan runs from -1 (left) to 1 (right).
namespace SoundGen {

// Blue jay: a harsh, rasping "jeeah" sliding down through 3 to 2 kHz, in a
// run of two to five.
void jayCalls(Bus& bus, Rng& rng, int64_t start, double pan, double level, double pitch = 1.0);

// A songbird species: a motif of whistled notes it repeats with variations.
struct Songbird {
    struct Note {
        double fromHz, toHz, seconds, gap;
        double warble; // fast vibrato depth, 0 for a pure whistle
    };
    std::vector<Note> motif;
};
Songbird makeSongbird(Rng& rng, double lowHz, double highHz, int notes, double noteSeconds = 0.12);
void sing(Bus& bus, Rng& rng, const Songbird& bird, int64_t start, double pan, double level);

// A rapid trill of one pitch falling slightly, about a second long.
void trill(Bus& bus, Rng& rng, int64_t start, double hz, double pan, double level);

// Gull: two to five "kee-ow" calls with bright harmonics.
void gullCalls(Bus& bus, Rng& rng, int64_t start, double pan, double level);

// Owl: "hoo ... hoo-hoo ... hoooo" near 380 Hz.
void owlHoots(Bus& bus, Rng& rng, int64_t start, double pan, double level);

// A distant wolf-like howl rising and falling over a few seconds.
void howl(Bus& bus, Rng& rng, int64_t start, double pan, double level);

// Humpback-like phrase: moans, sweeps, whoops and grunts over about seconds.
void whalePhrase(Bus& bus, Rng& rng, int64_t start, double seconds, double pan, double level);

// Monkey: a run of rising "hoo" whoops ending in a shriek or two.
void monkeyWhoops(Bus& bus, Rng& rng, int64_t start, double pan, double level);

// Parrot: one to three harsh squawks.
void parrotSquawks(Bus& bus, Rng& rng, int64_t start, double pan, double level);

// A frog's voice: deep pulsed croaks or a higher two-syllable "rib-bit".
struct Frog {
    double hz, pulseHz, seconds;
    int syllables;
    std::vector<double> harmonics;
};
Frog makeFrog(Rng& rng, bool deep);
void croak(Bus& bus, Rng& rng, const Frog& frog, int64_t start, double pan, double level);

// Cicadas or other buzzing insects: a band of noise around hz pulsed at
// pulseHz, swelling and fading over the loop.
struct BuzzSpec {
    double hz = 6000, q = 4;
    double pulseHz = 150; // made periodic over the loop
    double level = 0.05;
    double pan = 0;
    int swellCycles = 3;
    double floor = 0.2; // level between swells, relative
};
void buzz(Bus& bus, Rng& rng, const BuzzSpec& spec);

} // namespace SoundGen
