/*
 * Synthesises animal calls and mixes them into a loop Bus. Apart from the insect buzz, which
 * filters noise across the whole loop, each voice fills a ToneSpec per note and hands it to tone()
 * with a fresh seed, placing it by a running offset in seconds that frames() converts and adds to
 * start. Birds and frogs come in two stages: a make function draws the lasting character once, and
 * sing or croak then performs it with small variations. Randomness comes from the caller's Rng, so
 * adding, removing or moving a draw changes whatever is drawn from that generator afterwards.
 */
#include "voices.h"

namespace SoundGen {

// pitch scales only the glide; the rasp rate, harmonics and timing stay as they are. With top at
// 3200 Hz a call starts at 2944, peaks a fifth of the way in and ends between 1920 and 2176.
void jayCalls(Bus& bus, Rng& rng, int64_t start, double pan, double level, double pitch)
{
    const int calls = 2 + rng.below(4);
    const double spacing = rng.uniform(0.3, 0.42);
    const double top = rng.uniform(3000, 3400) * pitch;
    for (int c = 0; c < calls; ++c) {
        ToneSpec t;
        t.seconds = rng.uniform(0.17, 0.26);
        t.hz = glide({ { 0.0, top * 0.92 }, { 0.2, top }, { 1.0, top * rng.uniform(0.6, 0.68) } });
        t.harmonics = { 1.0, 0.5, 0.3, 0.15, 0.06 };
        // A call swells in over a few tens of milliseconds, peaks early and
        // dies away through the rest of its length; it never holds and stops.
        t.attack = 0.035;
        t.release = 0.06;
        // Falls from 1 to about 0.17 by the end of the call, so the release edge only has to close
        // a note that is already quiet.
        t.shape = [](double u) { return std::exp(-1.8 * u); };
        t.gateHz = rng.uniform(150, 190);
        t.gateSharpness = 1.5;
        t.gateDepth = 0.75;
        t.breath = 1.2;
        t.breathQ = 1.5;
        t.level = level * rng.uniform(0.8, 1.0);
        t.pan = pan;
        // The timing jitter multiplies the whole offset, so the first call lands exactly on start
        // and later ones stray further: a fifth call due at 1.6 s can move by 0.08 s either way.
        tone(bus, rng.next(), start + frames(c * spacing * rng.uniform(0.95, 1.05)), t);
    }
}

// notes should be at least 1, because sing() may repeat the last note of the motif. Pitches,
// lengths and gaps are fixed here, which keeps the bird recognisable from song to song.
Songbird makeSongbird(Rng& rng, double lowHz, double highHz, int notes, double noteSeconds)
{
    Songbird bird;
    for (int k = 0; k < notes; ++k) {
        const double from = rng.logUniform(lowHz, highHz);
        // The end pitch lies up to 0.8 octave from the start, a factor of about 1.74, and is then
        // held to slightly more than the bird's range. With a range of 2000 to 5000 Hz, a note
        // from 4500 that would reach 7835 stops at 6000.
        const double to = std::clamp(from * std::pow(2.0, rng.uniform(-0.8, 0.8)), lowHz * 0.8, highHz * 1.2);
        bird.motif.push_back({ from, to, noteSeconds * rng.uniform(0.5, 1.6), rng.uniform(0.03, 0.12),
            rng.chance(0.3) ? rng.uniform(0.02, 0.05) : 0.0 });
    }
    return bird;
}

void sing(Bus& bus, Rng& rng, const Songbird& bird, int64_t start, double pan, double level)
{
    // Sometimes the motif is cut short, sometimes its last note repeats.
    const size_t sung = bird.motif.size()
        - static_cast<size_t>(rng.below(std::max<int>(1, static_cast<int>(bird.motif.size()) / 2)));
    // Repeats use the last note sung, not the last of the motif, since the index below is clamped
    // to sung - 1. With four notes sung and two repeats the order is 0, 1, 2, 3, 3, 3.
    const int repeats = rng.chance(0.4) ? 1 + rng.below(3) : 0;
    double t = 0;
    for (size_t k = 0; k < sung + static_cast<size_t>(repeats); ++k) {
        const Songbird::Note& note = bird.motif[std::min(k, sung - 1)];
        ToneSpec s;
        s.seconds = note.seconds;
        s.hz = glide({ { 0.0, note.fromHz }, { 1.0, note.toHz } });
        s.harmonics = { 1.0, 0.06, 0.02 };
        s.attack = 0.008;
        // Short notes get a shorter fade so the edges fit inside them: a 0.06 s note releases over
        // 0.02 s.
        s.release = std::min(0.03, note.seconds / 3);
        s.vibratoHz = 32;
        s.vibratoDepth = note.warble;
        s.level = level * rng.uniform(0.75, 1.0);
        s.pan = pan;
        tone(bus, rng.next(), start + frames(t), s);
        t += note.seconds + note.gap;
    }
}

// A single tone whose gate cuts it into separate beats, roughly 14 to 39 of them depending on the
// length and rate drawn.
void trill(Bus& bus, Rng& rng, int64_t start, double hz, double pan, double level)
{
    ToneSpec s;
    s.seconds = rng.uniform(0.8, 1.4);
    s.hz = glide({ { 0.0, hz }, { 1.0, hz * rng.uniform(0.8, 0.9) } });
    s.harmonics = { 1.0, 0.05 };
    s.attack = 0.05;
    s.release = 0.15;
    s.gateHz = rng.uniform(18, 28);
    s.gateSharpness = 3;
    s.gateDepth = 1.0;
    s.level = level;
    s.pan = pan;
    tone(bus, rng.next(), start, s);
}

void gullCalls(Bus& bus, Rng& rng, int64_t start, double pan, double level)
{
    const int calls = 2 + rng.below(4);
    const double base = rng.uniform(950, 1250);
    double t = 0;
    for (int c = 0; c < calls; ++c) {
        // Each call sits 6% of the base higher than the one before: from a base of 1000 Hz the
        // fourth is built on 1180 and peaks at 1593.
        const double f = base * (1.0 + 0.06 * c);
        ToneSpec s;
        s.seconds = c == 0 ? rng.uniform(0.45, 0.6) : rng.uniform(0.22, 0.32);
        s.hz = glide({ { 0.0, f * 0.85 }, { 0.3, f * 1.35 }, { 1.0, f * 0.8 } });
        s.harmonics = { 1.0, 0.75, 0.55, 0.42, 0.28, 0.18, 0.1 };
        s.attack = 0.02;
        s.release = 0.08;
        s.gateHz = rng.uniform(80, 110);
        s.gateDepth = 0.25;
        s.breath = 0.25;
        s.level = level * (c == 0 ? 1.0 : rng.uniform(0.7, 0.9));
        s.pan = pan;
        tone(bus, rng.next(), start + frames(t), s);
        t += s.seconds + rng.uniform(0.08, 0.18);
    }
}

void owlHoots(Bus& bus, Rng& rng, int64_t start, double pan, double level)
{
    struct Hoot {
        double at, seconds, amp;
    };
    // Start times are absolute, not gaps, so lengthening a hoot means checking that it still ends
    // before the next begins. The second ends at 1.27 s and the third starts at 1.38.
    const Hoot hoots[] { { 0.0, 0.45, 1.0 }, { 1.05, 0.22, 0.8 }, { 1.38, 0.22, 0.8 }, { 2.1, 0.75, 0.95 } };
    const double f = rng.uniform(360, 400);
    for (const Hoot& h : hoots) {
        ToneSpec s;
        s.seconds = h.seconds;
        s.hz = glide({ { 0.0, f * 0.96 }, { 0.25, f }, { 1.0, f * 0.9 } });
        s.harmonics = { 1.0, 0.12, 0.04 };
        s.attack = 0.06;
        s.release = std::min(0.2, h.seconds / 2);
        s.breath = 0.12;
        s.breathQ = 2;
        s.level = level * h.amp;
        s.pan = pan;
        tone(bus, rng.next(), start + frames(h.at), s);
    }
}

void howl(Bus& bus, Rng& rng, int64_t start, double pan, double level)
{
    const double f = rng.uniform(360, 420);
    ToneSpec s;
    s.seconds = rng.uniform(2.6, 3.6);
    // The pitch is still climbing when the 0.35 s attack is over; it peaks after 0.47 to 0.65 s,
    // then sags slowly before the final slide.
    s.hz = glide({ { 0.0, f }, { 0.18, f * 1.6 }, { 0.7, f * 1.5 }, { 1.0, f * 1.05 } });
    s.harmonics = { 1.0, 0.3, 0.12, 0.05 };
    s.attack = 0.35;
    s.release = 0.8;
    s.vibratoHz = 4.5;
    s.vibratoDepth = 0.012;
    s.breath = 0.08;
    s.level = level;
    s.pan = pan;
    tone(bus, rng.next(), start, s);
}

// seconds limits when a call may start, not when it ends, so the last one can run on past it. Keep
// pan within 0.85 either way so that the drift added to each call stays between -1 and 1.
void whalePhrase(Bus& bus, Rng& rng, int64_t start, double seconds, double pan, double level)
{
    double t = 0;
    while (t < seconds) {
        ToneSpec s;
        // Few, uneven harmonics, a slow waver and a breath of noise: a voice
        // through water, not a stack of organ pipes.
        s.harmonics = { 1.0, rng.uniform(0.1, 0.4), rng.uniform(0.02, 0.15), rng.uniform(0.0, 0.05) };
        s.vibratoHz = rng.uniform(0.4, 1.5);
        s.vibratoDepth = rng.uniform(0.005, 0.02);
        s.breath = 0.25;
        s.attack = 0.25;
        s.release = 0.5;
        s.level = level * rng.uniform(0.6, 1.0);
        s.pan = pan + rng.uniform(-0.15, 0.15);
        // The settings above are shared defaults that a case may override, but every case must set
        // seconds and hz itself, as hz starts out empty.
        switch (rng.below(6)) {
        case 0: { // long moan, falling
            const double f = rng.uniform(160, 260);
            s.seconds = rng.uniform(2.2, 3.5);
            s.hz = glide({ { 0.0, f }, { 0.3, f * 1.08 }, { 1.0, f * 0.5 } });
            break;
        }
        case 1: { // upsweep
            const double f = rng.uniform(120, 180);
            s.seconds = rng.uniform(1.2, 2.0);
            s.hz = glide({ { 0.0, f }, { 1.0, f * rng.uniform(2.5, 3.5) } });
            break;
        }
        case 2: { // arch
            const double f = rng.uniform(180, 260);
            s.seconds = rng.uniform(1.6, 2.6);
            s.hz = glide({ { 0.0, f }, { 0.45, f * 1.7 }, { 1.0, f * 0.9 } });
            break;
        }
        case 3: { // held, wavering
            const double f = rng.uniform(280, 380);
            s.seconds = rng.uniform(1.5, 2.5);
            s.hz = glide({ { 0.0, f * 0.95 }, { 1.0, f } });
            s.vibratoHz = rng.uniform(2.5, 4.5);
            s.vibratoDepth = 0.015;
            break;
        }
        case 4: { // high cry
            const double f = rng.uniform(800, 1100);
            s.seconds = rng.uniform(0.8, 1.3);
            s.hz = glide({ { 0.0, f }, { 0.5, f * 1.35 }, { 1.0, f * 1.05 } });
            s.harmonics = { 1.0, 0.25, 0.08 };
            s.level *= 0.6;
            break;
        }
        default: { // grunt
            const double f = rng.uniform(70, 100);
            s.seconds = rng.uniform(0.6, 1.0);
            s.hz = glide({ { 0.0, f }, { 1.0, f * 0.85 } });
            s.harmonics = { 1.0, 0.8, 0.6, 0.5, 0.4, 0.3, 0.2, 0.15, 0.1 };
            // The shared edges add up to 0.75 s, longer than the shortest grunt of 0.6 s, so both
            // are shortened here.
            s.attack = 0.08;
            s.release = 0.25;
            s.gateHz = rng.uniform(20, 35);
            s.gateDepth = 0.8;
            break;
        }
        }
        tone(bus, rng.next(), start + frames(t), s);
        t += s.seconds + rng.uniform(0.4, 1.4);
    }
}

void monkeyWhoops(Bus& bus, Rng& rng, int64_t start, double pan, double level)
{
    const int whoops = 5 + rng.below(5);
    const double base = rng.uniform(360, 460);
    double t = 0, spacing = 0.45;
    for (int w = 0; w < whoops; ++w) {
        const bool shriek = w >= whoops - 2;
        // The last two calls are shrieks, pitched 1.9 times higher on top of the steady climb.
        // With a base of 400 Hz and six calls, the fourth is built on 520 Hz and the fifth on
        // 1064. Multiplying by 0.6 before dividing keeps the fraction out of integer division.
        const double f = base * (1.0 + 0.6 * w / whoops) * (shriek ? 1.9 : 1.0);
        ToneSpec s;
        s.seconds = shriek ? rng.uniform(0.28, 0.38) : rng.uniform(0.17, 0.26);
        s.hz = glide({ { 0.0, f * 0.75 }, { 0.6, f * 1.2 }, { 1.0, f * 1.05 } });
        // Recomputed for every whoop so the resonances stay put while the pitch climbs, as in a
        // real throat.
        s.harmonics = formantHarmonics(f, { 800, 1900 }, 450, 12);
        s.attack = 0.03;
        s.release = 0.07;
        s.breath = shriek ? 0.5 : 0.3;
        s.breathQ = 2;
        if (shriek) {
            s.gateHz = 70;
            s.gateDepth = 0.4;
        }
        s.level = level * (shriek ? 1.0 : 0.6 + 0.3 * w / whoops);
        s.pan = pan;
        tone(bus, rng.next(), start + frames(t), s);
        t += spacing;
        // Spacing runs from start to start and shrinks from 0.45 s to a floor of 0.24, so in a
        // long run the closing shrieks, at least 0.28 s each, overlap.
        spacing = std::max(0.24, spacing * 0.9);
    }
}

void parrotSquawks(Bus& bus, Rng& rng, int64_t start, double pan, double level)
{
    const int count = 1 + rng.below(3);
    double t = 0;
    for (int c = 0; c < count; ++c) {
        // Every squawk draws its own pitch, so a run has no common base or direction.
        const double f = rng.uniform(700, 1150);
        ToneSpec s;
        s.seconds = rng.uniform(0.12, 0.24);
        s.hz = glide({ { 0.0, f }, { 0.4, f * 1.3 }, { 1.0, f * 0.85 } });
        s.harmonics = { 1.0, 0.8, 0.6, 0.45, 0.3, 0.2, 0.12, 0.08 };
        s.attack = 0.015;
        s.release = 0.04;
        s.gateHz = rng.uniform(90, 140);
        s.gateSharpness = 1.5;
        s.gateDepth = 0.5;
        s.breath = 0.5;
        s.breathQ = 1.5;
        s.level = level * rng.uniform(0.7, 1.0);
        s.pan = pan;
        tone(bus, rng.next(), start + frames(t), s);
        t += s.seconds + rng.uniform(0.12, 0.3);
    }
}

// The harmonic counts carry the series past the upper formant even at the lowest pitch: 16 times
// 95 Hz is 1520, above 1200, and 8 times 420 is 3360, above 3000. Raise the count if a formant
// moves up.
Frog makeFrog(Rng& rng, bool deep)
{
    if (deep) {
        const double hz = rng.uniform(95, 150);
        return { hz, rng.uniform(16, 28), rng.uniform(0.28, 0.5), 1,
            formantHarmonics(hz, { rng.uniform(300, 420), rng.uniform(900, 1200) }, 200, 16) };
    }
    const double hz = rng.uniform(420, 560);
    return { hz, rng.uniform(60, 90), rng.uniform(0.08, 0.12), 2,
        formantHarmonics(hz, { rng.uniform(1500, 1900), rng.uniform(2600, 3000) }, 350, 8) };
}

void croak(Bus& bus, Rng& rng, const Frog& frog, int64_t start, double pan, double level)
{
    double t = 0;
    for (int k = 0; k < frog.syllables; ++k) {
        ToneSpec s;
        s.seconds = frog.seconds * rng.uniform(0.9, 1.1);
        s.hz = glide({ { 0.0, frog.hz * 0.94 }, { 1.0, frog.hz * (k == 0 ? 1.02 : 1.06) } });
        s.harmonics = frog.harmonics;
        // The throat fills over the first fifth of the croak and then the
        // pulses weaken to its end: a swell and a decay, not a held block.
        s.attack = 0.03;
        s.release = 0.06;
        s.shape = [](double u) {
            // The two halves meet at 1: 1.25 times 0.2 is a quarter cycle, the top of the sine,
            // and the exponential starts there and falls to about 0.17. Moving the 0.2 means
            // changing the 1.25 to match.
            return u < 0.2 ? 0.55 + 0.45 * sinCycles(1.25 * u) : std::exp(-2.2 * (u - 0.2));
        };
        s.gateHz = frog.pulseHz;
        s.gateSharpness = 2;
        s.gateDepth = 0.85;
        s.breath = 0.15;
        s.level = level * (k == 0 ? 1.0 : 0.85);
        s.pan = pan;
        tone(bus, rng.next(), start + frames(t), s);
        t += s.seconds + 0.05;
    }
}

void buzz(Bus& bus, Rng& rng, const BuzzSpec& spec)
{
    const int n = bus.frames();
    const Curve swellRaw = wander(rng, n, 1, spec.swellCycles);
    const Curve swell(n, [&](int i) {
        const double x = 0.5 + 0.5 * swellRaw.at(i);
        // Squaring keeps the insects quiet for longer and makes the swells stand out: with a floor
        // of 0.2, a midway x of 0.5 gives 0.4, not 0.6.
        return spec.floor + (1.0 - spec.floor) * x * x;
    });
    // A whole number of pulses has to fit the loop, or the pulsing would jump where the end meets
    // the start.
    const double pulseHz = loopHz(n, spec.pulseHz);
    const uint64_t seed = rng.next();
    const Pan pan(spec.pan);
    Svf band;
    band.set(spec.hz, spec.q);
    loopLayer(bus, 0.5, [&](int i) {
        // The filter carries its state from one frame to the next, so it must run once per frame,
        // in order, before band.bp is read.
        band.process(whiteAt(seed, i));
        const double pulse = 0.5 + 0.5 * cosCycles(pulseHz * i / kRate);
        // A higher q narrows the band, and the square root raises the gain along with it: the
        // default of 4 doubles it. Squaring the pulse sharpens its peaks, leaving a quarter of the
        // level halfway down the cosine.
        const double v = spec.level * std::sqrt(spec.q) * band.bp * pulse * pulse * swell.at(i);
        return Stereo { v * pan.l, v * pan.r };
    });
}

} // namespace SoundGen
