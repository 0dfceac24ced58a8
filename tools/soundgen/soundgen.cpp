#include "soundgen.h"

#include "recipes.h"

#include <sndfile.h>

#include <array>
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

// Removes what lies below hearing (the offset too), brings the loop to its target RMS and
// keeps the peaks under the ceiling: a sparse sound (crackle, thunder)
// reaches its ceiling before its RMS target and stays quieter. No limiter:
// bending the peaks of birdsong would fold harmonics down into the band.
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
    double sumSquares = 0, peak = 1e-12;
    for (const std::vector<float>* c : chans)
        for (const float v : *c) {
            sumSquares += static_cast<double>(v) * v;
            peak = std::max(peak, static_cast<double>(std::abs(v)));
        }
    const double rms = std::sqrt(sumSquares / (static_cast<double>(n) * chans.size()));
    const double gain = std::min(dbToGain(recipe.rmsDb) / std::max(rms, 1e-12), kCeiling / peak);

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
