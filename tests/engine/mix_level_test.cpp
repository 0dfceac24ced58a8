// The calibration of the whole mix: typical built-in moods at the first-run
// volumes, with the built-in soundfiles, rendered offline from a seed.

#include "engine_rig.h"
#include "sound_measures.h"
#include "soundgen/soundgen.h"

#include "engine/audio/master_limiter.h"
#include "engine/soundfiles/soundfiles.h"

#include <QDir>

#include <algorithm>
#include <future>

namespace {

using EngineTest::Rig;

// The SoundFont every fresh installation has, so the figures hold anywhere.
const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Every built-in soundfile into folder, or (silent) a second of silence
// under each name: the mood then plays its instruments alone.
void writeSoundfiles(const QString& folder, bool silent)
{
    std::vector<std::future<SoundGen::Soundfile>> jobs;
    for (int i = 0; i < static_cast<int>(SoundGen::soundfileNames().size()); ++i)
        jobs.push_back(std::async(std::launch::async, [i, silent] {
            if (!silent)
                return SoundGen::renderSoundfile(i);
            SoundGen::Soundfile f;
            f.name = SoundGen::soundfileNames().at(static_cast<size_t>(i));
            f.frames = SoundGen::kSampleRate;
            f.samples.assign(2 * static_cast<size_t>(f.frames), 0);
            return f;
        }));
    for (auto& job : jobs) {
        const SoundGen::Soundfile f = job.get();
        std::string error;
        ASSERT_TRUE(SoundGen::writeAiff(f, QDir(folder).filePath(QString::fromStdString(f.name)).toStdString(), error))
            << error;
    }
}

std::vector<std::vector<double>> renderMood(int mood, const QString& soundfiles, double seconds)
{
    Rig rig;
    Synthesizers::setSoundFontFile(QString::fromLatin1(kFont));
    MoodSound::GlimWaverSoundfilesPath = QFileInfo(soundfiles);
    MoodSound::GetSoundfiles();
    rig.play(mood);
    rig.render(seconds);
    return { SoundMeasures::channel(rig.samples, 2, 0), SoundMeasures::channel(rig.samples, 2, 1) };
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

} // namespace

TEST(MixLevel, TypicalMoodsAreHeardWithTheirSoundfilesAndNeverClip)
{
    if (!QFileInfo::exists(QString::fromLatin1(kFont)))
        GTEST_SKIP() << "no " << kFont;
    QTemporaryDir withFiles, silentFiles;
    writeSoundfiles(withFiles.path(), false);
    writeSoundfiles(silentFiles.path(), true);

    std::vector<double> levels, layerGaps;
    for (const int mood : { 0, 5, 12, 20, 27, 30, 34, 36 }) {
        SCOPED_TRACE(mood);
        const auto mix = renderMood(mood, withFiles.path(), 60);
        const auto instruments = renderMood(mood, silentFiles.path(), 60);
        ASSERT_EQ(mix[0].size(), instruments[0].size());
        // The soundfiles' layer: what the soundfiles add to the same notes.
        auto soundfiles = mix;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < mix[c].size(); ++i)
                soundfiles[c][i] -= instruments[c][i];

        double peak = 0;
        for (const auto& c : mix)
            for (const double v : c)
                peak = std::max(peak, std::abs(v));
        EXPECT_LE(peak, MasterLimiter::kKnee) << "the limiter has nothing to do";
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
