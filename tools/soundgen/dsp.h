#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// Small signal-processing building blocks for the soundfile generator.
//
// Everything is rendered into loops: a buffer of n frames whose last frame
// runs on into its first. Noise is read by sample index (whiteAt), control
// curves and oscillator rates are periodic over the loop, stateful layers are
// warmed up on the loop's tail before they write, and events wrap round the
// end, so the seam is just another sample step.
//
// No std:: random distributions anywhere: their output differs between
// standard libraries, and the files must come out the same on every build.
namespace SoundGen {

inline constexpr double kRate = 44100.0;
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

inline int frames(double seconds)
{
    return static_cast<int>(std::lround(seconds * kRate));
}
inline double dbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

// sin(2 pi x) for any x, from a polynomial: only + and *, so it is fast and
// gives the same result on every machine (libm picks its code by CPU).
inline double sinCycles(double x)
{
    x -= std::floor(x + 0.5); // -0.5 .. 0.5
    // Fold onto -0.25 .. 0.25, where sin is odd and its series converges fast.
    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;
    const double t = kTwoPi * x, t2 = t * t;
    // Taylor series to t^11: the error is below 1e-7, far under a 16-bit step.
    double p = -1.0 / 39916800;
    p = p * t2 + 1.0 / 362880;
    p = p * t2 - 1.0 / 5040;
    p = p * t2 + 1.0 / 120;
    p = p * t2 - 1.0 / 6;
    return t * (1.0 + p * t2);
}
inline double cosCycles(double x)
{
    return sinCycles(x + 0.25);
}

// splitmix64: tiny, fully specified, good enough for sound.
class Rng {
public:
    explicit Rng(uint64_t seed)
        : state_(seed)
    {
    }

    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; } // [0, 1)
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Log-uniform: even spread over octaves, for frequencies and decay times.
    double logUniform(double lo, double hi) { return lo * std::pow(hi / lo, uniform()); }
    int below(int n) { return static_cast<int>(uniform() * n); }
    bool chance(double p) { return uniform() < p; }
    double exponential(double mean) { return -mean * std::log(1.0 - uniform()); }
    // Irwin-Hall approximation of a standard normal draw; no libm involved.
    double normal()
    {
        double s = 0;
        for (int k = 0; k < 12; ++k)
            s += uniform();
        return s - 6.0;
    }

private:
    uint64_t state_;
};

// White noise in [-1, 1) that depends only on (seed, i): a layer that reads it
// at i mod n is periodic over the loop without any cross-fade.
inline float whiteAt(uint64_t seed, int64_t i)
{
    uint64_t z = seed + static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(static_cast<int32_t>(z >> 32)) * 0x1.0p-31f;
}

// Paul Kellet's pink filter; white in, about -3 dB per octave out, RMS near
// that of the input.
struct Pink {
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    double process(double w)
    {
        b0 = 0.99886 * b0 + w * 0.0555179;
        b1 = 0.99332 * b1 + w * 0.0750759;
        b2 = 0.96900 * b2 + w * 0.1538520;
        b3 = 0.86650 * b3 + w * 0.3104856;
        b4 = 0.55000 * b4 + w * 0.5329522;
        b5 = -0.7616 * b5 - w * 0.0168980;
        const double y = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
        b6 = w * 0.115926;
        return y * 0.2;
    }
};

// Leaky integrator: -6 dB per octave above a few hertz, RMS near the input's.
struct Brown {
    double y = 0;
    double process(double w)
    {
        y = 0.9985 * y + 0.11 * w;
        return y;
    }
};

struct OnePoleLow {
    double a = 1, y = 0;
    void set(double hz) { a = 1.0 - std::exp(-kTwoPi * hz / kRate); }
    double process(double x) { return y += a * (x - y); }
};

struct OnePoleHigh {
    OnePoleLow low;
    void set(double hz) { low.set(hz); }
    double process(double x) { return x - low.process(x); }
};

// RBJ cookbook biquad, transposed direct form II.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

    void setLowpass(double hz, double q) { design(hz, q, 0); }
    void setHighpass(double hz, double q) { design(hz, q, 1); }
    void setBandpass(double hz, double q) { design(hz, q, 2); } // 0 dB at the centre
    double process(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

private:
    void design(double hz, double q, int kind)
    {
        const double w = kTwoPi * std::min(hz, 0.49 * kRate) / kRate;
        const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        if (kind == 0) {
            b0 = (1.0 - cw) / 2.0 / a0;
            b1 = (1.0 - cw) / a0;
            b2 = b0;
        } else if (kind == 1) {
            b0 = (1.0 + cw) / 2.0 / a0;
            b1 = -(1.0 + cw) / a0;
            b2 = b0;
        } else {
            b0 = alpha / a0;
            b1 = 0;
            b2 = -alpha / a0;
        }
        a1 = -2.0 * cw / a0;
        a2 = (1.0 - alpha) / a0;
    }
};

// Simper's trapezoidal state-variable filter: stays well-behaved while its
// cutoff moves, which the swept layers (surf, wind, gurgles) need.
struct Svf {
    double g = 0, k = 1, a1 = 1, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
    double lp = 0, bp = 0, hp = 0;

    void set(double hz, double q)
    {
        g = std::tan(kPi * std::clamp(hz, 10.0, 0.45 * kRate) / kRate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    void process(double x)
    {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        lp = v2;
        bp = k * v1; // 0 dB at the centre
        hp = x - k * v1 - v2;
    }
};

// A control signal over the loop, evaluated every kStep frames and
// interpolated in between; its value at frame n is its value at frame 0.
class Curve {
public:
    static constexpr int kStep = 32;

    Curve() = default;
    template <class F>
    Curve(int n, F&& valueAtFrame)
        : n_(n)
    {
        const int count = (n + kStep - 1) / kStep;
        values_.resize(static_cast<size_t>(count));
        for (int j = 0; j < count; ++j)
            values_[static_cast<size_t>(j)] = static_cast<float>(valueAtFrame(j * kStep));
    }

    double at(int64_t i) const
    {
        if (values_.empty())
            return 1.0;
        const int64_t w = i >= 0 && i < n_ ? i : ((i % n_) + n_) % n_;
        const size_t j = static_cast<size_t>(w / kStep);
        const int64_t start = static_cast<int64_t>(j) * kStep;
        const int64_t end = std::min<int64_t>(start + kStep, n_);
        const double x0 = values_[j];
        const double x1 = j + 1 < values_.size() ? values_[j + 1] : values_[0];
        return x0 + (x1 - x0) * static_cast<double>(w - start) / static_cast<double>(end - start);
    }

private:
    int n_ = 1;
    std::vector<float> values_;
};

// A smooth random wander in -1..1, periodic over the loop: a few sinusoids
// with whole numbers of cycles per loop (minCycles..maxCycles), amplitudes
// falling as 1/cycles.
Curve wander(Rng& rng, int n, int minCycles, int maxCycles);

// Maps a -1..1 wander onto lo..hi (geometric when log is set, for hertz).
Curve scaled(const Curve& c, int n, double lo, double hi, bool log = false);

// The nearest rate in hertz that repeats a whole number of times (at least
// once) per loop of n frames, so a free-running oscillator meets itself at
// the seam.
inline double loopHz(int n, double hz)
{
    const double seconds = n / kRate;
    return std::max(1.0, std::round(hz * seconds)) / seconds;
}

// Equal-power pan, -1 left .. 1 right.
struct Pan {
    float l, r;
    explicit Pan(double p)
        : l(static_cast<float>(std::cos((std::clamp(p, -1.0, 1.0) + 1.0) * kPi / 4.0)))
        , r(static_cast<float>(std::sin((std::clamp(p, -1.0, 1.0) + 1.0) * kPi / 4.0)))
    {
    }
};

struct Stereo {
    double l = 0, r = 0;
};

// A stereo loop under construction. Writes wrap round the end.
class Bus {
public:
    explicit Bus(int n)
        : n_(n)
        , l_(static_cast<size_t>(n))
        , r_(static_cast<size_t>(n))
    {
    }

    int frames() const { return n_; }
    size_t wrap(int64_t i) const
    {
        if (i >= 0 && i < n_)
            return static_cast<size_t>(i);
        if (i >= n_ && i < 2 * static_cast<int64_t>(n_))
            return static_cast<size_t>(i - n_);
        return static_cast<size_t>(((i % n_) + n_) % n_);
    }
    void add(int64_t i, double l, double r)
    {
        const size_t k = wrap(i);
        l_[k] += static_cast<float>(l);
        r_[k] += static_cast<float>(r);
    }
    void add(int64_t i, double v, const Pan& p) { add(i, v * p.l, v * p.r); }
    void mix(const Bus& other, double gain)
    {
        for (size_t k = 0; k < l_.size(); ++k) {
            l_[k] += static_cast<float>(gain * other.l_[k]);
            r_[k] += static_cast<float>(gain * other.r_[k]);
        }
    }
    float left(int64_t i) const { return l_[wrap(i)]; }
    float right(int64_t i) const { return r_[wrap(i)]; }
    std::vector<float>& leftData() { return l_; }
    std::vector<float>& rightData() { return r_; }
    const std::vector<float>& leftData() const { return l_; }
    const std::vector<float>& rightData() const { return r_; }

private:
    int n_;
    std::vector<float> l_, r_;
};

// Runs a stateful generator f(i) -> Stereo over the last warmSeconds of the
// loop (output dropped) and then over the whole loop, adding to the bus. With
// the warm-up at least as long as the generator's memory, frame n-1 and frame
// 0 come from one continuous run.
template <class F> void loopLayer(Bus& bus, double warmSeconds, F&& f)
{
    const int n = bus.frames();
    const int warm = std::min(n, frames(warmSeconds));
    for (int i = n - warm; i < n; ++i)
        f(i);
    for (int i = 0; i < n; ++i) {
        const Stereo s = f(i);
        bus.add(i, s.l, s.r);
    }
}

// The same for an effect: f(Stereo in) -> Stereo out replaces the bus.
template <class F> void loopEffect(Bus& bus, double warmSeconds, F&& f)
{
    const int n = bus.frames();
    const int warm = std::min(n, frames(warmSeconds));
    for (int i = n - warm; i < n; ++i)
        f(Stereo { bus.left(i), bus.right(i) });
    Bus out(n);
    for (int i = 0; i < n; ++i) {
        const Stereo s = f(Stereo { bus.left(i), bus.right(i) });
        out.add(i, s.l, s.r);
    }
    bus = std::move(out);
}

// An event of length frames starting at frame start; f(k) -> Stereo for
// k = 0..length-1. What runs past the end continues at the start.
template <class F> void addEvent(Bus& bus, int64_t start, int length, F&& f)
{
    for (int k = 0; k < length; ++k) {
        const Stereo s = f(k);
        bus.add(start + k, s.l, s.r);
    }
}

// Event times in frames over a loop of n frames.
// Poisson arrivals at perSecond on average; with a density curve (0..1) the
// rate at each moment is perSecond times the curve.
std::vector<int> poissonTimes(Rng& rng, int n, double perSecond, const Curve* density = nullptr);
// count events evenly spaced over the loop from a random phase, each moved by
// up to jitter (a fraction of the spacing) either way.
std::vector<int> regularTimes(Rng& rng, int n, int count, double jitter);
// count events round the loop from a random phase, the gaps between them
// drawn from (1 - spread) .. (1 + spread) times their mean and scaled to
// fill the loop: an uneven beat that never bunches two events into one.
std::vector<int> unevenTimes(Rng& rng, int n, int count, double spread);

} // namespace SoundGen
