#pragma once

#include "dsp.h"

#include <functional>
#include <vector>

// The textures the recipes are made of: noise beds, swarms of tiny events
// (drops, bubbles, grains, crackle), swept tones, and whole processes such as
// surf, wind and thunder. Each adds itself to a loop Bus; levels are linear
// amplitudes before the final normalisation.
namespace SoundGen {

// Steady coloured noise through fixed band limits, optionally following a
// level contour.
struct BedSpec {
    double white = 0, pink = 1, brown = 0; // source mix
    double highpass = 20, lowpass = 16000; // Hz
    double level = 0.1;
    double width = 1; // 0: both channels alike, 1: independent
    const Curve* amp = nullptr; // multiplies level
};
void noiseBed(Bus& bus, uint64_t seed, const BedSpec& spec);

// Tiny noise ticks, some with a short ringing ping: rain on things.
struct DropSpec {
    double perSecond = 400;
    const Curve* density = nullptr;
    double minLevel = 0.005, maxLevel = 0.2; // skewed toward the small end
    double skew = 2.5;
    double tickMs = 0.4; // decay of the tick
    double highpass = 2000;
    double pingChance = 0.2, pingLow = 2000, pingHigh = 7000, pingMs = 5, pingLevel = 0.6, pingRise = 0.15;
    double spread = 0.9; // pan range either way
};
void drops(Bus& bus, Rng& rng, const DropSpec& spec);

// Rain falling on the ground and leaves: dense noise bursts of every size.
// A drop's size sets all of it at once: small drops are quiet, short and
// bright, big ones loud, longer and duller, and often ring a lower note.
// Sizes are skewed toward the small end, as in any shower.
struct RainSpec {
    double perSecond = 2000;
    const Curve* density = nullptr;
    double minLevel = 0.004, maxLevel = 0.1;
    double skew = 3; // > 1 favours small drops
    double shortMs = 0.4, longMs = 3; // decay of the smallest and the biggest
    double brightHz = 18000, dullHz = 4500; // their low-pass
    double highpass = 250;
    double pingChance = 0.35; // for the biggest drops; small ones seldom ring
    double pingLevel = 0.35;
    double spread = 1.0;
};
void rainfall(Bus& bus, Rng& rng, const RainSpec& spec);

// Decaying sines whose pitch rises as they fade: air bubbles in water.
struct BubbleSpec {
    double perSecond = 20;
    const Curve* density = nullptr;
    double lowHz = 400, highHz = 2000;
    double minMs = 8, maxMs = 40; // decay time constant
    double rise = 0.2; // pitch rise over one decay time, as a fraction (the tail lasts five)
    double minLevel = 0.01, maxLevel = 0.1;
    double spread = 0.8;
};
void bubbles(Bus& bus, Rng& rng, const BubbleSpec& spec);

// Hann-windowed band-passed noise grains whose centre glides: gurgles,
// rustles, hiss.
struct GrainSpec {
    double perSecond = 20;
    const Curve* density = nullptr;
    double minMs = 30, maxMs = 120;
    double lowHz = 300, highHz = 1200;
    double glide = 1.5; // the centre ends up to this factor higher or lower
    double q = 6;
    double minLevel = 0.02, maxLevel = 0.1;
    double spread = 0.8;
};
void grains(Bus& bus, Rng& rng, const GrainSpec& spec);

// A harmonic tone along a pitch path: the voice of birds, whales, owls,
// frogs and monkeys.
struct ToneSpec {
    double seconds = 0.2;
    std::function<double(double)> hz; // pitch at u = 0..1 along the tone
    std::vector<double> harmonics { 1.0 };
    double attack = 0.01, release = 0.05; // raised-cosine edges, seconds
    std::function<double(double)> shape; // extra amplitude contour over u, optional
    double vibratoHz = 0, vibratoDepth = 0; // depth as a fraction of the pitch
    double gateHz = 0, gateSharpness = 2, gateDepth = 0; // pulsing amplitude
    double breath = 0; // noise band around the fundamental, relative level
    double breathQ = 4;
    double level = 0.1;
    double pan = 0;
};
void tone(Bus& bus, uint64_t seed, int64_t start, const ToneSpec& spec);

// Harmonic amplitudes of a buzz at f0 shaped by resonances (formants).
std::vector<double> formantHarmonics(
    double f0, const std::vector<double>& formantsHz, double bandwidthHz, int count = 24);

// A pitch path through (u, hz) points, interpolated on a log scale with
// smoothstep easing.
std::function<double(double)> glide(std::vector<std::pair<double, double>> points);

// Chirping or trilling cricket: pulses of a pure carrier in chirps.
struct CricketSpec {
    double hz = 4500;
    int pulsesPerChirp = 3;
    double pulseMs = 16, pulsePeriodMs = 34;
    double chirpsPerSecond = 2; // rounded so the chirps fit the loop
    double jitter = 0.04; // of the chirp spacing
    double skipChance = 0; // chirps left out, for an irregular singer
    double level = 0.1;
    double pan = 0;
};
void cricket(Bus& bus, Rng& rng, const CricketSpec& spec);

// Breaking waves: swelling noise whose low-pass opens at the crash and closes
// as the wash recedes, with foam hiss and backwash sizzle.
struct SurfSpec {
    int waves = 3; // per loop
    // The sea keeps no beat: the gaps between crests run from (1 - x) to
    // (1 + x) times their mean.
    double unevenness = 0.5;
    double rise = 3, decay = 5; // seconds
    double calm = 0.15; // level between waves
    double lowHz = 250, brightHz = 4500;
    double level = 0.3;
    double foam = 0.4, sizzle = 0.3, rumble = 0.3;
    double spread = 0.4;
};
void surf(Bus& bus, Rng& rng, const SurfSpec& spec);

// Wind: a broad whoosh under a moving low-pass plus resonant howl bands, both
// following slow gusts.
struct WindSpec {
    double level = 0.2;
    double whoosh = 1, howl = 0;
    double lowHz = 250, highHz = 700; // howl range
    double q = 10;
    double whooshLowHz = 200, whooshHighHz = 1200;
    int gustCycles = 6; // fastest gust, cycles per loop
};
void wind(Bus& bus, Rng& rng, const WindSpec& spec);

// One thunder: a crack (near thunder) and a rolling rumble that darkens.
struct ThunderSpec {
    double at = 0; // seconds into the loop
    double seconds = 8;
    double distance = 0.5; // 0 near .. 1 far
    double level = 0.5;
    double pan = 0;
    int rolls = 8;
    double crack = 1; // how loud the crack is against the rumble
};
void thunder(Bus& bus, Rng& rng, const ThunderSpec& spec);

// Fire: crackle clusters and the odd pop.
struct CrackleSpec {
    double clustersPerSecond = 3, popsPerSecond = 0.4;
    double level = 0.3, popLevel = 0.3;
    double spread = 0.6;
};
void fireCrackle(Bus& bus, Rng& rng, const CrackleSpec& spec);

// A creaking branch: stick-slip pulses through wooden resonances.
void creak(Bus& bus, Rng& rng, int64_t start, double seconds, double level, double pan);

// A feedback-delay-network reverb run round the loop, so its tail wraps into
// the start.
struct ReverbSpec {
    double seconds = 2; // RT60
    double dampHz = 5000;
    double predelayMs = 20;
    double size = 1;
    double wet = 0.3; // the dry signal stays at full level
};
void reverb(Bus& bus, const ReverbSpec& spec);

// Times spread out so that no two are closer than minGap frames (round the
// loop too); the others are dropped.
std::vector<int> spaced(std::vector<int> times, int n, int minGap);

} // namespace SoundGen
