#pragma once

// Measures of a sound as a listener hears it, for the tests of the built-in
// soundfiles and of the mix: loudness (K-weighted and gated, in LUFS), RMS,
// how far the level moves between short windows, how impulsive a band is,
// and where the energy lies. Interleaved samples at 44.1 kHz, full scale 1.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace SoundMeasures {

inline constexpr double kRate = 44100.0;

// RBJ cookbook biquad, direct form I, in doubles.
struct Filter {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Filter lowpass(double hz, double q = std::numbers::sqrt2 / 2) { return design(hz, q, 0, 0); }
    static Filter highpass(double hz, double q = std::numbers::sqrt2 / 2) { return design(hz, q, 1, 0); }
    static Filter highShelf(double hz, double db) { return design(hz, std::numbers::sqrt2 / 2, 2, db); }

    double operator()(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    static Filter design(double hz, double q, int kind, double db)
    {
        const double w = 2 * std::numbers::pi * hz / kRate;
        const double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
        double b[3], a[3];
        if (kind == 0) {
            b[0] = (1 - cw) / 2, b[1] = 1 - cw, b[2] = (1 - cw) / 2;
            a[0] = 1 + alpha, a[1] = -2 * cw, a[2] = 1 - alpha;
        } else if (kind == 1) {
            b[0] = (1 + cw) / 2, b[1] = -(1 + cw), b[2] = (1 + cw) / 2;
            a[0] = 1 + alpha, a[1] = -2 * cw, a[2] = 1 - alpha;
        } else {
            const double g = std::pow(10.0, db / 40), s = 2 * std::sqrt(g) * alpha;
            b[0] = g * ((g + 1) + (g - 1) * cw + s);
            b[1] = -2 * g * ((g - 1) + (g + 1) * cw);
            b[2] = g * ((g + 1) + (g - 1) * cw - s);
            a[0] = (g + 1) - (g - 1) * cw + s;
            a[1] = 2 * ((g - 1) - (g + 1) * cw);
            a[2] = (g + 1) - (g - 1) * cw - s;
        }
        Filter f;
        f.b0 = b[0] / a[0], f.b1 = b[1] / a[0], f.b2 = b[2] / a[0];
        f.a1 = a[1] / a[0], f.a2 = a[2] / a[0];
        return f;
    }
};

inline double toDb(double power) { return 10 * std::log10(std::max(power, 1e-20)); }

// Channel c of interleaved samples.
template <typename Sample>
std::vector<double> channel(const std::vector<Sample>& samples, int channels, int c, double scale = 1)
{
    std::vector<double> x(samples.size() / static_cast<size_t>(channels));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = scale * static_cast<double>(samples[i * static_cast<size_t>(channels) + static_cast<size_t>(c)]);
    return x;
}

inline std::vector<double> filtered(std::vector<double> x, std::vector<Filter> chain)
{
    for (Filter& f : chain)
        for (double& v : x)
            v = f(v);
    return x;
}

inline double meanSquare(const std::vector<double>& x)
{
    double e = 0;
    for (const double v : x)
        e += v * v;
    return x.empty() ? 0 : e / static_cast<double>(x.size());
}

// RMS in dBFS over all channels.
inline double rmsDb(const std::vector<std::vector<double>>& channels)
{
    double e = 0;
    for (const auto& c : channels)
        e += meanSquare(c);
    return toDb(e / static_cast<double>(channels.size()));
}

// Integrated loudness, K-weighted and gated (400 ms blocks, 75 % overlap,
// absolute gate -70 LUFS, relative gate -10 LU), in LUFS. A mono file counts
// as heard from both speakers.
inline double loudnessLufs(const std::vector<std::vector<double>>& channels)
{
    std::vector<std::vector<double>> k;
    for (const auto& c : channels)
        k.push_back(filtered(c, { Filter::highShelf(1500, 4), Filter::highpass(38, 0.5) }));
    const double weight = channels.size() == 1 ? 2.0 : 1.0;
    const size_t block = static_cast<size_t>(0.4 * kRate), hop = block / 4, n = k.front().size();
    std::vector<double> blocks;
    for (size_t s = 0; s + block <= n; s += hop) {
        double z = 0;
        for (const auto& c : k) {
            double e = 0;
            for (size_t i = s; i < s + block; ++i)
                e += c[i] * c[i];
            z += weight * e / static_cast<double>(block);
        }
        blocks.push_back(z);
    }
    const auto gatedMean = [&](double gateLufs) {
        double sum = 0;
        int count = 0;
        for (const double z : blocks)
            if (-0.691 + toDb(z) > gateLufs)
                sum += z, ++count;
        return count ? sum / count : 0.0;
    };
    const double relative = -0.691 + toDb(gatedMean(-70)) - 10;
    return -0.691 + toDb(gatedMean(std::max(-70.0, relative)));
}

// Levels in dB of consecutive windows of `seconds`.
inline std::vector<double> windowLevels(const std::vector<double>& x, double seconds)
{
    const size_t window = static_cast<size_t>(seconds * kRate);
    std::vector<double> out;
    for (size_t s = 0; s + window <= x.size(); s += window) {
        double e = 0;
        for (size_t i = s; i < s + window; ++i)
            e += x[i] * x[i];
        out.push_back(toDb(e / static_cast<double>(window)));
    }
    return out;
}

// How far the level moves: the 90th minus the 10th percentile of the levels
// of 100 ms windows, in dB.
inline double levelSpreadDb(const std::vector<double>& x)
{
    std::vector<double> levels = windowLevels(x, 0.1);
    std::sort(levels.begin(), levels.end());
    return levels[levels.size() * 9 / 10] - levels[levels.size() / 10];
}

// Kurtosis of the band above hz: 3 for Gaussian noise (steady hiss), far
// more when the band is made of separate clicks and drops.
inline double kurtosisAbove(const std::vector<double>& x, double hz)
{
    const std::vector<double> y = filtered(x, { Filter::highpass(hz), Filter::highpass(hz) });
    double m2 = 0, m4 = 0;
    for (const double v : y)
        m2 += v * v, m4 += v * v * v * v;
    m2 /= static_cast<double>(y.size());
    m4 /= static_cast<double>(y.size());
    return m2 > 0 ? m4 / (m2 * m2) : 0;
}

// The share of the energy below hz (0..1).
inline double shareBelow(const std::vector<double>& x, double hz)
{
    const double total = meanSquare(x);
    return total > 0 ? meanSquare(filtered(x, { Filter::lowpass(hz), Filter::lowpass(hz) })) / total : 0;
}

// The share of the energy above hz (0..1).
inline double shareAbove(const std::vector<double>& x, double hz)
{
    const double total = meanSquare(x);
    return total > 0 ? meanSquare(filtered(x, { Filter::highpass(hz), Filter::highpass(hz) })) / total : 0;
}

} // namespace SoundMeasures
