#include "soundgen.h"

#include "recipes.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace SoundGen {

namespace {

constexpr double kCeiling = 0.708; // -3 dBFS: the loudest any sample gets
constexpr double kSubsonicHz = 25; // nothing below this is heard, it only eats headroom

// Stable seed from the name: FNV-1a.
uint64_t seedOf(const char* name)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char* p = name; *p; ++p) {
        h ^= static_cast<unsigned char>(*p);
        h *= 0x100000001b3ull;
    }
    return h;
}

// The loudness every built-in soundfile is brought to, K-weighted and gated
// as broadcast meters measure it, so that a soundfile at a given volume is as
// loud as any other at that volume (a recipe may ask to sit lower).
constexpr double kLoudnessLufs = -22;

// The K-weighting of a loudness meter at 44.1 kHz: a +4 dB shelf above about
// 1.5 kHz (the head) and a high-pass at 38 Hz.
struct KWeighting {
    double b[2][3] {}, a[2][3] {};
    double z[2][4] {};
    KWeighting()
    {
        const double w0 = kTwoPi * 1500 / kRate, g = std::pow(10.0, 4.0 / 40), alpha = std::sin(w0) / std::sqrt(2.0);
        const double cw = std::cos(w0), s = 2 * std::sqrt(g) * alpha;
        const double shelfB[3] { g * ((g + 1) + (g - 1) * cw + s), -2 * g * ((g - 1) + (g + 1) * cw),
            g * ((g + 1) + (g - 1) * cw - s) };
        const double shelfA[3] { (g + 1) - (g - 1) * cw + s, 2 * ((g - 1) - (g + 1) * cw),
            (g + 1) - (g - 1) * cw - s };
        const double w1 = kTwoPi * 38 / kRate, c1 = std::cos(w1), alpha1 = std::sin(w1);
        const double highB[3] { (1 + c1) / 2, -(1 + c1), (1 + c1) / 2 };
        const double highA[3] { 1 + alpha1, -2 * c1, 1 - alpha1 };
        for (int k = 0; k < 3; ++k) {
            b[0][k] = shelfB[k] / shelfA[0];
            a[0][k] = shelfA[k] / shelfA[0];
            b[1][k] = highB[k] / highA[0];
            a[1][k] = highA[k] / highA[0];
        }
    }
    double process(double x)
    {
        for (int st = 0; st < 2; ++st) {
            double* m = z[st];
            const double y = b[st][0] * x + b[st][1] * m[0] + b[st][2] * m[1] - a[st][1] * m[2] - a[st][2] * m[3];
            m[1] = m[0];
            m[0] = x;
            m[3] = m[2];
            m[2] = y;
            x = y;
        }
        return x;
    }
};

// Gated loudness of the loop in LUFS (400 ms blocks, 75 % overlap, gates at
// -70 LUFS and 10 LU under the ungated mean). The filters run round the loop
// once before measuring, so the seam is measured as it plays. A mono file
// plays from both speakers and counts twice.
double loudnessLufs(const std::vector<const std::vector<float>*>& chans, int n)
{
    std::vector<std::vector<double>> weighted;
    for (const std::vector<float>* c : chans) {
        KWeighting k;
        for (const float v : *c)
            k.process(v);
        std::vector<double>& w = weighted.emplace_back(static_cast<size_t>(n));
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = k.process((*c)[i]);
    }
    const double weight = chans.size() == 1 ? 2.0 : 1.0;
    const int block = frames(0.4), hop = block / 4;
    std::vector<double> powers;
    for (int s = 0; s + block <= n; s += hop) {
        double z = 0;
        for (const std::vector<double>& w : weighted) {
            double e = 0;
            for (int i = s; i < s + block; ++i)
                e += w[static_cast<size_t>(i)] * w[static_cast<size_t>(i)];
            z += weight * e / block;
        }
        powers.push_back(z);
    }
    const auto lufs = [](double z) { return -0.691 + 10 * std::log10(std::max(z, 1e-20)); };
    const auto gatedMean = [&](double gate) {
        double sum = 0;
        int count = 0;
        for (const double z : powers)
            if (lufs(z) > gate) {
                sum += z;
                ++count;
            }
        return count ? sum / count : 0.0;
    };
    return lufs(gatedMean(std::max(-70.0, lufs(gatedMean(-70)) - 10)));
}

// Removes what lies below hearing (the offset too), brings the loop to the
// loudness target less the recipe's own offset and keeps the peaks under the
// ceiling, which a recipe must leave room for. No limiter: bending the peaks
// of birdsong would fold harmonics down into the band.
Soundfile finish(const Recipe& recipe, Bus& bus)
{
    const int n = bus.frames();
    std::array<Biquad, 2> subsonic;
    for (Biquad& b : subsonic)
        b.setHighpass(kSubsonicHz, 0.707);
    loopEffect(bus, 1.0, [&](Stereo in) {
        return Stereo { subsonic[0].process(in.l), subsonic[1].process(in.r) };
    });
    std::vector<std::vector<float>*> chans;
    if (recipe.channels == 1) {
        for (int i = 0; i < n; ++i)
            bus.leftData()[static_cast<size_t>(i)] = 0.5f * (bus.left(i) + bus.right(i));
        chans = { &bus.leftData() };
    } else {
        chans = { &bus.leftData(), &bus.rightData() };
    }
    double peak = 1e-12;
    for (const std::vector<float>* c : chans)
        for (const float v : *c)
            peak = std::max(peak, static_cast<double>(std::abs(v)));
    const double loudness = loudnessLufs({ chans.begin(), chans.end() }, n);
    const double gain
        = std::min(dbToGain(kLoudnessLufs + recipe.offsetDb - loudness), kCeiling / peak);

    Soundfile file;
    file.name = recipe.name;
    file.channels = recipe.channels;
    file.frames = n;
    file.samples.resize(static_cast<size_t>(n) * chans.size());
    for (size_t c = 0; c < chans.size(); ++c)
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            const double v = gain * (*chans[c])[i];
            file.samples[i * chans.size() + c] = static_cast<int16_t>(std::lround(v * 32767.0));
        }
    return file;
}

} // namespace

std::vector<std::string> soundfileNames()
{
    std::vector<std::string> names;
    for (const Recipe& r : recipes())
        names.emplace_back(r.name);
    return names;
}

Soundfile renderSoundfile(int index)
{
    const std::span<const Recipe> all = recipes();
    if (index < 0 || static_cast<size_t>(index) >= all.size())
        throw std::out_of_range("no built-in soundfile " + std::to_string(index));
    const Recipe& recipe = all[static_cast<size_t>(index)];
    Bus bus(frames(recipe.seconds));
    Rng rng(seedOf(recipe.name));
    recipe.render(bus, rng);
    return finish(recipe, bus);
}

bool writeAiff(const Soundfile& file, const std::string& path, std::string& error)
{
    SF_INFO info {};
    info.samplerate = kSampleRate;
    info.channels = file.channels;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!out) {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    const sf_count_t written = sf_writef_short(out, file.samples.data(), file.frames);
    const bool ok = written == file.frames;
    if (!ok)
        error = path + ": " + sf_strerror(out);
    sf_close(out);
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

} // namespace SoundGen
