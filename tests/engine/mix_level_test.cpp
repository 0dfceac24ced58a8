// The calibration of the whole mix: typical built-in moods at the first-run
// volumes, with the built-in soundfiles, rendered offline from a seed.

#include "built_soundfiles.h"
#include "engine_rig.h"
#include "sound_measures.h"
#include "soundgen/soundgen.h"

#include "engine/audio/master_limiter.h"
#include "engine/sound_switches.h"
#include "engine/soundfiles/soundfiles.h"
#include "model/builtin_moods.h"
#include "model/mood_column.h"

#include <QDir>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string>

namespace {

using EngineTest::Rig;

// Each test runs with both General MIDI fonts Debian packages: the small one
// every installation of the tests has, and the one the program prefers and
// users hear. Their programs differ in level, effects and registers; the
// calibration must even out both.
const char* const kFonts[] = { "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2" };

constexpr double kSeed = 7;

// A second of silence under each built-in soundfile's name: the mood then
// plays its instruments alone. The real ones are the build's
// (BuiltSoundfiles::folder()).
void writeSilentSoundfiles(const QString& folder)
{
    for (const std::string& name : SoundGen::soundfileNames()) {
        SoundGen::Soundfile f;
        f.name = name;
        f.frames = SoundGen::kSampleRate;
        f.samples.assign(2 * static_cast<size_t>(f.frames), 0);
        std::string error;
        ASSERT_TRUE(SoundGen::writeAiff(f, QDir(folder).filePath(QString::fromStdString(f.name)).toStdString(), error))
            << error;
    }
}

std::vector<std::vector<double>> renderMood(const char* font, int mood, const QString& soundfiles, double seconds,
    const std::function<void(MoodEngine&)>& setUp = {})
{
    Rig rig;
    Synthesizers::setSoundFontFile(QString::fromLatin1(font));
    rig.moodEngine.soundfiles.GlimWaverSoundfilesPath = QFileInfo(soundfiles);
    rig.moodEngine.playback.GetSoundfiles();
    if (setUp)
        setUp(rig.moodEngine);
    // Seeded as play starts, as render-mood seeds it, so these renders are the
    // tool's: the scan above has drawn numbers of its own.
    Random::shared().Seed(kSeed);
    rig.play(mood);
    rig.render(seconds);
    return { SoundMeasures::channel(rig.samples, 2, 0), SoundMeasures::channel(rig.samples, 2, 1) };
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

class MixLevel : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(QString::fromLatin1(font())))
            GTEST_SKIP() << "no " << font();
    }
    static const char* font() { return GetParam(); }
};

// "/usr/share/sounds/sf2/FluidR3_GM.sf2" runs as Fonts/MixLevel.*/FluidR3GM.
std::string fontName(const testing::TestParamInfo<const char*>& param)
{
    std::string name;
    for (const char* ch = std::strrchr(param.param, '/') + 1; *ch && *ch != '.'; ++ch)
        if (std::isalnum(static_cast<unsigned char>(*ch)))
            name += *ch;
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Fonts, MixLevel, testing::ValuesIn(kFonts), fontName);

TEST_P(MixLevel, TypicalMoodsAreHeardWithTheirSoundfilesAndNeverClip)
{
    const QString withFiles = BuiltSoundfiles::folder();
    QTemporaryDir silentFiles;
    writeSilentSoundfiles(silentFiles.path());

    std::vector<double> levels, layerGaps;
    for (const int mood : { 0, 5, 12, 20, 27, 30, 34, 36 }) {
        SCOPED_TRACE(mood);
        const auto mix = renderMood(font(), mood, withFiles, 60);
        const auto instruments = renderMood(font(), mood, silentFiles.path(), 60);
        ASSERT_EQ(mix[0].size(), instruments[0].size());
        // The soundfiles' layer: what the soundfiles add to the same notes.
        auto soundfiles = mix;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < mix[c].size(); ++i)
                soundfiles[c][i] -= instruments[c][i];

        size_t limited = 0;
        for (size_t i = 0; i < mix[0].size(); ++i)
            limited += std::max(std::abs(mix[0][i]), std::abs(mix[1][i])) > MasterLimiter::kKnee;
        EXPECT_LT(limited, mix[0].size() / 1000) << "the limiter catches rare peaks only";
        const double level = SoundMeasures::rmsDb(mix);
        EXPECT_GT(level, -38.0);
        EXPECT_LT(level, -14.0);
        levels.push_back(level);
        const double gap = SoundMeasures::loudnessLufs(instruments) - SoundMeasures::loudnessLufs(soundfiles);
        EXPECT_LT(gap, 18.0) << "the soundfiles are heard";
        layerGaps.push_back(gap);
    }
    EXPECT_GE(median(levels), -32.0);
    EXPECT_LE(median(levels), -14.0);
    // The moods set their soundfiles somewhat under their instruments; the
    // two layers are calibrated so that this is all that separates them.
    EXPECT_LT(median(layerGaps), 10.0);
}

// Every built-in mood as it starts playing at the first-run volumes, from
// the rig's seed: the calibration of the instruments per program and the
// mood's own gain put them all near one listening level, whichever font
// plays them, and each mood's soundfiles are heard beside its instruments.
// Each layer plays alone (the other muted, as its mute button does), so
// neither changes what the other plays, and the mood is their sum.
TEST_P(MixLevel, EveryMoodPlaysNearOneLevelWithItsSoundfilesHeard)
{
    const QString files = BuiltSoundfiles::folder();
    // Forty seconds of each: the intermittent soundfiles start somewhere in
    // a fade of up to half a minute, and a mood's few notes in fewer seconds
    // say more about the moment than about the mood. (A minute, as
    // render-mood renders them, gives the same picture at half as much again
    // of the test's time.)
    constexpr double kSeconds = 40;
    // How far a mood may stray from the others: the calibration evens the
    // programs and the mood's gain how many notes it keeps sounding, what
    // its programs give per note, its velocity spread and its swell, but not
    // how its stored volumes stand, which keep their meaning.
    constexpr double kSpread = 3.0, kQuietest = -23, kLoudest = -16;
    std::vector<double> levels;
    for (int mood = 0; mood < Mood::NumBuiltinMoods; ++mood) {
        SCOPED_TRACE(mood);
        const auto alone = [mood](int muted) {
            return [mood, muted](MoodEngine&) { Mood::Set(mood, muted) += VolumeControl::kMuted; };
        };
        const auto instruments = renderMood(font(), mood, files, kSeconds, alone(SoundfilesVolume));
        const auto soundfiles = renderMood(font(), mood, files, kSeconds, alone(InstrumentsVolume));
        auto mix = instruments;
        for (size_t c = 0; c < mix.size(); ++c)
            for (size_t n = 0; n < mix[c].size(); ++n)
                mix[c][n] += soundfiles[c][n];
        const double i = SoundMeasures::loudnessLufs(instruments), s = SoundMeasures::loudnessLufs(soundfiles);
        const double level = SoundMeasures::loudnessLufs(mix);
        levels.push_back(level);
        EXPECT_LT(std::abs(i - s), 10.0) << "the soundfiles' layer against the instruments, LU";
    }
    const double middle = median(levels);
    EXPECT_GE(middle, kQuietest) << "LUFS";
    EXPECT_LE(middle, kLoudest) << "LUFS";
    for (int mood = 0; mood < Mood::NumBuiltinMoods; ++mood)
        EXPECT_NEAR(levels[static_cast<size_t>(mood)], middle, kSpread) << "mood " << mood << ", LUFS";
}

// A mood's fade-up against the same mood without one: both play the same
// notes, so the difference of their levels is the fade's gain alone. It
// rises from silence to full level in even steps of decibels, never
// stepping or holding.
TEST_P(MixLevel, AFadeUpRisesFromSilenceToFullLevelWithoutSteps)
{
    const QString files = BuiltSoundfiles::folder();
    constexpr int kMood = 12;
    constexpr double kSeconds = 7, kWindow = 0.05;
    const auto plain = renderMood(font(), kMood, files, kSeconds);
    const auto faded = renderMood(font(), kMood, files, kSeconds, [](MoodEngine& engine) {
        engine.play.fadeUpMoodOK = true;
        engine.play.fadeUpMoodVolTime = 5;
    });
    ASSERT_EQ(plain[0].size(), faded[0].size());
    const auto levels = [&](const std::vector<std::vector<double>>& x) {
        std::vector<double> sum = SoundMeasures::windowLevels(x[0], kWindow);
        const std::vector<double> right = SoundMeasures::windowLevels(x[1], kWindow);
        for (size_t w = 0; w < sum.size(); ++w)
            sum[w] = 10 * std::log10(std::pow(10.0, sum[w] / 10) + std::pow(10.0, right[w] / 10));
        return sum;
    };
    const std::vector<double> heard = levels(faded), full = levels(plain);
    std::vector<double> gain(heard.size());
    for (size_t w = 0; w < gain.size(); ++w)
        gain[w] = full[w] > -70 ? heard[w] - full[w] : std::nan("");
    int compared = 0;
    for (size_t w = 1; w < gain.size(); ++w) {
        if (std::isnan(gain[w]) || std::isnan(gain[w - 1]) || std::max(gain[w], gain[w - 1]) < -50)
            continue;
        ++compared;
        EXPECT_LE(std::abs(gain[w] - gain[w - 1]), 1.0) << "at " << w * kWindow << " s";
    }
    EXPECT_GT(compared, 80) << "the fade was measured through most of its length";
    // The first second of the fade is some 40 dB down, the last at full level.
    for (size_t w = 0; w < static_cast<size_t>(1.0 / kWindow); ++w) {
        if (!std::isnan(gain[w])) {
            EXPECT_LT(gain[w], -25.0) << "at " << w * kWindow << " s";
        }
    }
    for (size_t w = static_cast<size_t>(5.5 / kWindow); w < gain.size(); ++w) {
        if (!std::isnan(gain[w])) {
            EXPECT_NEAR(gain[w], 0.0, 0.05) << "full level after the fade, at " << w * kWindow << " s";
        }
    }
}
