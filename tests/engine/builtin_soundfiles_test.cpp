#include "soundgen/dsp.h"
#include "soundgen/soundgen.h"
#include "soundgen/voices.h"

#include "built_soundfiles.h"
#include "model/soundfile_groups.h"
#include "sound_measures.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using SoundGen::Soundfile;

// The files at the given indexes as the build wrote them. Each is the
// generator's render (IsARepeatableSeamlessLoopWithHeadroom checks that).
std::vector<Soundfile> builtFiles(const std::vector<int>& indexes)
{
    std::vector<Soundfile> files;
    for (const int i : indexes)
        files.push_back(BuiltSoundfiles::read(i));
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

// The files a table of cases names (each case's `name`), in its order.
template <typename Cases> std::vector<Soundfile> builtCases(const Cases& cases)
{
    std::vector<int> indexes;
    for (const auto& c : cases)
        indexes.push_back(indexOf(c.name));
    return builtFiles(indexes);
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
    // The other checks measure the file the build wrote: it is this render.
    const Soundfile built = BuiltSoundfiles::read(GetParam());
    EXPECT_EQ(built.channels, f.channels);
    EXPECT_TRUE(built.samples == f.samples) << "the built file is not the render";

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
    const std::vector<Soundfile> files = builtFiles(all);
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
    const std::vector<Soundfile> files = builtFiles(all);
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
    const std::vector<Soundfile> files = builtCases(cases);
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
    const Soundfile f = BuiltSoundfiles::read(indexOf("Down by the River.aiff"));
    const std::vector<double> x = SoundMeasures::channel(f.samples, f.channels, 0, 1.0 / 32768);
    EXPECT_GT(SoundMeasures::shareAbove(x, 4000), 0.01);
    // A shallow river rushes and babbles; it does not only rumble.
    EXPECT_GT(SoundMeasures::shareAbove(x, 2000), 0.12);
    EXPECT_GE(profile(f).loudestBand, 3u) << "the loudest octave at 1 kHz or above";
}

TEST(BuiltinSoundfiles, RainIsBroadbandWithASoftHighEnd)
{
    const Soundfile f = BuiltSoundfiles::read(indexOf("Rain.aiff"));
    const std::vector<double> x = SoundMeasures::channel(f.samples, f.channels, 0, 1.0 / 32768);
    // Drops of every size fill the middle; small bright clicks alone put
    // most of the energy above 4 kHz.
    const double above4k = SoundMeasures::shareAbove(x, 4000);
    EXPECT_GT(above4k, 0.08);
    EXPECT_LT(above4k, 0.35);
    EXPECT_GT(SoundMeasures::shareAbove(x, 1000) - above4k, 0.4) << "the share from 1 to 4 kHz";
    const size_t loudest = profile(f).loudestBand;
    EXPECT_GE(loudest, 3u);
    EXPECT_LE(loudest, 5u) << "the loudest octave from 1 to 4 kHz";
}

double medianOf(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// A clap starts with a crack: a burst of highs far above what the band
// holds the rest of the time, ahead of the rumble. The roll after it lasts:
// the low band stays within 12 dB of its loudest for many seconds.
TEST(BuiltinSoundfiles, ThunderHasACrackAndALongRoll)
{
    struct Case {
        const char* name;
        double minRollSeconds; // 0: the rain's own low end hides the roll's length
    };
    const Case cases[] { { "Thunder.aiff", 7 }, { "Thunder Long.aiff", 10 }, { "Rainstorm.aiff", 0 } };
    const std::vector<Soundfile> files = builtCases(cases);
    for (size_t k = 0; k < files.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        using SoundMeasures::Filter;
        const std::vector<double> x = mono(files[k]);
        const std::vector<double> highs = SoundMeasures::windowLevels(
            SoundMeasures::filtered(x, { Filter::highpass(2000), Filter::highpass(2000) }), 0.05);
        const std::vector<double> lows = SoundMeasures::windowLevels(
            SoundMeasures::filtered(x, { Filter::lowpass(300), Filter::lowpass(300) }), 0.5);
        const auto crack = std::max_element(highs.begin(), highs.end());
        EXPECT_GT(*crack - medianOf(highs), 10.0) << "the crack stands out of the highs, dB";
        // The rumble follows the crack within two seconds.
        const size_t at = static_cast<size_t>(crack - highs.begin()) / 10;
        double before = 0, after = -200;
        for (size_t w = 0; w < lows.size(); ++w) {
            if (w + 1 == at || (at == 0 && w + 1 == lows.size()))
                before = lows[w];
            if (w >= at && w <= at + 4)
                after = std::max(after, lows[w]);
        }
        EXPECT_GT(after - before, 6.0) << "the rumble rises after the crack, dB";
        if (cases[k].minRollSeconds <= 0)
            continue;
        const double loudest = *std::max_element(lows.begin(), lows.end());
        size_t longest = 0, run = 0;
        for (size_t w = 0; w < 2 * lows.size(); ++w) {
            run = lows[w % lows.size()] > loudest - 12 ? run + 1 : 0;
            longest = std::max(longest, std::min(run, lows.size()));
        }
        EXPECT_GE(0.5 * static_cast<double>(longest), cases[k].minRollSeconds) << "seconds of roll";
    }
}

// The crests of the waves, from the level of the body of the surf: the
// loudest 0.25 s window within 1.5 s either way, in the upper half of the
// range. The gaps between them round the loop.
std::vector<double> waveGaps(const Soundfile& f)
{
    using SoundMeasures::Filter;
    const std::vector<double> raw
        = SoundMeasures::windowLevels(SoundMeasures::filtered(mono(f), { Filter::lowpass(2000) }), 0.25);
    const int n = static_cast<int>(raw.size());
    const auto at = [&](const std::vector<double>& v, int i) { return v[static_cast<size_t>((i % n + n) % n)]; };
    std::vector<double> level(raw.size());
    for (int i = 0; i < n; ++i)
        level[static_cast<size_t>(i)] = (at(raw, i - 2) + at(raw, i - 1) + at(raw, i) + at(raw, i + 1) + at(raw, i + 2)) / 5;
    const auto [low, high] = std::minmax_element(level.begin(), level.end());
    const double floor = *low + 0.5 * (*high - *low);
    std::vector<int> crests;
    for (int i = 0; i < n; ++i) {
        bool crest = at(level, i) > floor;
        for (int d = -6; d <= 6 && crest; ++d)
            crest = d == 0 || at(level, i + d) <= at(level, i);
        if (crest)
            crests.push_back(i);
    }
    std::vector<double> gaps;
    for (size_t c = 0; c < crests.size(); ++c) {
        const int next = c + 1 < crests.size() ? crests[c + 1] : crests.front() + n;
        gaps.push_back(0.25 * (next - crests[c]));
    }
    return gaps;
}

TEST(BuiltinSoundfiles, WavesComeAtUnevenGaps)
{
    struct Case {
        const char* name;
    };
    const Case cases[] { { "Ocean Surf.aiff" }, { "Ocean Rain.aiff" }, { "Tropical Beach.aiff" } };
    const std::vector<Soundfile> files = builtCases(cases);
    for (const Soundfile& f : files) {
        SCOPED_TRACE(f.name);
        const std::vector<double> gaps = waveGaps(f);
        ASSERT_GE(gaps.size(), 3u) << "waves heard one by one";
        double mean = 0, var = 0;
        for (const double g : gaps)
            mean += g / static_cast<double>(gaps.size());
        for (const double g : gaps)
            var += (g - mean) * (g - mean) / static_cast<double>(gaps.size());
        EXPECT_GT(std::sqrt(var) / mean, 0.2) << "the spread of the gaps against their mean";
        EXPECT_GT(*std::min_element(gaps.begin(), gaps.end()), 2.0) << "no two crests run together, s";
    }
}

// One call alone, as its envelope: the level of 5 ms windows, bridged over
// the gaps between the pulses of a pulsed call by the loudest window within
// bridgeMs.
struct CallShape {
    double attackMs = 0; // from 10 % to 90 % of the peak amplitude
    double lateDb = 0; // the mean level from 60 to 80 % of the call's length, against the peak
};

CallShape callShape(const SoundGen::Bus& bus, double bridgeMs)
{
    const int window = SoundGen::frames(0.005);
    std::vector<double> rms;
    for (int s = 0; s + window <= bus.frames(); s += window) {
        double e = 0;
        for (int i = s; i < s + window; ++i)
            e += std::pow(bus.left(i) + bus.right(i), 2);
        rms.push_back(std::sqrt(e / window));
    }
    const int reach = static_cast<int>(bridgeMs / 10);
    std::vector<double> env(rms.size());
    for (size_t i = 0; i < rms.size(); ++i)
        for (int d = -reach; d <= reach; ++d) {
            const auto j = static_cast<long>(i) + d;
            if (j >= 0 && j < static_cast<long>(rms.size()))
                env[i] = std::max(env[i], rms[static_cast<size_t>(j)]);
        }
    const double peak = *std::max_element(env.begin(), env.end());
    size_t start = 0;
    while (env[start] < 0.1 * peak)
        ++start;
    size_t full = start;
    while (env[full] < 0.9 * peak)
        ++full;
    size_t end = env.size() - 1;
    while (env[end] < 0.1 * peak)
        --end;
    CallShape shape;
    shape.attackMs = 5.0 * static_cast<double>(full - start);
    const size_t from = start + (end - start) * 6 / 10, to = start + (end - start) * 8 / 10;
    double sum = 0;
    for (size_t i = from; i <= to; ++i)
        sum += 20 * std::log10(env[i] / peak);
    shape.lateDb = sum / static_cast<double>(to - from + 1);
    return shape;
}

// A call swells in over tens of milliseconds and dies away through its
// length: it neither clicks on nor holds its level to the end and stops.
TEST(BuiltinSoundfiles, CallsSwellInAndDieAway)
{
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        {
            // The first call of a blue jay's run, alone.
            SoundGen::Bus calls(SoundGen::frames(3)), first(SoundGen::frames(0.45));
            SoundGen::Rng rng(seed);
            SoundGen::jayCalls(calls, rng, SoundGen::frames(0.1), 0, 0.5);
            for (int i = 0; i < first.frames(); ++i)
                first.add(i, calls.left(i), calls.right(i));
            const CallShape jay = callShape(first, 10);
            EXPECT_GE(jay.attackMs, 5.0) << "blue jay";
            EXPECT_LE(jay.attackMs, 60.0) << "blue jay";
            EXPECT_LT(jay.lateDb, -5.0) << "blue jay";
        }
        for (const bool deep : { true, false }) {
            SoundGen::Rng rng(seed);
            const SoundGen::Frog frog = SoundGen::makeFrog(rng, deep);
            // One syllable: the first of a two-part call ends before the second.
            SoundGen::Frog one = frog;
            one.syllables = 1;
            SoundGen::Bus croak(SoundGen::frames(1));
            SoundGen::croak(croak, rng, one, SoundGen::frames(0.1), 0, 0.5);
            const CallShape shape = callShape(croak, 1000.0 / frog.pulseHz + 5);
            EXPECT_GE(shape.attackMs, 5.0) << (deep ? "deep frog" : "tree frog");
            EXPECT_LE(shape.attackMs, 80.0) << (deep ? "deep frog" : "tree frog");
            // A tree frog's syllable is too short to hold: all rise and fall.
            if (deep) {
                EXPECT_LT(shape.lateDb, -5.0) << "deep frog";
            }
        }
    }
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
    const std::vector<Soundfile> files = builtCases(cases);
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
