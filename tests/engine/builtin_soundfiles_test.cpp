#include "soundgen/dsp.h"
#include "soundgen/soundgen.h"

#include "model/soundfile_groups.h"
#include "sound_measures.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using SoundGen::Soundfile;

// Renders the files at the given indexes side by side: each render is
// independent, and a whole set takes about a second this way.
std::vector<Soundfile> renderMany(const std::vector<int>& indexes)
{
    std::vector<std::future<Soundfile>> jobs;
    for (const int i : indexes)
        jobs.push_back(std::async(std::launch::async, [i] { return SoundGen::renderSoundfile(i); }));
    std::vector<Soundfile> files;
    for (auto& job : jobs)
        files.push_back(job.get());
    return files;
}

int indexOf(const std::string& name)
{
    const std::vector<std::string> names = SoundGen::soundfileNames();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        throw std::invalid_argument(name);
    return static_cast<int>(it - names.begin());
}

double toDb(double amplitude)
{
    return 20.0 * std::log10(std::max(amplitude, 1e-12) / 32768.0);
}

// Channel c of a file as doubles.
std::vector<double> channel(const Soundfile& f, int c)
{
    std::vector<double> x(static_cast<size_t>(f.frames));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = f.samples[i * static_cast<size_t>(f.channels) + static_cast<size_t>(c)];
    return x;
}

std::vector<double> mono(const Soundfile& f)
{
    std::vector<double> x(static_cast<size_t>(f.frames), 0.0);
    for (int c = 0; c < f.channels; ++c) {
        const std::vector<double> ch = channel(f, c);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += ch[i] / f.channels;
    }
    return x;
}

// What a listener would tell apart: the level in each octave band from
// 125 Hz to 16 kHz relative to the loudest band; the flutter, how much the
// level moves from one 50 ms stretch to the next (steady noise vs. pulses
// and calls); and the swing, how much the level of whole seconds spreads
// (rain vs. waves and claps).
struct Profile {
    std::array<double, 8> bandsDb {};
    double flutterDb = 0, swingDb = 0;
    size_t loudestBand = 0;
};

// Levels in dB of consecutive windows of the given length.
std::vector<double> levels(const std::vector<double>& x, size_t window)
{
    std::vector<double> out;
    for (size_t s = 0; s + window <= x.size(); s += window) {
        double e = 0;
        for (size_t i = s; i < s + window; ++i)
            e += x[i] * x[i];
        out.push_back(10.0 * std::log10(e / static_cast<double>(window) + 1e-12));
    }
    return out;
}

Profile profile(const Soundfile& f)
{
    const std::vector<double> x = mono(f);
    Profile p;
    for (size_t b = 0; b < p.bandsDb.size(); ++b) {
        SoundGen::Biquad band;
        band.setBandpass(125.0 * std::pow(2.0, static_cast<double>(b)), 1.4);
        double energy = 0;
        for (const double v : x) {
            const double y = band.process(v);
            energy += y * y;
        }
        p.bandsDb[b] = 10.0 * std::log10(energy / static_cast<double>(x.size()) + 1e-12);
    }
    p.loudestBand
        = static_cast<size_t>(std::max_element(p.bandsDb.begin(), p.bandsDb.end()) - p.bandsDb.begin());
    const double top = p.bandsDb[p.loudestBand];
    for (double& db : p.bandsDb)
        db -= top;
    const std::vector<double> shortLevels = levels(x, SoundGen::kSampleRate / 20);
    for (size_t k = 1; k < shortLevels.size(); ++k)
        p.flutterDb += std::abs(shortLevels[k] - shortLevels[k - 1]);
    p.flutterDb /= static_cast<double>(shortLevels.size() - 1);
    const std::vector<double> seconds = levels(x, SoundGen::kSampleRate);
    double mean = 0, var = 0;
    for (const double l : seconds)
        mean += l / static_cast<double>(seconds.size());
    for (const double l : seconds)
        var += (l - mean) * (l - mean) / static_cast<double>(seconds.size());
    p.swingDb = std::sqrt(var);
    return p;
}

double distance(const Profile& a, const Profile& b)
{
    double d = 0;
    for (size_t k = 0; k < a.bandsDb.size(); ++k)
        d += std::abs(a.bandsDb[k] - b.bandsDb[k]);
    return d / static_cast<double>(a.bandsDb.size()) + std::abs(a.flutterDb - b.flutterDb)
        + std::abs(a.swingDb - b.swingDb) / 2;
}

TEST(BuiltinSoundfiles, AreTheFilesTheBuiltInMoodsName)
{
    QStringList names;
    for (const std::string& n : SoundGen::soundfileNames())
        names.append(QString::fromStdString(n));
    EXPECT_EQ(names, Mood::BuiltinSoundfileNames());
}

// One file per test, so ctest spreads the renders over its jobs; one test
// per file, so each is rendered only twice.
class BuiltinSoundfile : public testing::TestWithParam<int> { };

TEST_P(BuiltinSoundfile, IsARepeatableSeamlessLoopWithHeadroom)
{
    const Soundfile f = SoundGen::renderSoundfile(GetParam());
    ASSERT_TRUE(f.channels == 1 || f.channels == 2);
    EXPECT_GE(f.frames, 20 * SoundGen::kSampleRate);
    EXPECT_LE(f.frames, 40 * SoundGen::kSampleRate);
    ASSERT_EQ(f.samples.size(), static_cast<size_t>(f.frames) * static_cast<size_t>(f.channels));
    EXPECT_TRUE(SoundGen::renderSoundfile(GetParam()).samples == f.samples) << "a second render differs";

    double sum = 0, peak = 0;
    for (const int16_t s : f.samples) {
        sum += static_cast<double>(s) * s;
        peak = std::max(peak, std::abs(static_cast<double>(s)));
    }
    const double rms = std::sqrt(sum / static_cast<double>(f.samples.size()));
    EXPECT_GT(toDb(rms), -30.0);
    EXPECT_LT(toDb(rms), -12.0);
    EXPECT_LE(toDb(peak), -2.9);
    // No stretch of silence: every second has something in it.
    const std::vector<double> seconds = levels(mono(f), SoundGen::kSampleRate);
    for (size_t s = 0; s < seconds.size(); ++s)
        EXPECT_GT(seconds[s] - 20.0 * std::log10(32768.0), -55.0) << "second " << s;

    // The step from the last frame to the first is no bigger than the
    // 99.9th percentile of the steps inside the loop.
    for (int c = 0; c < f.channels; ++c) {
        const std::vector<double> x = channel(f, c);
        std::vector<double> steps;
        for (size_t i = 1; i < x.size(); ++i)
            steps.push_back(std::abs(x[i] - x[i - 1]));
        const size_t rank = steps.size() * 999 / 1000;
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(rank), steps.end());
        EXPECT_LE(std::abs(x.front() - x.back()), steps[rank]) << "seam of channel " << c;
    }
}

// "Blue Jays Cry.aiff" runs as All/BuiltinSoundfile.*/BlueJaysCry.
std::string testName(const testing::TestParamInfo<int>& param)
{
    const std::string file = SoundGen::soundfileNames().at(static_cast<size_t>(param.param));
    std::string name;
    for (const char ch : file) {
        if (ch == '.')
            break;
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    All, BuiltinSoundfile, testing::Range(0, static_cast<int>(SoundGen::soundfileNames().size())), testName);

TEST(BuiltinSoundfiles, SoundUnlikeOneAnother)
{
    std::vector<int> all(SoundGen::soundfileNames().size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    const std::vector<Soundfile> files = renderMany(all);
    std::vector<Profile> profiles;
    for (const Soundfile& f : files)
        profiles.push_back(profile(f));
    for (size_t a = 0; a < profiles.size(); ++a)
        for (size_t b = a + 1; b < profiles.size(); ++b)
            EXPECT_GT(distance(profiles[a], profiles[b]), 1.5) << files[a].name << " vs " << files[b].name;
}

// Every file as the mixer plays it: one channel list, full scale 1.
std::vector<std::vector<double>> channels(const Soundfile& f)
{
    std::vector<std::vector<double>> out;
    for (int c = 0; c < f.channels; ++c)
        out.push_back(SoundMeasures::channel(f.samples, f.channels, c, 1.0 / 32768));
    return out;
}

TEST(BuiltinSoundfiles, AreEquallyLoudAndBalanced)
{
    std::vector<int> all(SoundGen::soundfileNames().size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    const std::vector<Soundfile> files = renderMany(all);
    // Thunder sits lower by choice, written beside its recipe.
    const auto target = [](const std::string& name) { return name.starts_with("Thunder") ? -24.0 : -22.0; };
    double loudestRms = -99, quietestRms = 0;
    for (const Soundfile& f : files) {
        SCOPED_TRACE(f.name);
        const std::vector<std::vector<double>> x = channels(f);
        // A few claps or calls may meet the ceiling a little before the target.
        EXPECT_NEAR(SoundMeasures::loudnessLufs(x), target(f.name) - 0.5, 1.0);
        const double rms = SoundMeasures::rmsDb(x);
        loudestRms = std::max(loudestRms, rms);
        quietestRms = std::min(quietestRms, rms);
        if (f.channels == 2) {
            EXPECT_LT(std::abs(SoundMeasures::toDb(SoundMeasures::meanSquare(x[0]))
                          - SoundMeasures::toDb(SoundMeasures::meanSquare(x[1]))),
                2.0)
                << "left against right";
        }
    }
    EXPECT_LE(loudestRms - quietestRms, 6.0);
}

TEST(BuiltinSoundfiles, RainIsHeardAsDropsOverAQuieterBed)
{
    struct Case {
        const char* name;
        double maxShareBelow250Hz; // Ocean Rain is rain by the sea, not a rumble
    };
    const Case cases[] { { "Rain.aiff", 0.1 }, { "Rainstorm.aiff", 0.6 }, { "Ocean Rain.aiff", 0.65 } };
    std::vector<int> indexes;
    for (const Case& c : cases)
        indexes.push_back(indexOf(c.name));
    const std::vector<Soundfile> files = renderMany(indexes);
    for (size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        const std::vector<double> x = SoundMeasures::channel(files[k].samples, files[k].channels, 0, 1.0 / 32768);
        // Steady hiss reads 3 here; separate drops read far more.
        EXPECT_GT(SoundMeasures::kurtosisAbove(x, 2000), 8.0);
        EXPECT_GE(SoundMeasures::levelSpreadDb(x), 3.0) << "the level moves";
        EXPECT_LT(SoundMeasures::shareBelow(x, 250), cases[k].maxShareBelow250Hz);
    }
}

TEST(BuiltinSoundfiles, RunningWaterHasItsHighs)
{
    const Soundfile f = SoundGen::renderSoundfile(indexOf("Down by the River.aiff"));
    EXPECT_GT(SoundMeasures::shareAbove(SoundMeasures::channel(f.samples, f.channels, 0, 1.0 / 32768), 4000), 0.01);
}

TEST(BuiltinSoundfiles, HaveTheCharacterTheirNamesPromise)
{
    // Octave bands: 0 = 125 Hz, 1 = 250 Hz, 2 = 500 Hz, ... 5 = 4 kHz, 7 = 16 kHz.
    struct Case {
        const char* name;
        size_t lowestBand, highestBand; // where the loudest band lies
        double minFlutterDb, maxFlutterDb;
        double minSwingDb, maxSwingDb;
    };
    const Case cases[] {
        { "Wall of Crickets.aiff", 5, 5, 1.0, 99, 0, 2 }, // 4-5 kHz chirps, a steady wall
        { "Quiet Crickets.aiff", 5, 5, 2.0, 99, 0, 2 },
        { "Lonely Cricket.aiff", 5, 5, 4.0, 99, 0, 2 }, // one chirper: bursts and gaps
        { "Frog Chorus.aiff", 1, 3, 1.5, 99, 0, 99 }, // low pulsed croaks, each swelling in
        { "Blue Jays Cry.aiff", 4, 5, 1.0, 99, 3, 99 }, // calls at 2-4 kHz now and then
        { "Rain.aiff", 3, 7, 0, 3.0, 0.5, 4 }, // bright drops, moving with the gusts
        { "Rainstorm.aiff", 0, 7, 0, 3.0, 1, 5 },
        { "Ocean Surf.aiff", 0, 2, 0, 99, 3, 99 }, // waves come and go
        { "Thunder.aiff", 0, 1, 0, 99, 5, 99 }, // low claps over a quiet bed
        { "Thunder Long.aiff", 0, 1, 0, 99, 4, 99 },
        { "Whale Songs.aiff", 0, 2, 0, 99, 3, 99 },
    };
    std::vector<int> indexes;
    for (const Case& c : cases)
        indexes.push_back(indexOf(c.name));
    const std::vector<Soundfile> files = renderMany(indexes);
    for (size_t k = 0; k < files.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const Profile p = profile(files[k]);
        EXPECT_GE(p.loudestBand, c.lowestBand);
        EXPECT_LE(p.loudestBand, c.highestBand);
        EXPECT_GE(p.flutterDb, c.minFlutterDb);
        EXPECT_LE(p.flutterDb, c.maxFlutterDb);
        EXPECT_GE(p.swingDb, c.minSwingDb);
        EXPECT_LE(p.swingDb, c.maxSwingDb);
    }
}

} // namespace
