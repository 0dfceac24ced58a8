/*
 * Synthesises the layers that ambient loops are mixed from: steady noise beds, clouds of short
 * random events, pitched tones, and larger scenes such as surf, wind and thunder, plus a reverb.
 * Steady layers run in loopLayer callbacks and single events in addEvent callbacks; both carry
 * filter, phase or envelope state from one frame to the next, so their frames must come in order.
 * Event parameters are drawn from the shared Rng before the callback runs, and noise is looked up
 * by seed and index. Adding, removing or reordering a draw therefore changes every sound made
 * after it. The reverb works on what the bus already holds, so it belongs after the layers it
 * should colour.
 */
#include "textures.h"

#include <array>

namespace SoundGen {

namespace {

// How often the swept filters recompute their coefficients, in frames.
constexpr int kControlFrames = 16;

// Skewed log spread between lo and hi: skew > 1 favours the low end.
double skewedLevel(Rng& rng, double lo, double hi, double skew)
{
    // Both ends must be above zero, since the spread is a ratio. From 0.01 to 1 with skew 2, a
    // draw of 0.5 becomes 0.25 and gives 0.032, where skew 1 would give 0.1.
    return lo * std::pow(hi / lo, std::pow(rng.uniform(), skew));
}

// Raised-cosine fade in over a and out over r frames of a len-frame event.
double edges(int k, int len, int a, int r)
{
    // The two fades multiply, so an event too short for both still starts from zero and never
    // exceeds 1. A zero a or r skips its branch and so never divides by zero.
    double e = 1.0;
    if (k < a)
        e *= 0.5 - 0.5 * cosCycles(0.5 * k / a);
    // Clamping at 0 keeps the fade silent past the end instead of letting the cosine rise again.
    if (k > len - r)
        e *= 0.5 - 0.5 * cosCycles(0.5 * std::max(0, len - k) / r);
    return e;
}

} // namespace

// Mixes one noise source common to both channels with one of each channel's own, so width runs
// from mono at 0 to fully independent sides at 1. The sources take seed, seed + 1 and seed + 2, so
// beds whose seeds lie closer than three apart share noise.
void noiseBed(Bus& bus, uint64_t seed, const BedSpec& spec)
{
    struct Source {
        Pink pink;
        Brown brown;
        uint64_t seed;
        // Pink and brown are filtered from the same white value and keep state, so this must run
        // once per frame for each source. A colour with zero weight is not computed at all.
        double at(const BedSpec& s, int i)
        {
            const double w = whiteAt(seed, i);
            return s.white * w + (s.pink != 0 ? s.pink * pink.process(w) : 0.0)
                + (s.brown != 0 ? s.brown * brown.process(w) : 0.0);
        }
    };
    struct Channel {
        Biquad hp, lp;
    };
    std::array<Source, 3> src { Source { {}, {}, seed }, Source { {}, {}, seed + 1 },
        Source { {}, {}, seed + 2 } };
    std::array<Channel, 2> ch;
    for (Channel& c : ch) {
        c.hp.setHighpass(spec.highpass, 0.707);
        c.lp.setLowpass(spec.lowpass, 0.707);
    }
    // Square roots keep own² + common² at 1, so the loudness holds as the width changes. A width
    // of 0.25 gives own 0.5 and common 0.87.
    const double own = std::sqrt(std::clamp(spec.width, 0.0, 1.0));
    const double common = std::sqrt(1.0 - own * own);
    loopLayer(bus, 1.0, [&](int i) {
        const double c = common > 0 ? src[0].at(spec, i) : 0.0;
        std::array<double, 2> out {};
        for (int k = 0; k < 2; ++k) {
            double x = common * c + own * src[static_cast<size_t>(k) + 1].at(spec, i);
            Channel& chan = ch[static_cast<size_t>(k)];
            x = chan.lp.process(chan.hp.process(x));
            // The amplitude curve is applied after the filters, so it moves the level without
            // disturbing their state; a null curve means a constant level.
            out[static_cast<size_t>(k)] = x * spec.level * (spec.amp ? spec.amp->at(i) : 1.0);
        }
        return Stereo { out[0], out[1] };
    });
}

// Scatters short ticks of high-passed noise, some with a sine ping on top. Level, length and pitch
// are drawn independently here, whereas rainfall ties them to one drop size.
void drops(Bus& bus, Rng& rng, const DropSpec& s)
{
    for (const int t : poissonTimes(rng, bus.frames(), s.perSecond, s.density)) {
        const double level = skewedLevel(rng, s.minLevel, s.maxLevel, s.skew);
        const Pan pan(rng.uniform(-s.spread, s.spread));
        // Decay time in frames, held to at least one so that the exponential below stays defined.
        // At 44.1 kHz a tickMs of 1 gives 22 to 66 frames.
        const double tick = std::max(1.0, s.tickMs * rng.uniform(0.5, 1.5) * 1e-3 * kRate);
        const bool ping = rng.chance(s.pingChance);
        // Pitch and ring time are drawn even for a drop without a ping, so the draws that follow
        // do not depend on that choice.
        const double hz = rng.logUniform(s.pingLow, s.pingHigh);
        const double ring = s.pingMs * rng.uniform(0.6, 1.4) * 1e-3 * kRate;
        // There is no fade-out, so the event must last until its decay is inaudible: exp(-7) is
        // about -61 dB for the tick and exp(-6) about -52 dB for the ping.
        const int len = static_cast<int>(std::max(tick * 7.0, ping ? ring * 6.0 : 0.0));
        const uint64_t seed = rng.next();
        OnePoleHigh hp;
        hp.set(s.highpass);
        double tickEnv = 1.0, ringEnv = 1.0, phase = 0.0;
        const double tickFall = std::exp(-1.0 / tick), ringFall = std::exp(-1.0 / ring);
        addEvent(bus, t, len, [&](int k) {
            double v = hp.process(whiteAt(seed, k) * tickEnv);
            tickEnv *= tickFall;
            if (ping) {
                // The pitch climbs linearly and has risen by the fraction pingRise after one ring
                // time. Summing the frequency into a phase keeps the sine unbroken while it
                // changes.
                phase += hz * (1.0 + s.pingRise * k / ring) / kRate;
                // The ramp over the first 12 frames softens the start of the ping, which would
                // otherwise click.
                v += s.pingLevel * sinCycles(phase) * ringEnv * std::min(1.0, k / 12.0);
                ringEnv *= ringFall;
            }
            v *= level;
            return Stereo { v * pan.l, v * pan.r };
        });
    }
}

// One draw, size, sets loudness, length, brightness, ping chance and ping pitch together, so a big
// drop is louder, longer, duller and lower at once. Each property then gets a small spread of its
// own so that equal sizes still differ.
void rainfall(Bus& bus, Rng& rng, const RainSpec& s)
{
    for (const int t : poissonTimes(rng, bus.frames(), s.perSecond, s.density)) {
        // Zero is the smallest drop and 1 the biggest; a skew above 1 makes small drops the more
        // common.
        const double size = std::pow(rng.uniform(), s.skew);
        const double level = s.minLevel * std::pow(s.maxLevel / s.minLevel, size) * rng.uniform(0.7, 1.0);
        // Interpolates by ratio: with shortMs 1 and longMs 9, a size of 0.5 gives 3 ms before the
        // random spread. The cutoff below moves the same way from brightHz to dullHz.
        const double tau = s.shortMs * std::pow(s.longMs / s.shortMs, size) * rng.uniform(0.7, 1.3) * 1e-3 * kRate;
        const double cut = s.brightHz * std::pow(s.dullHz / s.brightHz, size) * rng.uniform(0.8, 1.25);
        // The smallest drops ping at a tenth of pingChance, the biggest at the full value.
        const bool ping = rng.chance(s.pingChance * (0.1 + 0.9 * size));
        // Big drops ring low (a splash, a leaf); small ones high.
        const double hz = rng.logUniform(1200, 2500) * std::pow(3.0, 1.0 - size);
        const double ring = rng.uniform(3, 9) * 1e-3 * kRate;
        const Pan pan(rng.uniform(-s.spread, s.spread));
        const int len = static_cast<int>(std::max(tau * 7.0, ping ? ring * 6.0 : 0.0));
        // At least two frames, so the rise starts from zero at frame 0 and cannot divide by zero.
        // The decay already runs during the rise, so the peak stays a little under 1.
        const int attack = std::max(2, static_cast<int>(tau * 0.15));
        const uint64_t seed = rng.next();
        OnePoleHigh hp;
        hp.set(s.highpass);
        OnePoleLow lp1, lp2;
        lp1.set(cut);
        lp2.set(cut);
        // Two one-poles lose level as they close; make it up, so size sets the
        // loudness and not the colour.
        const double makeUp = std::sqrt(std::max(1.0, 11000.0 / cut));
        double env = 1.0, ringEnv = 1.0, phase = 0.0;
        const double fall = std::exp(-1.0 / tau), ringFall = std::exp(-1.0 / ring);
        addEvent(bus, t, len, [&](int k) {
            const double rise = k < attack ? static_cast<double>(k) / attack : 1.0;
            double v = makeUp * lp2.process(lp1.process(hp.process(whiteAt(seed, k) * env * rise)));
            env *= fall;
            if (ping) {
                phase += hz * (1.0 + 0.2 * k / ring) / kRate;
                v += s.pingLevel * sinCycles(phase) * ringEnv * rise;
                ringEnv *= ringFall;
            }
            v *= level;
            return Stereo { v * pan.l, v * pan.r };
        });
    }
}

// Each bubble is a single decaying sine whose pitch rises as it fades; it has no noise part and so
// needs no seed.
void bubbles(Bus& bus, Rng& rng, const BubbleSpec& s)
{
    for (const int t : poissonTimes(rng, bus.frames(), s.perSecond, s.density)) {
        // Small bubbles ring higher and die sooner.
        const double size = rng.uniform();
        const double hz = s.lowHz * std::pow(s.highHz / s.lowHz, size);
        // Size decides 70 % of the lifetime and a separate draw the rest. With maxMs 40 and minMs
        // 10, the smallest bubble (size 1) lasts between 10 and 15 ms.
        const double tau
            = s.maxMs * std::pow(s.minMs / s.maxMs, 0.7 * size + 0.3 * rng.uniform()) * 1e-3 * kRate;
        const double level = skewedLevel(rng, s.minLevel, s.maxLevel, 1.5);
        const Pan pan(rng.uniform(-s.spread, s.spread));
        // Five decay times leave the sine at 0.7 % of its height; the fade over the last quarter
        // takes it on to zero.
        const int len = static_cast<int>(tau * 5.0);
        const int attack = frames(0.001);
        double phase = 0.0, env = 1.0;
        const double fall = std::exp(-1.0 / tau);
        addEvent(bus, t, len, [&](int k) {
            // The rise counts per decay time, so at the end of the event the pitch is 1 + 5 * rise
            // times its start: a rise of 0.1 ends half as high again.
            phase += hz * (1.0 + s.rise * k / tau) / kRate;
            const double v = level * sinCycles(phase) * env * edges(k, len, attack, len / 4);
            env *= fall;
            return Stereo { v * pan.l, v * pan.r };
        });
    }
}

// Scatters short puffs of band-passed noise, each under a smooth window and sliding in pitch from
// f0 to f1.
void grains(Bus& bus, Rng& rng, const GrainSpec& s)
{
    for (const int t : poissonTimes(rng, bus.frames(), s.perSecond, s.density)) {
        // The floor of 64 frames, about 1.5 ms, leaves room for the window and a few coefficient
        // updates.
        const int len = std::max(64, frames(rng.logUniform(s.minMs, s.maxMs) * 1e-3));
        const double f0 = rng.logUniform(s.lowHz, s.highHz);
        // The exponent runs from -1 to 1, so a glide of 2 ends anywhere from an octave below to an
        // octave above the start.
        const double f1 = f0 * std::pow(s.glide, rng.uniform(-1.0, 1.0));
        // Band-passed white loses level as the band narrows; make it up.
        const double level = skewedLevel(rng, s.minLevel, s.maxLevel, 1.5) * std::sqrt(s.q * 3000.0 / f0);
        const Pan pan(rng.uniform(-s.spread, s.spread));
        const uint64_t seed = rng.next();
        Svf bp;
        addEvent(bus, t, len, [&](int k) {
            const double u = static_cast<double>(k) / len;
            // Frame 0 passes this test, so the filter has its coefficients before it first runs.
            if (k % kControlFrames == 0)
                bp.set(f0 * std::pow(f1 / f0, u), s.q);
            bp.process(whiteAt(seed, k));
            const double v = level * bp.bp * (0.5 - 0.5 * cosCycles(u));
            return Stereo { v * pan.l, v * pan.r };
        });
    }
}

// Adds one pitched note: a sum of harmonics with optional vibrato, breath noise and a periodic
// gate. The pitch and shape functions receive the position in the note from 0 to 1; without them
// the note is 440 Hz at an even level.
void tone(Bus& bus, uint64_t seed, int64_t start, const ToneSpec& s)
{
    const int len = std::max(2, frames(s.seconds));
    const int attack = std::max(1, frames(s.attack)), release = std::max(1, frames(s.release));
    const Pan pan(s.pan);
    double phase = 0.0, vib = 0.0, gate = 0.0;
    Svf breath;
    addEvent(bus, start, len, [&](int k) {
        const double u = static_cast<double>(k) / len;
        double hz = s.hz ? s.hz(u) : 440.0;
        if (s.vibratoDepth > 0) {
            vib += s.vibratoHz / kRate;
            hz *= 1.0 + s.vibratoDepth * sinCycles(vib);
        }
        phase += hz / kRate;
        // One subtraction is enough as long as the pitch stays below the sample rate.
        if (phase >= 1.0)
            phase -= 1.0;
        // sin(h*phase) by the Chebyshev recurrence; harmonics fade out
        // before they reach the top of the band.
        const double twoCos = 2.0 * cosCycles(phase);
        // Starts the recurrence with sin(0) and sin(phase), so harmonics[0] is the fundamental.
        // Each further harmonic costs one multiplication and one subtraction instead of a sine.
        double prev = 0.0, cur = sinCycles(phase), sum = 0.0;
        for (size_t h = 0; h < s.harmonics.size(); ++h) {
            // Full up to 14 kHz and gone at 17 kHz. For a 1000 Hz note the 15th harmonic is scaled
            // by 0.67 and the 17th ends the loop, since those after it lie higher still.
            const double fade = std::clamp((17000.0 - hz * static_cast<double>(h + 1)) / 3000.0, 0.0, 1.0);
            if (fade <= 0)
                break;
            sum += s.harmonics[h] * fade * cur;
            const double next = twoCos * cur - prev;
            prev = cur;
            cur = next;
        }
        // The breath band follows the current pitch, vibrato included. The square root of Q makes
        // up the level that a narrower band loses.
        if (s.breath > 0) {
            if (k % kControlFrames == 0)
                breath.set(hz, s.breathQ);
            breath.process(whiteAt(seed, k));
            sum += s.breath * breath.bp * std::sqrt(s.breathQ);
        }
        double amp = edges(k, len, attack, release) * (s.shape ? s.shape(u) : 1.0);
        // The gate swings the level between 1 - gateDepth and 1, starting near the open end: a
        // depth of 0.4 dips to 0.6. A higher sharpness shortens the open part of each cycle.
        if (s.gateDepth > 0) {
            gate += s.gateHz / kRate;
            amp *= 1.0 - s.gateDepth + s.gateDepth * std::pow(0.5 + 0.5 * cosCycles(gate), s.gateSharpness);
        }
        const double v = s.level * amp * sum;
        return Stereo { v * pan.l, v * pan.r };
    });
}

// Gives harmonic strengths in the form tone takes them, with peaks at the formants. They are
// worked out for the one pitch f0, so in a note that glides the peaks move along with the pitch.
std::vector<double> formantHarmonics(
    double f0, const std::vector<double>& formantsHz, double bandwidthHz, int count)
{
    std::vector<double> amps;
    for (int h = 1; h <= count; ++h) {
        // A small floor keeps the harmonics between formants from vanishing altogether.
        double a = 0.02;
        for (const double f : formantsHz) {
            // Distance in bandwidths: a harmonic one bandwidth off adds half a peak. With f0 200,
            // a formant at 800 and bandwidth 100, harmonic 4 adds 1 and harmonic 3 adds 0.2.
            const double d = (h * f0 - f) / bandwidthHz;
            a += 1.0 / (1.0 + d * d);
        }
        amps.push_back(a / std::sqrt(static_cast<double>(h)));
    }
    return amps;
}

// Builds a curve through (position, value) points for use as a pitch function. There must be at
// least one point, positions must ascend, and values must be above zero because they are joined by
// ratio. Before the first point and after the last the end values hold.
std::function<double(double)> glide(std::vector<std::pair<double, double>> points)
{
    // The points are moved into the closure, so the curve stays valid after the caller's own list
    // is gone.
    return [points = std::move(points)](double u) {
        if (u <= points.front().first)
            return points.front().second;
        for (size_t k = 1; k < points.size(); ++k) {
            // Two points at the same position make a step: the first value holds at that position
            // and the second takes over just after it.
            if (u <= points[k].first) {
                const auto [u0, f0] = points[k - 1];
                const auto [u1, f1] = points[k];
                double x = (u - u0) / std::max(1e-9, u1 - u0);
                // Smoothstep: the curve leaves and reaches each point with no slope, so there is
                // no audible corner. Halfway from 200 to 800 Hz it stands at 400.
                x = x * x * (3.0 - 2.0 * x);
                return f0 * std::pow(f1 / f0, x);
            }
        }
        return points.back().second;
    };
}

// Lays chirps at nearly regular times round the loop, each one a train of short sine pulses that
// grow louder.
void cricket(Bus& bus, Rng& rng, const CricketSpec& s)
{
    const int n = bus.frames();
    // A whole number of chirps must fit the loop, so the rate is rounded: 2.33 per second over 10
    // seconds gives 23. At least one is placed however low the rate.
    const int count = std::max(1, static_cast<int>(std::lround(s.chirpsPerSecond * n / kRate)));
    const int pulse = frames(s.pulseMs * 1e-3), period = frames(s.pulsePeriodMs * 1e-3);
    // The last pulse has no gap after it: three pulses of 12 ms every 20 ms make 52 ms.
    const int len = (s.pulsesPerChirp - 1) * period + pulse;
    const Pan pan(s.pan);
    for (const int t : regularTimes(rng, n, count, s.jitter)) {
        // A skipped chirp leaves its slot empty, so the others keep their rhythm.
        if (rng.chance(s.skipChance))
            continue;
        const double level = s.level * rng.uniform(0.8, 1.0);
        const double hz = s.hz * (1.0 + 0.004 * rng.normal());
        double phase = rng.uniform();
        addEvent(bus, t, len, [&](int k) {
            const int p = k / period, kk = k % period;
            // Each pulse droops a little in pitch, as the wing closes.
            phase += hz * (1.0 - 0.015 * std::min(kk, pulse) / pulse) / kRate;
            // The phase has already moved on above, so the tone runs on silently through the gap
            // between pulses.
            if (kk >= pulse)
                return Stereo {};
            // Half a sine cycle, squared below, so each pulse begins and ends at zero without a
            // click.
            const double w = sinCycles(0.5 * kk / pulse);
            // With four pulses the heights are 0.775, 0.85, 0.925 and 1.
            const double grow = 0.7 + 0.3 * (p + 1) / s.pulsesPerChirp;
            const double v = level * w * w * grow
                * (sinCycles(phase) + 0.07 * sinCycles(2.0 * phase) + 0.02 * sinCycles(3.0 * phase));
            return Stereo { v * pan.l, v * pan.r };
        });
    }
}

// Plans a set of waves first, then derives from them slow curves for loudness, brightness, foam,
// position and backwash, and lets these steer filtered noise. Because all the curves come from the
// same waves, they stay in step with one another.
void surf(Bus& bus, Rng& rng, const SurfSpec& s)
{
    const int n = bus.frames();
    // Peak, rise and decay are in frames.
    struct Wave {
        int peak;
        double amp, rise, decay, pan;
    };
    std::vector<Wave> waves;
    // The braces matter: they fix the left-to-right order of the random draws, which plain
    // function arguments would leave to the compiler.
    for (const int t : unevenTimes(rng, n, s.waves, s.unevenness))
        waves.push_back({ t, rng.uniform(0.5, 1.0), s.rise * rng.uniform(0.7, 1.3) * kRate,
            s.decay * rng.uniform(0.75, 1.3) * kRate, rng.uniform(-s.spread, s.spread) });

    // The swell builds slowly and steepens into the crash, then the wash
    // dies away; shift moves the whole shape later (foam trails the crash).
    auto shape = [&](const Wave& w, int i, double decayScale, double shift) {
        double total = 0;
        // Counts each wave also one loop earlier and one later, so the curves join at the seam. A
        // wave peaking 1000 frames before the end still sounds at frame 0, as 1000 frames into its
        // decay.
        for (const int wrapAt : { -n, 0, n }) {
            const double d = i - (w.peak + shift * kRate + wrapAt);
            if (d < 0) {
                // The cube starts from zero one rise time before the peak; half a rise time before
                // it the height is 0.125. Both branches reach 1 at the peak, so they meet without
                // a jump.
                const double x = 1.0 + d / w.rise;
                if (x > 0)
                    total += x * x * x;
            } else {
                total += std::exp(-d / (w.decay * decayScale));
            }
        }
        return w.amp * total;
    };
    const Curve swell(n, [&](int i) {
        double v = s.calm;
        for (const Wave& w : waves)
            v += shape(w, i, 1.0, 0.0);
        return v;
    });
    // The shorter decay lets the sound grow dull before it grows quiet. Capping at 1 keeps
    // overlapping waves from pushing the filter past brightHz.
    const Curve cutoff(n, [&](int i) {
        double v = 0;
        for (const Wave& w : waves)
            v += shape(w, i, 0.45, 0.0);
        return s.lowHz * std::pow(s.brightHz / s.lowHz, std::min(1.0, v));
    });
    const Curve foam(n, [&](int i) {
        double v = 0;
        for (const Wave& w : waves)
            v += shape(w, i, 0.7, 0.35);
        // Squaring confines the foam to the strong waves: a height of 0.5 leaves 0.25.
        return v * v;
    });
    const Curve pan(n, [&](int i) {
        // The tiny start value avoids dividing by zero while no wave sounds, and lets the position
        // fall back to the centre.
        double sum = 1e-9, weighted = 0;
        for (const Wave& w : waves) {
            const double a = shape(w, i, 1.0, 0.0);
            sum += a;
            weighted += a * w.pan;
        }
        return weighted / sum;
    });
    // Backwash: fine gravel sizzle while a wave draws back.
    const Curve recede(n, [&](int i) {
        // The rising parts are equal and cancel, so this is zero up to the shifted crest and then
        // swells as the fast decay drops away from the slow one. One decay time after the crest a
        // full-height wave gives 0.33.
        double v = 0;
        for (const Wave& w : waves)
            v += shape(w, i, 1.0, 1.5) - shape(w, i, 0.3, 1.5);
        return std::clamp(v, 0.0, 1.0);
    });

    const uint64_t seed = rng.next();
    struct Channel {
        Pink pink;
        Brown brown;
        Svf body;
        Pink foamPink;
        Biquad foamHp, foamLp, rumbleHp, rumbleLp;
    };
    std::array<Channel, 2> ch;
    for (Channel& c : ch) {
        c.foamHp.setHighpass(1500, 0.707);
        c.foamLp.setLowpass(10000, 0.707);
        c.rumbleHp.setHighpass(40, 0.707);
        c.rumbleLp.setLowpass(220, 0.707);
    }
    loopLayer(bus, 1.5, [&](int i) {
        std::array<double, 2> out {};
        const double p = pan.at(i), sw = swell.at(i);
        for (size_t k = 0; k < 2; ++k) {
            Channel& c = ch[k];
            // The same white value feeds the body and the rumble; the foam takes seeds of its own,
            // two further on.
            const double w = whiteAt(seed + k, i);
            if (i % kControlFrames == 0)
                c.body.set(cutoff.at(i), 0.6);
            c.body.process(c.pink.process(w) + 0.3 * w);
            const double foamNoise
                = c.foamLp.process(c.foamHp.process(c.foamPink.process(whiteAt(seed + 2 + k, i))));
            const double rumbleNoise = c.rumbleLp.process(c.rumbleHp.process(c.brown.process(w)));
            // Turns down only the far side: a position of 0.5 to the right leaves the left at 0.7
            // and the right at 1.
            const double side = k == 0 ? 1.0 - 0.6 * std::max(0.0, p) : 1.0 + 0.6 * std::min(0.0, p);
            out[k] = s.level * side
                * (sw * c.body.lp + 2.0 * s.foam * foam.at(i) * foamNoise
                    + s.rumble * (0.25 + 0.75 * sw) * rumbleNoise);
        }
        return Stereo { out[0], out[1] };
    });
    if (s.sizzle <= 0)
        return;
    DropSpec gravel;
    gravel.perSecond = 900;
    // Points at a local curve, which is fine because drops has finished with it before this
    // function returns.
    gravel.density = &recede;
    gravel.minLevel = 0.002 * s.level * s.sizzle;
    gravel.maxLevel = 0.08 * s.level * s.sizzle;
    gravel.highpass = 3000;
    gravel.pingChance = 0.1;
    gravel.pingLow = 3000;
    gravel.pingHigh = 9000;
    gravel.pingMs = 2;
    drops(bus, rng, gravel);
}

// One gust curve drives both the loudness and the brightness of the whoosh, while two narrow bands
// wander on their own to make the howl.
void wind(Bus& bus, Rng& rng, const WindSpec& s)
{
    const int n = bus.frames();
    const Curve gustRaw = wander(rng, n, 1, s.gustCycles);
    // Maps a wander of -1 to 1 onto 0.25 to 1, so the wind never stops altogether; the middle
    // comes out at 0.52. The cutoff below undoes this offset and scale to get back to 0 to 1.
    const Curve gust(n, [&](int i) { return 0.25 + 0.75 * std::pow(0.5 + 0.5 * gustRaw.at(i), 1.5); });
    const Curve whooshCut(n, [&](int i) {
        return s.whooshLowHz * std::pow(s.whooshHighHz / s.whooshLowHz, (gust.at(i) - 0.25) / 0.75);
    });
    const Curve howlA = scaled(wander(rng, n, 1, s.gustCycles), n, s.lowHz, s.highHz, true);
    const Curve howlB = scaled(wander(rng, n, 1, s.gustCycles), n, s.lowHz * 1.3, s.highHz * 1.4, true);
    const Curve howlPan = wander(rng, n, 1, 3);
    const uint64_t seed = rng.next();
    std::array<Pink, 2> pink;
    std::array<Svf, 2> body;
    Svf bandA, bandB;
    loopLayer(bus, 1.5, [&](int i) {
        const double g = gust.at(i);
        if (i % kControlFrames == 0) {
            body[0].set(whooshCut.at(i), 0.7);
            // The right channel's filter sits 5 % higher, a slight difference on top of its
            // separate noise.
            body[1].set(whooshCut.at(i) * 1.05, 0.7);
            bandA.set(howlA.at(i), s.q);
            bandB.set(howlB.at(i), s.q);
        }
        std::array<double, 2> out {};
        for (size_t k = 0; k < 2; ++k) {
            body[k].process(pink[k].process(whiteAt(seed + k, i)));
            out[k] = s.whoosh * body[k].lp;
        }
        const double w = whiteAt(seed + 7, i);
        bandA.process(w);
        bandB.process(w);
        // The gust is applied here and again to the sum below, so the howl follows its square: at
        // half gust the whoosh is halved and the howl is down to a quarter.
        const double howl = s.howl * std::sqrt(s.q) * 1.5 * (bandA.bp + 0.6 * bandB.bp) * g;
        const Pan hp(0.5 * howlPan.at(i));
        return Stereo { s.level * g * (out[0] + howl * hp.l), s.level * g * (out[1] + howl * hp.r) };
    });
}

// Adds one thunderclap as a single event: low-passed noise under an envelope of overlapping rolls,
// with a bright crack in front if it is near. The distance slows the first attack, darkens the
// rumble and removes the crack.
void thunder(Bus& bus, Rng& rng, const ThunderSpec& s)
{
    // Two seconds beyond the nominal length leave late rolls time to die away; the closing fade
    // takes up the last 1.5 of them.
    const int len = frames(s.seconds + 2.0);
    const int body = frames(s.seconds);
    struct Roll {
        double at, attack, decay, amp;
    };
    // The first peal, then rolls spread over the whole length: sound from
    // farther parts of the channel arrives later and weaker, so the roll
    // fades slowly rather than dying with the clap.
    std::vector<Roll> rolls { { 0.0, (0.04 + 0.2 * s.distance) * kRate, 1.5 * kRate, 1.0 } };
    // Starts at 1 because the first peal is already in the list. Later rolls are weaker, by up to
    // 60 % at the end of the body, before their random spread.
    for (int r = 1; r < s.rolls; ++r) {
        const double at = body * std::pow(rng.uniform(), 1.2);
        rolls.push_back({ at, rng.uniform(0.1, 0.6) * kRate, rng.uniform(0.8, 2.8) * kRate,
            (1.0 - 0.6 * at / body) * rng.uniform(0.4, 0.95) });
    }
    // Envelope at control rate: the sum of the rolls.
    std::vector<double> env(static_cast<size_t>(len / kControlFrames + 2));
    for (size_t j = 0; j < env.size(); ++j) {
        const double t = static_cast<double>(j) * kControlFrames;
        double v = 0;
        for (const Roll& r : rolls) {
            const double d = t - r.at;
            if (d < 0)
                continue;
            // A raised cosine up to the roll's height, then an exponential fall that starts from
            // the same height.
            v += r.amp
                * (d < r.attack ? 0.5 - 0.5 * cosCycles(0.5 * d / r.attack)
                                : std::exp(-(d - r.attack) / r.decay));
        }
        // Rolls that meet merge into one longer roll rather than stacking
        // into a clap louder than the first.
        env[j] = 1.2 * std::tanh(v / 1.2);
    }
    // Near lightning tears the air: a bright crack of a fraction of a second
    // made of a rush of sharp pulses, ahead of the rumble. Far thunder has
    // none; the air has taken its highs.
    const double crack = s.crack * std::clamp(1.0 - 1.6 * s.distance, 0.0, 1.0);
    // From a distance of 0.625 on, crack is zero and the pulses stay silent; this length is drawn
    // all the same.
    const int crackLen = frames(0.15 + 0.35 * s.distance + 0.1 * rng.uniform());
    std::vector<double> pulses(static_cast<size_t>(crackLen), 0.0);
    if (crack > 0) {
        for (const int t : poissonTimes(rng, crackLen, 700)) {
            // The pulses thin out in strength: the last ones are down to about 6 %.
            const double fade = std::exp(-t / (0.35 * crackLen));
            pulses[static_cast<size_t>(t)] += (rng.chance(0.5) ? 1.0 : -1.0) * rng.uniform(0.3, 1.0) * fade;
        }
        // A full pulse on the first frame makes the crack start sharply wherever the random pulses
        // fall.
        pulses[0] = 1.0;
    }
    const double topHz = 300.0 + 2500.0 * (1.0 - s.distance);
    const uint64_t seed = rng.next();
    std::array<Brown, 2> brown;
    std::array<Pink, 2> pink;
    std::array<Svf, 2> lp, lp2;
    std::array<OnePoleLow, 2> flutter;
    std::array<Svf, 2> crackBand;
    std::array<double, 2> ping {};
    for (size_t k = 0; k < 2; ++k) {
        flutter[k].set(7.0);
        crackBand[k].set(2500.0, 0.5);
    }
    const double pingFall = std::exp(-1.0 / (0.002 * kRate));
    const Pan pan(s.pan);
    addEvent(bus, frames(s.at), len, [&](int k) {
        const size_t j = static_cast<size_t>(k / kControlFrames);
        // Interpolates between control points: frame 40 lies halfway between points 2 and 3. The
        // two spare entries in env keep j + 1 in range on the last frame.
        const double e = env[j] + (env[j + 1] - env[j]) * (k % kControlFrames) / kControlFrames;
        const double fade = edges(k, len, 1, frames(1.5));
        std::array<double, 2> out {};
        for (size_t c = 0; c < 2; ++c) {
            if (k % kControlFrames == 0) {
                // The highs drain away as the thunder rolls on. At distance 0 the filter starts at
                // 2940 Hz, at distance 1 at 440 Hz, and both sink towards 140 Hz.
                const double hz = 140.0 + topHz * std::exp(-k / (0.3 * body + 1.0));
                lp[c].set(hz, 0.7);
                lp2[c].set(hz * 1.4, 0.6);
            }
            const double w = whiteAt(seed + c, k);
            // Slow random flutter gives the rumble its rolling grain.
            const double fl
                = std::clamp(0.55 + 14.0 * flutter[c].process(whiteAt(seed + 5 + c, k)), 0.1, 1.6);
            lp[c].process(1.5 * brown[c].process(w) + 2.0 * pink[c].process(w));
            lp2[c].process(lp[c].lp);
            double v = lp2[c].lp * e * fl;
            // Runs 20 ms past the last pulse, ten decay times of ping, so the pulses die out
            // before the crack is switched off.
            if (crack > 0 && k < crackLen + frames(0.02)) {
                // Each pulse a short burst of noise, the two ears a little apart.
                if (k < crackLen)
                    ping[c] += pulses[static_cast<size_t>(std::max(0, k - static_cast<int>(c) * 9))];
                ping[c] *= pingFall;
                const double hiss = std::exp(-k / (0.25 * crackLen));
                crackBand[c].process(whiteAt(seed + 11 + c, k) * (std::tanh(std::abs(ping[c])) + 0.3 * hiss));
                // Rounded off at about twice its RMS: the crack's few tallest
                // peaks would otherwise set the level of the whole file.
                v += crack * 3.0 * std::tanh(2.0 * crackBand[c].bp);
            }
            out[c] = v * fade * s.level;
        }
        // Places the sum of both channels in the stereo field and keeps 40 % of their difference,
        // so the thunder has a direction but still some width.
        const double mid = 0.5 * (out[0] + out[1]);
        return Stereo { mid * pan.l + 0.4 * (out[0] - mid), mid * pan.r + 0.4 * (out[1] - mid) };
    });
}

// Builds a fire from two kinds of event: clusters of tiny clicks, and rarer pops with a low thump
// and sometimes a trailing hiss.
void fireCrackle(Bus& bus, Rng& rng, const CrackleSpec& s)
{
    const int n = bus.frames();
    for (const int t : poissonTimes(rng, n, s.clustersPerSecond)) {
        const int clicks = 1 + rng.below(rng.chance(0.3) ? 14 : 5);
        const double span = rng.uniform(0.005, 0.09) * kRate;
        const double level = s.level * skewedLevel(rng, 0.05, 1.0, 1.6);
        const double pan = rng.uniform(-s.spread, s.spread);
        // Clicks of one cluster share its level and rough position and fall at random within its
        // span of 5 to 90 ms, so they are heard as one crackle.
        for (int c = 0; c < clicks; ++c) {
            const int at = t + static_cast<int>(rng.uniform() * span);
            const double tau = rng.uniform(0.1, 0.8) * 1e-3 * kRate;
            const double a = level * rng.uniform(0.2, 1.0);
            const double ringHz = rng.uniform(1800, 6000);
            const Pan p(pan + rng.uniform(-0.1, 0.1));
            const uint64_t seed = rng.next();
            OnePoleHigh hp;
            hp.set(1200);
            Svf ring;
            ring.set(ringHz, 3);
            // Ten decay times for the noise and 3 ms more for the resonator to ring out, since
            // nothing fades the end.
            const int len = static_cast<int>(tau * 10 + 0.003 * kRate);
            addEvent(bus, at, len, [&](int k) {
                const double x = hp.process(whiteAt(seed, k) * std::exp(-k / tau));
                ring.process(x);
                const double v = a * (x + 0.8 * ring.bp);
                return Stereo { v * p.l, v * p.r };
            });
        }
    }
    for (const int t : poissonTimes(rng, n, s.popsPerSecond)) {
        const double a = s.popLevel * rng.uniform(0.5, 1.0);
        const double tau = rng.uniform(1.5, 5.0) * 1e-3 * kRate;
        const double thumpHz = rng.uniform(70, 140);
        const Pan p(rng.uniform(-s.spread, s.spread));
        const uint64_t seed = rng.next();
        Svf body;
        body.set(rng.uniform(500, 1600), 1.5);
        const bool hiss = rng.chance(0.35);
        const int hissLen = frames(rng.uniform(0.2, 0.9));
        OnePoleHigh hissHp;
        hissHp.set(3500);
        // The thump decays in 12 ms, so 60 ms takes it down to 0.7 %; a hiss, if there is one, can
        // stretch the event to 0.9 s.
        const int len = std::max(frames(0.06), hiss ? hissLen : 0);
        addEvent(bus, t, len, [&](int k) {
            const double w = whiteAt(seed, k);
            body.process(w * std::exp(-k / tau));
            double v = 1.8 * body.bp + std::exp(-k / tau) * 0.8 * w
                + 0.5 * sinCycles(thumpHz * k / kRate) * std::exp(-k / (0.012 * kRate));
            // Half a sine cycle swells the hiss from nothing and back, so it needs no other fade.
            if (hiss && k < hissLen)
                v += 0.08 * hissHp.process(w) * sinCycles(0.5 * k / hissLen);
            v *= a;
            return Stereo { v * p.l, v * p.r };
        });
    }
}

// Excites three narrow resonances with a train of impulses that speeds up or slows down, as wood
// sticks and slips.
void creak(Bus& bus, Rng& rng, int64_t start, double seconds, double level, double pan)
{
    const int len = frames(seconds);
    const double r0 = rng.uniform(6, 14), r1 = rng.uniform(20, 55);
    const bool rising = rng.chance(0.6);
    std::array<Biquad, 3> wood;
    const std::array<double, 3> hz { rng.uniform(280, 480), rng.uniform(750, 1150), rng.uniform(1700, 2500) };
    std::array<double, 3> gain { 1.0, 0.6, 0.3 };
    for (size_t k = 0; k < 3; ++k) {
        wood[k].setBandpass(hz[k], rng.uniform(15, 30));
        gain[k]
            /= wood[k]
                   .b0; // a narrow band rings faintly from one impulse; bring each ring to about unit height
    }
    const Pan p(pan);
    const uint64_t seed = rng.next();
    double phase = 0;
    addEvent(bus, start, len, [&](int k) {
        const double u = static_cast<double>(k) / len;
        const double rate = rising ? r0 + (r1 - r0) * u : r1 + (r0 - r1) * u;
        phase += rate / kRate;
        double x = 0.02 * whiteAt(seed, k);
        // Each full turn of the phase fires one impulse; at a rate of 10 that is one every 4410
        // frames. Subtracting 1 instead of resetting keeps the remainder, so the rate does not
        // drift.
        if (phase >= 1.0) {
            phase -= 1.0;
            x += 1.0 + 0.3 * whiteAt(seed + 1, k);
        }
        double v = 0;
        for (size_t j = 0; j < 3; ++j)
            v += gain[j] * wood[j].process(x);
        // Half a sine over the whole length hides both ends, including resonances still ringing at
        // the last frame.
        v *= level * sinCycles(0.5 * u);
        return Stereo { v * p.l, v * p.r };
    });
}

// Adds a stereo tail made of eight delay lines that feed one another, and leaves the dry signal as
// it is.
void reverb(Bus& bus, const ReverbSpec& s)
{
    // Lengths in frames, 23 to 65 ms at size 1. They are primes, so the echoes of different lines
    // seldom coincide and the tail has no plain beat.
    constexpr std::array<int, 8> kBase { 1031, 1327, 1523, 1783, 2053, 2297, 2539, 2851 };
    struct Line {
        std::vector<float> buf;
        size_t pos = 0;
        double gain = 0;
        OnePoleLow damp;
    };
    std::array<Line, 8> lines;
    for (size_t j = 0; j < lines.size(); ++j) {
        const int len = std::max(64, static_cast<int>(kBase[j] * s.size));
        lines[j].buf.assign(static_cast<size_t>(len), 0.0f);
        // The loss per pass that brings the tail down by 60 dB after s.seconds. A line of 50 ms
        // and a 2 second tail give 0.84, and 40 such passes give 0.001. The damping takes the
        // highs down faster.
        lines[j].gain = std::pow(10.0, -3.0 * len / (s.seconds * kRate));
        lines[j].damp.set(s.dampHz);
    }
    std::vector<float> pre(static_cast<size_t>(std::max(1, frames(s.predelayMs * 1e-3))), 0.0f);
    size_t prePos = 0;
    // The length given covers the predelay and the full decay plus half a second, so the tail has
    // room to settle round the loop.
    loopEffect(bus, s.seconds + s.predelayMs * 1e-3 + 0.5, [&](Stereo in) {
        // Read before write makes the delay exactly the length of the buffer. The delay lines
        // below follow the same order.
        const double x = pre[prePos];
        pre[prePos] = static_cast<float>(0.5 * (in.l + in.r));
        if (++prePos == pre.size())
            prePos = 0;
        std::array<double, 8> o {};
        for (size_t j = 0; j < 8; ++j)
            o[j] = lines[j].damp.process(lines[j].buf[lines[j].pos]);
        // Hadamard mix: lossless, every line feeds every other.
        std::array<double, 8> m = o;
        // Three rounds of sums and differences, over distances 1, 2 and 4. They raise the level by
        // the square root of 8, which the write below divides out again; without that the feedback
        // would grow.
        for (size_t h = 1; h < 8; h *= 2)
            for (size_t i = 0; i < 8; i += 2 * h)
                for (size_t j = i; j < i + h; ++j) {
                    const double a = m[j], b = m[j + h];
                    m[j] = a + b;
                    m[j + h] = a - b;
                }
        for (size_t j = 0; j < 8; ++j) {
            Line& line = lines[j];
            line.buf[line.pos]
                = static_cast<float>(line.gain * m[j] / std::sqrt(8.0) + ((j & 1) ? -0.35 : 0.35) * x);
            if (++line.pos == line.buf.size())
                line.pos = 0;
        }
        // Even lines go left and odd ones right, so the two sides of the tail differ although the
        // input is mono.
        const double l = o[0] + o[2] + o[4] + o[6];
        const double r = o[1] + o[3] + o[5] + o[7];
        return Stereo { in.l + s.wet * 0.5 * l, in.r + s.wet * 0.5 * r };
    });
}

// Thins a list of event times so that no two lie closer than minGap, counting round the loop as
// well. The earlier of two close times stays; the result is sorted, and an empty list stays empty.
std::vector<int> spaced(std::vector<int> times, int n, int minGap)
{
    std::sort(times.begin(), times.end());
    std::vector<int> kept;
    for (const int t : times)
        if (kept.empty() || t - kept.back() >= minGap)
            kept.push_back(t);
    // Checks the gap across the seam. With n 1000, minGap 100 and times 20, 500 and 960, the last
    // is only 80 frames before the first comes round, so it goes. A single time is kept whatever
    // the gap.
    while (kept.size() > 1 && kept.front() + n - kept.back() < minGap)
        kept.pop_back();
    return kept;
}

} // namespace SoundGen
