/*
 * Builds each soundfile by adding layers of noise, drops, grains and calls to a stereo loop, and
 * lists the builders in a constant table. Background layers mostly go straight to the bus passed
 * in, while animal and other distant sounds gather on a second bus of equal length that gets its
 * own reverb before it is mixed in, which leaves the background dry. One Rng runs through a whole
 * recipe, both for its own draws and for the voices it calls. Adding, removing or moving a call
 * therefore changes the random choices of what follows it.
 */
#include "recipes.h"

#include "voices.h"

#include <array>
#include <tuple>

// One recipe per soundfile. Levels are linear and relative: the finished
// loop is brought to the recipe's RMS target, so what matters inside a
// recipe is how loud each layer is against the others.
namespace SoundGen {

namespace {

// Call times for one animal: Poisson at perSecond, no two closer than
// minGapSeconds (its call must end before the next starts).
std::vector<int> callTimes(Rng& rng, int n, double perSecond, double minGapSeconds)
{
    // The gap is converted because event times are in frames: 4 s becomes 176400 at 44100 Hz.
    return spaced(poissonTimes(rng, n, perSecond), n, frames(minGapSeconds));
}

// A layer per statement with its settings on a line or two reads like a
// mixing sheet; the formatter's one field per line would not.
// clang-format off
// Rain is heard as drops: dense small ones make the body of the sound, the
// big ones stand out of it, and their number moves with the gusts.
void rainDrops(Bus& bus, Rng& rng, const Curve& gust, double perSecond, double level)
{
    // With level 0.1 the dense drops are set between 0.002 and 0.1, and the sparse near ones below
    // between 0.04 and 0.08. Both calls take the same gust curve by address, so it must outlive
    // them.
    rainfall(bus, rng, { .perSecond = perSecond, .density = &gust, .minLevel = 0.02 * level,
        .maxLevel = level });
    // Now and then a big drop close by, on a leaf or a gutter.
    rainfall(bus, rng, { .perSecond = 3, .density = &gust, .minLevel = 0.4 * level, .maxLevel = 0.8 * level,
        .skew = 1, .shortMs = 2, .longMs = 6, .brightHz = 3000, .dullHz = 1200, .pingChance = 0.7,
        .spread = 0.8 });
}

// A dry breeze lies under three birds that share one reverberated bus. The distant songbird gets a
// new position for each call, while the two jays use fixed arguments and so stay where they are.
void blueJays(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    // One to five whole cycles per loop keep the breeze slow and let it join up at the seam.
    // Mapping to 0.4..1.0 means it fades but never stops.
    const Curve breeze = scaled(wander(rng, n, 1, 5), n, 0.4, 1.0);
    noiseBed(bus, rng.next(), { .pink = 1, .highpass = 250, .lowpass = 4500, .level = 0.1,
        .amp = &breeze });
    Bus birds(n);
    const Songbird distant = makeSongbird(rng, 2500, 4500, 4);
    for (const int t : callTimes(rng, n, 0.15, 4))
        sing(birds, rng, distant, t, rng.uniform(-0.8, 0.8), 0.02);
    // Six calls in a 30 s loop are 5 s apart, and a jitter of 0.3 moves each by up to 1.5 s.
    // Neighbouring times of this jay thus stay at least 2 s apart, but nothing keeps the two jays
    // from overlapping each other.
    for (const int t : regularTimes(rng, n, 6, 0.3))
        jayCalls(birds, rng, t, -0.4, 0.25);
    for (const int t : regularTimes(rng, n, 4, 0.3))
        jayCalls(birds, rng, t, 0.5, 0.18, 0.92);
    reverb(birds, { .seconds = 1.3, .dampHz = 4000, .wet = 0.3 });
    bus.mix(birds, 1.0);
}

// The surge shapes the noise bed alone. Bubbles, grains and drops run at steady rates on top, so
// the detail stays present when the wash dips to 0.75.
void bubblingFalls(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    const Curve surge = scaled(wander(rng, n, 2, 9), n, 0.75, 1.0);
    noiseBed(bus, rng.next(),
        { .white = 0.2, .pink = 1, .brown = 0.5, .highpass = 40, .lowpass = 7000, .level = 0.14,
            .width = 0.8, .amp = &surge });
    bubbles(bus, rng, { .perSecond = 140, .lowHz = 350, .highHz = 2500, .minMs = 6, .maxMs = 30,
        .rise = 0.15, .minLevel = 0.02, .maxLevel = 0.3 });
    grains(bus, rng, { .perSecond = 30, .minMs = 30, .maxMs = 90, .lowHz = 300, .highHz = 1200, .q = 6,
        .minLevel = 0.02, .maxLevel = 0.08 });
    drops(bus, rng, { .perSecond = 300, .minLevel = 0.002, .maxLevel = 0.04, .highpass = 2500,
        .pingChance = 0.3 });
}

// The low and the high noise bed share one flicker curve, so roar and hiss rise together. With 8
// to 40 cycles in 32 s it moves at 0.25 to 1.25 Hz, much faster than the gusts of the rain
// recipes.
void campfire(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    const Curve flicker = scaled(wander(rng, n, 8, 40), n, 0.55, 1.0);
    noiseBed(bus, rng.next(),
        { .pink = 1, .brown = 0.5, .highpass = 80, .lowpass = 600, .level = 0.06, .width = 0.5,
            .amp = &flicker });
    noiseBed(
        bus, rng.next(), { .pink = 1, .highpass = 2500, .lowpass = 9000, .level = 0.025, .amp = &flicker });
    fireCrackle(bus, rng, { .clustersPerSecond = 10, .popsPerSecond = 0.5, .level = 0.2, .popLevel = 0.12,
        .spread = 0.5 });
    // This reverb works on the whole bus, so it has to come last: a layer added after it would
    // stay dry.
    reverb(bus, { .seconds = 0.5, .dampHz = 6000, .wet = 0.1 });
}

// The arguments near and far are levels, not distances. Either count may be 0, which skips that
// group and its random draws.
void crickets(Bus& bus, Rng& rng, int chirpers, int trillers, double near, double far)
{
    for (int c = 0; c < chirpers; ++c) {
        // Singers alternate sides, so a few of them cannot all end up on one.
        const double side = c % 2 == 0 ? -1.0 : 1.0;
        // A draw of 0 gives the near level and 1 approaches the far one: with 0.06 and 0.012, a
        // draw of 0.5 gives 0.036.
        const double distance = rng.uniform();
        // The fields of a braced list are evaluated from left to right, so reordering them would
        // reorder the draws. There are 2 to 5 pulses, and the longest pulse of 20 ms is shorter
        // than the shortest period of 28 ms. Even the longest chirp, 5 times 40 ms, fits into the
        // third of a second between the fastest chirps.
        cricket(bus, rng, { .hz = rng.uniform(4200, 5000), .pulsesPerChirp = 2 + rng.below(4),
            .pulseMs = rng.uniform(12, 20), .pulsePeriodMs = rng.uniform(28, 40),
            .chirpsPerSecond = rng.uniform(1.2, 3.0), .skipChance = 0.05,
            .level = near + (far - near) * distance, .pan = side * rng.uniform(0.1, 1) });
    }
    // A trill is one very long chirp: 150 pulses of 18 ms last 2.7 s, inside the 4 s that 0.25
    // chirps per second allow. Raising the pulse count or the rate eats into that rest.
    for (int c = 0; c < trillers; ++c)
        cricket(bus, rng, { .hz = rng.uniform(3600, 4400), .pulsesPerChirp = 150, .pulseMs = 8,
            .pulsePeriodMs = 18, .chirpsPerSecond = 0.25, .jitter = 0.1, .level = 0.3 * far,
            .pan = rng.uniform(-1, 1) });
}

void wallOfCrickets(Bus& bus, Rng& rng)
{
    noiseBed(bus, rng.next(), { .pink = 0, .brown = 1, .highpass = 30, .lowpass = 300, .level = 0.01 });
    Bus field(bus.frames());
    // The chirpers range from 0.06 down to 0.012, and the six trillers sit at 0.3 times the far
    // level, or 0.0036, as a faint layer behind them.
    crickets(field, rng, 28, 6, 0.06, 0.012);
    reverb(field, { .seconds = 0.8, .dampHz = 6000, .wet = 0.2 });
    bus.mix(field, 1.0);
}

void quietCrickets(Bus& bus, Rng& rng)
{
    noiseBed(bus, rng.next(), { .pink = 0.2, .brown = 1, .highpass = 30, .lowpass = 400, .level = 0.006 });
    Bus field(bus.frames());
    // The alternating sides put two of the four crickets left and two right. With no trillers the
    // pauses between chirps stay open.
    crickets(field, rng, 4, 0, 0.04, 0.02);
    reverb(field, { .seconds = 1.2, .dampHz = 4000, .wet = 0.35 });
    bus.mix(field, 1.0);
}

void downByTheRiver(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    // Both noise beds below follow this one curve, so the rush and the bright spray swell as one
    // body of water.
    const Curve flow = scaled(wander(rng, n, 2, 12), n, 0.7, 1.0);
    // Shallow water over stones: the flow is a broad rush, not a rumble.
    noiseBed(bus, rng.next(),
        { .white = 0.2, .pink = 1, .brown = 0.2, .highpass = 120, .lowpass = 5000, .level = 0.07,
            .amp = &flow });
    // The riffles: bright spray and tiny splashes over the flow.
    noiseBed(bus, rng.next(), { .white = 0.5, .pink = 1, .highpass = 2500, .lowpass = 12000, .level = 0.035,
        .amp = &flow });
    drops(bus, rng, { .perSecond = 250, .minLevel = 0.004, .maxLevel = 0.04, .tickMs = 0.3, .highpass = 3000,
        .pingChance = 0.25, .pingLow = 3000, .pingHigh = 8000, .pingMs = 2 });
    grains(bus, rng, { .perSecond = 45, .minMs = 20, .maxMs = 90, .lowHz = 400, .highHz = 2200,
        .glide = 1.8, .q = 7, .minLevel = 0.02, .maxLevel = 0.09 });
    bubbles(bus, rng, { .perSecond = 45, .lowHz = 400, .highHz = 2500, .minMs = 8, .maxMs = 35, .rise = 0.2,
        .minLevel = 0.02, .maxLevel = 0.11 });
    // A second, sparser set of drops with lower pings: about 24 of its 40 drops a second ring,
    // against some 62 of the 250 finer ones above.
    drops(bus, rng, { .perSecond = 40, .minLevel = 0.005, .maxLevel = 0.03, .pingChance = 0.6,
        .pingLow = 1500, .pingHigh = 4000 });
}

void frogChorus(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    noiseBed(bus, rng.next(), { .pink = 0.2, .brown = 1, .highpass = 30, .lowpass = 400, .level = 0.02 });
    crickets(bus, rng, 6, 0, 0.012, 0.006);
    Bus frogs(n);
    // The first seven frogs are deep and the other five are not. Each pass makes one frog and then
    // all of its calls, so changing the number of calls of one frog also changes the frogs after
    // it.
    for (int f = 0; f < 12; ++f) {
        const bool deep = f < 7;
        const Frog frog = makeFrog(rng, deep);
        // Drawn once per frog, so that all its calls come from one spot at one loudness.
        const double pan = rng.uniform(-0.9, 0.9), level = rng.uniform(0.04, 0.065);
        // Each frog calls in bouts: a run of calls, then a rest.
        const Curve bout(
            n, [w = wander(rng, n, 2, 5)](int i) { return std::clamp(2.0 * w.at(i) + 0.4, 0.0, 1.0); });
        // There is one pause fewer than there are syllables: three syllables of 0.2 s make 0.6
        // plus 0.1, or 0.7 s. The spacing below adds 0.3 s so that a frog does not croak over
        // itself.
        const double callSeconds = frog.seconds * frog.syllables + 0.05 * (frog.syllables - 1);
        // The bout curve is the density of the arrivals. It is 0 where the wander is at or below
        // -0.2, which gives the rest, and reaches the full rate from 0.3 upwards.
        for (const int t :
            spaced(poissonTimes(rng, n, deep ? 1.4 : 1.8, &bout), n, frames(callSeconds + 0.3)))
            croak(frogs, rng, frog, t, pan, level);
    }
    reverb(frogs, { .seconds = 1.0, .dampHz = 3000, .wet = 0.25 });
    bus.mix(frogs, 1.0);
}

void hauntedForest(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    wind(bus, rng, { .level = 0.12, .whoosh = 0.6, .howl = 0.8, .lowHz = 220, .highHz = 600, .q = 12,
        .whooshLowHz = 150, .whooshHighHz = 900, .gustCycles = 5 });
    noiseBed(bus, rng.next(), { .pink = 0, .brown = 1, .highpass = 25, .lowpass = 120, .level = 0.03 });
    // Creaks, owls and the howl share a long reverb with a 40 ms predelay, which sets them back in
    // space, while the wind and the low rumble stay dry around the listener.
    Bus things(n);
    for (const int t : regularTimes(rng, n, 5, 0.3))
        creak(things, rng, t, rng.uniform(0.8, 2.0), 0.04, rng.uniform(-0.7, 0.7));
    for (const int t : regularTimes(rng, n, 2, 0.2))
        owlHoots(things, rng, t, rng.uniform(-0.6, 0.6), 0.12);
    // There is a single howl per loop, at a random moment. The loop length is turned into seconds
    // for the draw and the result back into frames.
    howl(things, rng, frames(rng.uniform(0, n / kRate)), rng.uniform(-0.5, 0.5), 0.06);
    reverb(things, { .seconds = 2.8, .dampHz = 3000, .predelayMs = 40, .wet = 0.5 });
    bus.mix(things, 1.0);
}

void jungleSounds(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    noiseBed(bus, rng.next(), { .pink = 1, .highpass = 150, .lowpass = 3000, .level = 0.03 });
    // The never-silent floor of a jungle: insects and frogs far off.
    crickets(bus, rng, 8, 2, 0.012, 0.006);
    // Each buzz draws its own pitch, pulse rate and position, so the three do not merge into one
    // tone. The higher one after the loop is fixed.
    for (int c = 0; c < 3; ++c)
        buzz(bus, rng, { .hz = rng.uniform(5200, 7000), .q = rng.uniform(4, 6),
            .pulseHz = rng.uniform(120, 220), .level = 0.025, .pan = rng.uniform(-0.8, 0.8),
            .swellCycles = 3, .floor = 0.1 });
    buzz(bus, rng, { .hz = 9000, .q = 3, .pulseHz = 40, .level = 0.01, .pan = 0.3, .swellCycles = 5,
        .floor = 0.3 });
    Bus animals(n);
    for (const int t : regularTimes(rng, n, 8, 0.4))
        parrotSquawks(animals, rng, t, rng.uniform(-0.8, 0.8), 0.08);
    for (const int t : regularTimes(rng, n, 4, 0.3))
        monkeyWhoops(animals, rng, t, rng.uniform(-0.6, 0.6), 0.12);
    // The bird is made once, outside the loop, so every call comes from the same singer. This one
    // has three notes of 0.3 s, the chatterer below six of 0.06 s, which keeps the two apart by
    // rhythm as well as by pitch.
    const Songbird whistler = makeSongbird(rng, 1400, 3200, 3, 0.3);
    for (const int t : regularTimes(rng, n, 7, 0.35))
        sing(animals, rng, whistler, t, rng.uniform(-0.7, 0.7), 0.05);
    const Songbird chatterer = makeSongbird(rng, 2500, 5000, 6, 0.06);
    for (const int t : regularTimes(rng, n, 6, 0.35))
        sing(animals, rng, chatterer, t, rng.uniform(-0.9, 0.9), 0.03);
    for (const int t : regularTimes(rng, n, 3, 0.3))
        trill(animals, rng, t, rng.uniform(3500, 5000), rng.uniform(-0.8, 0.8), 0.03);
    const Frog treeFrog = makeFrog(rng, false);
    // At 0.5 per second, a 32 s loop draws about 16 calls before the 0.6 s minimum gap is applied.
    for (const int t : callTimes(rng, n, 0.5, 0.6))
        croak(animals, rng, treeFrog, t, -0.5, 0.02);
    reverb(animals, { .seconds = 1.6, .dampHz = 4500, .wet = 0.35 });
    bus.mix(animals, 1.0);
}

void oceanRain(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    surf(bus, rng, { .waves = 4, .rise = 3.5, .decay = 5, .calm = 0.25, .lowHz = 300, .brightHz = 5000,
        .level = 0.14, .foam = 0.6, .sizzle = 0.5, .rumble = 0.08, .spread = 0.4 });
    // The curve drives both the hiss and the drops, so a gust brings more of each at the same
    // time. At its low point of 0.4 the 500 drops per second thin out to about 200.
    const Curve gust = scaled(wander(rng, n, 2, 8), n, 0.4, 1.0);
    noiseBed(bus, rng.next(), { .white = 0.4, .pink = 1, .highpass = 1500, .lowpass = 12000,
        .level = 0.015, .amp = &gust });
    rainDrops(bus, rng, gust, 500, 0.1);
}

void oceanSurf(Bus& bus, Rng& rng)
{
    // Four waves in 36 s come 9 s apart on average, against 3.0 and 4.5 set for rise and decay.
    // Changing the loop length or the wave count shifts that balance.
    surf(bus, rng, { .waves = 4, .rise = 3.0, .decay = 4.5, .calm = 0.12, .lowHz = 250, .brightHz = 5000,
        .level = 0.3, .foam = 0.5, .sizzle = 0.5, .rumble = 0.2, .spread = 0.5 });
}

void peacefulForest(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    wind(bus, rng, { .level = 0.07, .whoosh = 1, .howl = 0, .whooshLowHz = 300, .whooshHighHz = 2500,
        .gustCycles = 4 });
    grains(bus, rng, { .perSecond = 40, .minMs = 10, .maxMs = 40, .lowHz = 2000, .highHz = 6000,
        .glide = 1.2, .q = 2, .minLevel = 0.002, .maxLevel = 0.01 });
    Bus birds(n);
    // The three birds are made in list order, each taking its numbers from the shared generator,
    // so swapping two entries changes both songs.
    const std::array<Songbird, 3> species { makeSongbird(rng, 2800, 4200, 5),
        makeSongbird(rng, 1800, 3000, 3, 0.2), makeSongbird(rng, 3500, 6000, 6, 0.07) };
    for (const Songbird& bird : species) {
        // Each species keeps one position for all six of its calls; only the level varies from
        // call to call.
        const double pan = rng.uniform(-0.8, 0.8);
        for (const int t : regularTimes(rng, n, 6, 0.4))
            sing(birds, rng, bird, t, pan, rng.uniform(0.04, 0.07));
    }
    for (const int t : regularTimes(rng, n, 2, 0.3))
        trill(birds, rng, t, rng.uniform(4000, 5500), rng.uniform(-0.8, 0.8), 0.025);
    reverb(birds, { .seconds = 1.5, .dampHz = 5000, .wet = 0.3 });
    bus.mix(birds, 1.0);
}

void rain(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    // The same curve scales the bed's gain and the drop rate, which runs from about 525 to 1500
    // drops per second as the gust moves from 0.35 to 1.
    const Curve gust = scaled(wander(rng, n, 2, 9), n, 0.35, 1.0);
    noiseBed(bus, rng.next(),
        { .white = 0.2, .pink = 1, .highpass = 300, .lowpass = 7000, .level = 0.02, .amp = &gust });
    rainDrops(bus, rng, gust, 1500, 0.1);
}

void rainforest(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    noiseBed(bus, rng.next(), { .pink = 1, .highpass = 300, .lowpass = 6000, .level = 0.035 });
    // No gust curve is used here, so the dripping stays even. This layer is dense and mostly
    // ticks; the next has just 6 drops a second, each with a low ping.
    drops(bus, rng, { .perSecond = 500, .minLevel = 0.003, .maxLevel = 0.04, .tickMs = 0.6, .highpass = 800,
        .pingChance = 0.35, .pingLow = 800, .pingHigh = 3000, .pingMs = 4 });
    drops(bus, rng, { .perSecond = 6, .minLevel = 0.02, .maxLevel = 0.06, .tickMs = 1.5, .highpass = 300,
        .pingChance = 1, .pingLow = 400, .pingHigh = 1200, .pingMs = 15, .pingRise = 0.3 });
    buzz(bus, rng, { .hz = 4800, .q = 5, .pulseHz = 90, .level = 0.008, .pan = -0.4, .swellCycles = 2 });
    Bus animals(n);
    // Three birds of different songs, each calling now and then from its own
    // perch: no one motif comes back on a beat.
    for (const auto& [low, high, notes, noteSeconds] :
        { std::tuple { 1600.0, 3600.0, 4, 0.18 }, std::tuple { 2200.0, 4200.0, 3, 0.12 },
            std::tuple { 1200.0, 2600.0, 5, 0.22 } }) {
        const Songbird bird = makeSongbird(rng, low, high, notes, noteSeconds);
        const double pan = rng.uniform(-0.8, 0.8);
        // At 0.08 per second a bird averages fewer than three calls in the 34 s loop, and with
        // some seeds it may have none. The small offset moves it around its perch, and the pan
        // stays within -0.9..0.9.
        for (const int t : callTimes(rng, n, 0.08, 4))
            sing(animals, rng, bird, t, pan + rng.uniform(-0.1, 0.1), rng.uniform(0.025, 0.045));
    }
    const Songbird caller = makeSongbird(rng, 900, 1800, 2, 0.35);
    for (const int t : regularTimes(rng, n, 3, 0.3))
        sing(animals, rng, caller, t, rng.uniform(-0.8, 0.8), 0.035);
    const Frog treeFrog = makeFrog(rng, false);
    for (const int t : callTimes(rng, n, 0.4, 0.6))
        croak(animals, rng, treeFrog, t, 0.6, 0.015);
    reverb(animals, { .seconds = 1.4, .dampHz = 4000, .wet = 0.35 });
    bus.mix(animals, 1.0);
}

void rainstorm(Bus& bus, Rng& rng)
{
    // The gust curve is mapped geometrically, so a wander of 0 gives 0.5 where a linear map would
    // give 0.625. The storm therefore spends more of its time in the lulls, and the peaks stand
    // out.
    const int n = bus.frames();
    // Gusts drive everything: the wash, the wind and how hard the drops fall.
    const Curve gust = scaled(wander(rng, n, 3, 10), n, 0.25, 1.0, true);
    noiseBed(bus, rng.next(),
        { .white = 0.3, .pink = 1, .brown = 0.4, .highpass = 120, .lowpass = 8000, .level = 0.022,
            .amp = &gust });
    // The wind builds its swells from gustCycles, while the wash and the drops read the gust
    // curve.
    wind(bus, rng, { .level = 0.05, .whoosh = 1, .howl = 0.5, .lowHz = 300, .highHz = 800, .q = 8,
        .whooshLowHz = 200, .whooshHighHz = 2500, .gustCycles = 9 });
    // At the lowest gust of 0.25 there are still about 400 dense drops per second, so the rain
    // does not break off.
    rainDrops(bus, rng, gust, 1600, 0.09);
    // Near thunder: a crack, loud enough to cut through the rain, then a
    // long roll.
    thunder(bus, rng, { .at = 17, .seconds = 15, .distance = 0.05, .level = 0.03, .pan = 0.2, .rolls = 14,
        .crack = 1.5 });
}

// Steady light rain and a breath of wind under the thunder, so the loop is
// never silent between claps.
void rainBed(Bus& bus, Rng& rng, double rain, double breeze)
{
    // Inside this function the parameter rain hides the recipe of the same name.
    noiseBed(bus, rng.next(), { .white = 0.2, .pink = 1, .highpass = 500, .lowpass = 8000,
        .level = rain });
    // The drop levels follow the bed: rain at 0.2 gives 0.01 to 0.4. One argument thus changes the
    // loudness of the rain without changing its texture.
    drops(
        bus, rng, { .perSecond = 400, .minLevel = rain * 0.05, .maxLevel = rain * 2,
            .pingChance = 0.05 });
    wind(bus, rng, { .level = breeze, .whooshLowHz = 200, .whooshHighHz = 800, .gustCycles = 4 });
}

// The storm passes some way off: the wind carries more than the rain.
void thunderLong(Bus& bus, Rng& rng)
{
    rainBed(bus, rng, 0.2, 0.6);
    // The claps run from 3 to 25 s and from 29 to 38 s, so both end inside the 40 s loop, with 4 s
    // of plain rain between them and 5 s across the seam.
    thunder(bus, rng, { .at = 3, .seconds = 22, .distance = 0.25, .level = 1.0, .pan = -0.2, .rolls = 22 });
    thunder(bus, rng, { .at = 29, .seconds = 9, .distance = 0.9, .level = 0.6, .pan = 0.5, .rolls = 8 });
}

void thunderClaps(Bus& bus, Rng& rng)
{
    // More rain and less wind than in the longer storm. The claps at 2 to 11 s and 18 to 25 s
    // leave 7 s of rain both between them and across the seam of the 30 s loop.
    rainBed(bus, rng, 0.35, 0.35);
    thunder(bus, rng, { .at = 2, .seconds = 9, .distance = 0.1, .level = 1.0, .rolls = 11 });
    thunder(bus, rng, { .at = 18, .seconds = 7, .distance = 0.5, .level = 0.5, .pan = 0.4, .rolls = 8 });
}

void tidepool(Bus& bus, Rng& rng)
{
    // Eight small waves in 30 s come every 3.75 s on average, and the three slow, dull ones below
    // every 10 s. The counts share no factor, which helps to keep the two layers from settling
    // into a common beat.
    surf(bus, rng, { .waves = 8, .rise = 1.5, .decay = 1.8, .calm = 0.3, .lowHz = 300, .brightHz = 2500,
        .level = 0.08, .foam = 0.15, .sizzle = 0.6, .rumble = 0.1, .spread = 0.6 });
    surf(bus, rng, { .waves = 3, .lowHz = 120, .brightHz = 600, .level = 0.03, .foam = 0, .sizzle = 0,
        .rumble = 0.1 });
    bubbles(bus, rng, { .perSecond = 50, .lowHz = 700, .highHz = 3000, .minMs = 3, .maxMs = 12, .rise = 0.25,
        .minLevel = 0.008, .maxLevel = 0.08 });
    // A ping chance of 0 leaves bare ticks, so the pitched sounds come from the bubbles and
    // grains.
    drops(bus, rng, { .perSecond = 60, .minLevel = 0.01, .maxLevel = 0.06, .tickMs = 0.15,
        .pingChance = 0 });
    grains(bus, rng, { .perSecond = 12, .lowHz = 400, .highHz = 1200, .minLevel = 0.02, .maxLevel = 0.06 });
}

void tropicalBeach(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    surf(bus, rng, { .waves = 6, .rise = 2.0, .decay = 3.0, .calm = 0.25, .lowHz = 300, .brightHz = 3500,
        .level = 0.12, .foam = 0.5, .sizzle = 0.6, .rumble = 0.1 });
    wind(bus, rng, { .level = 0.05, .whoosh = 1, .whooshLowHz = 800, .whooshHighHz = 4000,
        .gustCycles = 5 });
    grains(bus, rng, { .perSecond = 40, .minMs = 15, .maxMs = 60, .lowHz = 2500, .highHz = 7000,
        .glide = 1.2, .q = 1.5, .minLevel = 0.003, .maxLevel = 0.015 });
    // Gulls and the whistler get a short reverb of 0.8 s on their own bus; the surf, wind and
    // grains are already in the mix and stay dry.
    Bus birds(n);
    for (const int t : regularTimes(rng, n, 3, 0.3))
        gullCalls(birds, rng, t, rng.uniform(-0.8, 0.8), 0.06);
    const Songbird whistler = makeSongbird(rng, 2000, 3500, 3, 0.2);
    for (const int t : regularTimes(rng, n, 4, 0.35))
        sing(birds, rng, whistler, t, rng.uniform(-0.7, 0.7), 0.025);
    reverb(birds, { .seconds = 0.8, .dampHz = 5000, .wet = 0.2 });
    bus.mix(birds, 1.0);
}

void lonelyCricket(Bus& bus, Rng& rng)
{
    noiseBed(bus, rng.next(), { .pink = 0.3, .brown = 1, .highpass = 30, .lowpass = 400, .level = 0.004 });
    Bus one(bus.frames());
    // Two chirps a second make about 48 in a 24 s loop, and a skip chance of 0.04 drops about two
    // of them. The small jitter and these gaps keep the lone voice from sounding like a clock.
    cricket(one, rng, { .hz = 4600, .pulsesPerChirp = 3, .pulseMs = 15, .pulsePeriodMs = 32,
        .chirpsPerSecond = 2.0, .jitter = 0.02, .skipChance = 0.04, .level = 0.2 });
    reverb(one, { .seconds = 0.9, .dampHz = 5000, .wet = 0.15 });
    bus.mix(one, 1.0);
}

void whaleSongs(Bus& bus, Rng& rng)
{
    const int n = bus.frames();
    const Curve swell = scaled(wander(rng, n, 2, 6), n, 0.6, 1.0);
    noiseBed(bus, rng.next(),
        { .pink = 0.3, .brown = 1, .highpass = 20, .lowpass = 500, .level = 0.05, .amp = &swell });
    noiseBed(bus, rng.next(), { .pink = 1, .highpass = 2000, .lowpass = 6000, .level = 0.002 });
    Bus song(n);
    // The two main phrases cover 1 to 17 s and 20 to 35 s on opposite sides. The third, much
    // quieter, runs from 10 to 22 s and bridges the pause between them.
    whalePhrase(song, rng, frames(1), 16, -0.3, 0.3);
    whalePhrase(song, rng, frames(20), 15, 0.3, 0.25);
    whalePhrase(song, rng, frames(10), 12, 0.7, 0.08);
    // The 4 s tail of the last phrase falls into the 5 s left before the loop ends.
    reverb(song, { .seconds = 4, .dampHz = 2500, .predelayMs = 60, .size = 2.0, .wet = 0.6 });
    bus.mix(song, 1.0);
}

// The order of the built-in soundfile list.
constexpr std::array kRecipes {
    Recipe { "Blue Jays Cry.aiff", 30, 2, 0, blueJays },
    Recipe { "Bubbling Falls.aiff", 28, 2, 0, bubblingFalls },
    Recipe { "Campfire.aiff", 32, 2, 0, campfire },
    Recipe { "Wall of Crickets.aiff", 24, 2, 0, wallOfCrickets },
    Recipe { "Quiet Crickets.aiff", 30, 2, 0, quietCrickets },
    Recipe { "Down by the River.aiff", 36, 2, 0, downByTheRiver },
    Recipe { "Frog Chorus.aiff", 30, 2, 0, frogChorus },
    Recipe { "Haunted Forest.aiff", 36, 2, 0, hauntedForest },
    Recipe { "Jungle Sounds.aiff", 32, 2, 0, jungleSounds },
    Recipe { "Ocean Rain.aiff", 34, 2, 0, oceanRain },
    Recipe { "Ocean Surf.aiff", 36, 2, 0, oceanSurf },
    Recipe { "Peaceful Forest.aiff", 34, 2, 0, peacefulForest },
    Recipe { "Rain.aiff", 30, 2, 0, rain },
    Recipe { "Rainforest.aiff", 34, 2, 0, rainforest },
    Recipe { "Rainstorm.aiff", 36, 2, 0, rainstorm },
    // Thunder is loud only now and then: at the common loudness its claps
    // would have no room under the ceiling, and a storm heard from afar
    // sits under the rain around it. 2 dB lower by choice.
    Recipe { "Thunder Long.aiff", 40, 2, -2, thunderLong },
    Recipe { "Thunder.aiff", 30, 2, -2, thunderClaps },
    Recipe { "Tidepool.aiff", 30, 2, 0, tidepool },
    Recipe { "Tropical Beach.aiff", 36, 2, 0, tropicalBeach },
    Recipe { "Lonely Cricket.aiff", 24, 1, 0, lonelyCricket },
    Recipe { "Whale Songs.aiff", 40, 2, 0, whaleSongs },
};

// clang-format on

} // namespace

// The span points into a constant table with static storage, so callers may keep it for the life
// of the program. The table's size follows from its rows, so a new recipe needs a function above
// the table and one row in it.
std::span<const Recipe> recipes()
{
    return kRecipes;
}

} // namespace SoundGen
