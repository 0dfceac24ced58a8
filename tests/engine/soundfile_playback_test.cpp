#include "engine/soundfiles/soundfiles.h"

#include "engine/mood_sound.h"
#include "engine/sound_effects.h"
#include "engine/sound_switches.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "engine_rig.h"
#include "model/mood_column.h"
#include "model/soundfile_groups.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "soundfile_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace {

namespace F = SoundfileFixtures;

using Settings = std::array<int, Mood::kSoundfileSettings>;

// Settings 0..7: min pause, max pause, volume, pan, min play, max play,
// fade time, mode (1 intermittent).
constexpr Settings kContinuous { 5, 20, 100, 0, 10, 30, 0, 0 };

QString entry(const QString& name, const Settings& settings)
{
    Mood::SoundfileEntry e;
    e.settings = settings;
    e.name = name;
    return e.format();
}

QString list(const QStringList& entries)
{
    return entries.join(GlobalMethods::FileSeparator);
}

// The engine on virtual time with a soundfiles folder of tiny test files.
// Mood 0 plays with its instruments off, so only the soundfiles sound.
class SoundfilePlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tone("Tone A.wav", 330));
        ASSERT_TRUE(tone("Tone B.wav", 440));
        ASSERT_TRUE(tone("Tone C.wav", 550));
        SoundSwitches::RandomStartVolume = false;
        rig.moodEngine.play.MasterVolSet = 100;
        Mood::Set(0, SoundfilesVolume) = 100;
        Mood::Set(0, PlaySoundfiles) = 1;
        Mood::Set(0, PlayInstruments) = 0;
        Mood::Set(0, SoundfileMotionEnable) = 0;
    }
    void TearDown() override
    {
        EXPECT_TRUE(rig.reported.isEmpty()) << rig.reported.join(QStringLiteral("; ")).toStdString();
    }

    bool tone(const QString& name, double hz)
    {
        return F::write(
            dir.filePath(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 44100, F::sine(hz, 44100, 0.5f));
    }
    // Scans the folder, gives mood 0 the list and plays it.
    void play(const QStringList& entries)
    {
        rig.moodEngine.soundfiles.GlimWaverSoundfilesPath = QFileInfo(dir.path());
        rig.moodEngine.playback.GetSoundfiles();
        Mood::SoundFileList[0] = list(entries);
        rig.play(0);
    }
    int volume(int k) const
    {
        return rig.moodEngine.playback.SoundObject.at(static_cast<size_t>(k))->Volume();
    }
    std::vector<bool> available(int n) const
    {
        return { rig.moodEngine.soundfiles.Available.begin(),
            rig.moodEngine.soundfiles.Available.begin() + n };
    }

    // The folder outlives the engine that plays its files.
    QTemporaryDir dir;
    EngineTest::Rig rig;
};

TEST_F(SoundfilePlayback, EntriesMatchFolderFilesByNameAndMissingOnesAreSkipped)
{
    Settings first = kContinuous;
    first[2] = 11;
    Settings third = kContinuous;
    third[2] = 33;
    play({ entry("tone a.WAV", first), entry("Gone.wav", kContinuous), entry("Tone C.wav", third) });

    ASSERT_EQ(rig.moodEngine.soundfiles.NumSoundfiles, 2);
    EXPECT_EQ(available(4), (std::vector<bool> { true, false, true, false }));
    EXPECT_EQ(rig.moodEngine.soundfiles.SoundfileData(0, 2), 11);
    EXPECT_EQ(rig.moodEngine.soundfiles.SoundfileData(1, 2), 33);
    EXPECT_TRUE(rig.moodEngine.playback.SoundObject[0]->IsPlaying());

    // The next mood's list replaces every sound and flag of the last one.
    Mood::SoundFileList[1] = Mood::kNoSoundfileList;
    Mood::Set(1, PlaySoundfiles) = 1;
    rig.moodEngine.SetMood(1);
    EXPECT_EQ(rig.moodEngine.soundfiles.NumSoundfiles, 0);
    EXPECT_TRUE(rig.moodEngine.playback.SoundObject.empty());
    EXPECT_EQ(available(4), (std::vector<bool>(4, false)));
}

TEST_F(SoundfilePlayback, AtMostThirtyTwoSoundsOpenAndOneFileMayServeMany)
{
    QStringList entries;
    for (int e = 0; e < 40; ++e)
        entries << entry("Tone A.wav", kContinuous);
    play(entries);

    EXPECT_EQ(rig.moodEngine.soundfiles.NumSoundfiles, 32);
    EXPECT_EQ(rig.moodEngine.playback.SoundObject.size(), 32u);
    EXPECT_NE(rig.moodEngine.playback.SoundObject[0].get(), rig.moodEngine.playback.SoundObject[1].get());
}

TEST_F(SoundfilePlayback, BrokenAndVanishedFilesAreSkippedWithoutAMessage)
{
    ASSERT_TRUE(F::writeBytes(dir.filePath("Garbage.aiff"), QByteArray(4096, '\x5a')));
    // A real AIFF cut off in the middle of its sound data.
    const QString whole = dir.filePath("whole.aiff");
    ASSERT_TRUE(F::write(whole, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 1, 44100, F::texture));
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(F::writeBytes(dir.filePath("Cut.aiff"), source.read(source.size() / 3)));
    source.close();
    ASSERT_TRUE(QFile::remove(whole));

    rig.moodEngine.soundfiles.GlimWaverSoundfilesPath = QFileInfo(dir.path());
    rig.moodEngine.playback.GetSoundfiles();
    // Gone between the scan and the mood load: the table still lists it.
    ASSERT_GE(rig.moodEngine.soundfileFolder.FindSoundfolderRow("Tone B.wav"), 0);
    ASSERT_TRUE(QFile::remove(dir.filePath("Tone B.wav")));

    Mood::SoundFileList[0] = list({ entry("Garbage.aiff", kContinuous), entry("Tone B.wav", kContinuous),
        entry("Cut.aiff", kContinuous), entry("Tone A.wav", kContinuous) });
    rig.play(0);
    rig.render(2);

    const std::vector<bool> flags = available(4);
    EXPECT_FALSE(flags[0]);
    EXPECT_FALSE(flags[1]);
    EXPECT_TRUE(flags[3]);
    EXPECT_EQ(rig.moodEngine.soundfiles.NumSoundfiles, flags[2] ? 2 : 1);
    EXPECT_GT(rig.rms(1, 2), 0.05);
}

TEST_F(SoundfilePlayback, NoFileListAndEmptyFolderGiveNoSounds)
{
    play({ Mood::kNoSoundfileList });
    EXPECT_EQ(rig.moodEngine.soundfiles.NumSoundfiles, 0);

    rig.moodEngine.soundfiles.GlimWaverSoundfilesPath = QFileInfo(dir.filePath("missing folder"));
    Mood::SoundFileList[0] = list({ entry("Tone A.wav", kContinuous) });
    rig.moodEngine.playback.GetSoundfiles();
    EXPECT_EQ(rig.moodEngine.soundfiles.NumSoundfiles, 0);
}

TEST_F(SoundfilePlayback, VolumeIsOverallTimesSoundfileVolumeTimesSetting)
{
    play({ entry("Tone A.wav", kContinuous) });
    const struct {
        int overall, soundfileVolume, setting, expected;
    } cases[] = {
        { 80, 30, 70, 16 },
        { 100, 100, 50, 50 },
        { 50, 50, 100, 25 },
        { 100, 100, 150, 0 }, // muted, keeping 49
        { 100, 100, 49, 49 },
    };
    for (const auto& c : cases) {
        rig.moodEngine.play.SoundfileVol = c.soundfileVolume;
        rig.moodEngine.soundfiles.SoundfileData(0, 2) = c.setting;
        rig.moodEngine.playback.SetSoundfileVolume(0, c.overall);
        EXPECT_EQ(volume(0), c.expected) << c.overall << "/" << c.soundfileVolume << "/" << c.setting;
        EXPECT_EQ(rig.moodEngine.soundfiles.SoundfileGoalVol[0], c.expected);
    }
}

TEST_F(SoundfilePlayback, PanCodesGiveFullLeftCentreAndFullRight)
{
    QStringList entries;
    for (const int code : { 15, 65, 115 }) {
        QString e = entry("Tone A.wav", kContinuous);
        e[3] = QChar(code);
        entries << e;
    }
    Mood::Set(0, SoundfileMotionEnable) = 1;
    play(entries);

    const int pans[] = { -100, 0, 100 };
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rig.moodEngine.soundfiles.SoundfileData(k, 3), pans[k]);
        EXPECT_EQ(rig.moodEngine.playback.SoundObject[static_cast<size_t>(k)]->Pan(), pans[k]);
        EXPECT_DOUBLE_EQ(
            rig.moodEngine.sweeps.SoundfilePanPhase[static_cast<size_t>(k)], std::asin(pans[k] / 100.0));
    }
    EXPECT_TRUE(rig.moodEngine.sweeps.MoveSoundfileSounds);
}

TEST_F(SoundfilePlayback, PanSweepMovesSoundfilesTogetherFromTheirOwnPans)
{
    Mood::Set(0, SoundfileMotionEnable) = 1;
    Mood::Set(0, SoundfileMotionType) = 0;
    Mood::Set(0, SoundfileMotionPeriod) = 10;
    Settings left = kContinuous;
    left[3] = -100;
    Settings right = kContinuous;
    right[3] = 100;
    play({ entry("Tone A.wav", left), entry("Tone B.wav", right) });
    rig.moodEngine.sweeps.SoundfilePanDelta = 0;

    rig.moodEngine.DoSoundEffects();
    EXPECT_EQ(rig.moodEngine.playback.SoundObject[0]->Pan(), -100);
    EXPECT_EQ(rig.moodEngine.playback.SoundObject[1]->Pan(), 100);
    rig.moodEngine.DoSoundEffects();
    // Both move by the same phase step of 2 pi x 0.2 s / 10 s.
    EXPECT_EQ(rig.moodEngine.playback.SoundObject[0]->Pan(), -99);
    EXPECT_EQ(rig.moodEngine.playback.SoundObject[1]->Pan(), 99);

    // The sweep needs the mood's soundfiles on.
    Mood::Set(0, PlaySoundfiles) = 0;
    rig.moodEngine.playback.SetSoundfilePanDelta();
    EXPECT_FALSE(rig.moodEngine.sweeps.MoveSoundfileSounds);
}

// Fade time 10 s and goal 40: the play period runs out, the volume falls by
// 2 a tick to 0, the pause (of one tick after a full start) passes silently
// with the sound still looping, and the volume rises by 2 a tick to 40.
TEST_F(SoundfilePlayback, IntermittentSoundfileFadesOutPausesAndFadesIn)
{
    play({ entry("Tone A.wav", { 0, 0, 40, 0, 1, 1, 10, 1 }) });
    ASSERT_EQ(volume(0), 40); // a full start

    std::vector<int> volumes;
    std::vector<bool> playing;
    for (int tick = 0; tick < 44; ++tick) {
        rig.moodEngine.playback.DoSoundfileFade();
        volumes.push_back(volume(0));
        playing.push_back(rig.moodEngine.soundfiles.SoundfilePlaying[0]);
        EXPECT_TRUE(rig.moodEngine.playback.SoundObject[0]->IsPlaying()) << "a pause is silence, not a stop";
    }

    std::vector<int> expected = { 40, 40 };
    for (int v = 38; v >= 0; v -= 2)
        expected.push_back(v);
    for (int v = 2; v <= 40; v += 2)
        expected.push_back(v);
    expected.insert(expected.end(), { 40, 40 });
    EXPECT_EQ(volumes, expected);
    EXPECT_TRUE(playing[20]); // at 2, still fading out
    EXPECT_FALSE(playing[21]); // reached 0: the pause begins
    EXPECT_TRUE(playing[22]); // fading in
}

TEST_F(SoundfilePlayback, MinimumAboveMaximumStillDrawsBetweenThem)
{
    // From a mood file the editor never checked: pause 20..4 s, play 30..10 s.
    play({ entry("Tone A.wav", { 20, 4, 50, 0, 30, 10, 5, 1 }) });

    std::set<double> pauses;
    std::set<double> plays;
    for (int draw = 0; draw < 60; ++draw) {
        rig.moodEngine.playback.StartSoundfilePlaying(0);
        pauses.insert(rig.moodEngine.soundfiles.SoundfilePauseTimeLeft[0]);
        plays.insert(rig.moodEngine.soundfiles.SoundfilePlayTimeLeft[0]);
    }
    EXPECT_GE(*pauses.begin(), 4);
    EXPECT_LE(*pauses.rbegin(), 20);
    EXPECT_GT(pauses.size(), 5u);
    EXPECT_GE(*plays.begin(), 10);
    EXPECT_LE(*plays.rbegin(), 30);
    EXPECT_GT(plays.size(), 5u);
}

// Play 2 s, pause 2 s, no fade: the render is loud, silent for the one-tick
// first pause, loud again for 2.5 s, silent for the drawn pause, then loud.
TEST_F(SoundfilePlayback, RenderedIntermittentSoundfileGoesSilentThenSoundsAgain)
{
    play({ entry("Tone B.wav", { 2, 2, 100, 0, 2, 2, 0, 1 }) });
    rig.render(10);

    std::string heard;
    for (int w = 0; w < 20; ++w) {
        // The first 50 ms of a window hold the short gain ramp of a change.
        const double level = rig.rms(0.5 * w + 0.05, 0.5 * w + 0.5);
        heard += level > 0.05 ? 'X' : level < 1e-4 ? '.' : '?';
    }
    EXPECT_EQ(heard, "XXXXX.XXXXX.....XXXX");
}

// A fade-up that begins over a silent mix (the program's start) is heard
// from its first frames, on its curve: the soundfiles, continuous and
// intermittent, come in under the fade at once rather than at its first
// tick. Begun over sound still ringing (a resume right after a pause), it
// keeps them back until that tick, so nothing bursts while the fade comes
// down from full level.
TEST_F(SoundfilePlayback, AFadeUpOverSilenceIsHeardFromItsFirstFramesOnItsCurve)
{
    rig.moodEngine.play.fadeUpMoodOK = true;
    rig.moodEngine.play.fadeUpMoodVolTime = 5;
    // Quiet enough that the limiter leaves the full level alone.
    Settings continuous = kContinuous;
    continuous[2] = 3;
    play({ entry("Tone A.wav", continuous), entry("Tone B.wav", { 10, 10, 3, 0, 30, 30, 5, 1 }) });
    rig.render(6.0);
    const auto peak = [this](double from, double to) {
        float most = 0;
        const auto first = static_cast<size_t>(from * AudioEngine::kSampleRate) * 2;
        const auto last = std::min(rig.samples.size(), static_cast<size_t>(to * AudioEngine::kSampleRate) * 2);
        for (size_t i = first; i < last; ++i)
            most = std::max(most, std::abs(rig.samples[i]));
        return double(most);
    };
    const double full = peak(5.5, 6.0);
    ASSERT_GT(full, 0.1);
    ASSERT_LT(full, 0.7);
    // Before the first 0.2 s tick: sounding, never above the curve's place
    // at that tick (-46 dB), nothing of full level in the first frames.
    EXPECT_GT(peak(0.0, 0.19), 0.0) << "heard from the start";
    EXPECT_LE(peak(0.0, 0.19), 1.01 * MoodSound::FadeGain(0.2 / 5) * full);
    EXPECT_GT(peak(0.1, 0.19), peak(0.0, 0.09)) << "rising";
    EXPECT_GT(volume(1), 0) << "the intermittent soundfile came in at once";

    // Resumed while the tones still sound: held back until the first tick.
    rig.moodEngine.play.PlayIt = false;
    rig.moodEngine.PauseResumePlay();
    rig.moodEngine.play.PlayIt = true;
    rig.moodEngine.PauseResumePlay();
    EXPECT_EQ(volume(0), 0);
    EXPECT_EQ(volume(1), 0);
    const size_t resumed = rig.samples.size();
    rig.render(6.19);
    float most = 0;
    for (size_t i = resumed + 2 * AudioEngine::kGainRampFrames; i < rig.samples.size(); ++i)
        most = std::max(most, std::abs(rig.samples[i]));
    EXPECT_LT(most, 1e-4) << "no burst while the fade comes down";
}

// ---- One voice at a time ---------------------------------------------------

// Each per-soundfile table's value for soundfile k, so a test sees every
// table move with its sound.
struct VoiceRow {
    int volumeSetting;
    bool playing;
    double pauseLeft, playLeft;
    int goal;
    double fadeTime, fadeAt, panPhase;
    bool operator==(const VoiceRow&) const = default;
};

class SoundfileVoiceOperations : public SoundfilePlayback {
protected:
    // Plays three tones with volume settings 11, 22 and 33 and marks every
    // per-soundfile table with the soundfile's own number.
    void playThree()
    {
        QStringList entries;
        int volume = 11;
        for (const char* name : { "Tone A.wav", "Tone B.wav", "Tone C.wav" }) {
            Settings s = kContinuous;
            s[2] = volume;
            volume += 11;
            entries << entry(QString::fromLatin1(name), s);
        }
        play(entries);
        ASSERT_EQ(t().NumSoundfiles, 3);
        for (int k = 0; k < 3; ++k) {
            const auto u = static_cast<size_t>(k);
            t().SoundfilePauseTimeLeft.at(u) = 1 + k;
            t().SoundfilePlayTimeLeft.at(u) = 10 + k;
            t().SoundfileGoalVol.at(u) = 20 + k;
            t().SoundfileFadeTime.at(u) = 30 + k;
            t().SoundfileFadeDeltaTime.at(u) = 40 + k;
            rig.moodEngine.sweeps.SoundfilePanPhase.at(u) = 0.1 * (k + 1);
        }
        sizes = tableSizes();
    }
    MoodSound::SoundfileTables& t() { return rig.moodEngine.soundfiles; }
    VoiceRow row(int k)
    {
        const auto u = static_cast<size_t>(k);
        return { t().SoundfileData(k, 2), t().SoundfilePlaying.at(u), t().SoundfilePauseTimeLeft.at(u),
            t().SoundfilePlayTimeLeft.at(u), t().SoundfileGoalVol.at(u), t().SoundfileFadeTime.at(u),
            t().SoundfileFadeDeltaTime.at(u), rig.moodEngine.sweeps.SoundfilePanPhase.at(u) };
    }
    std::vector<size_t> tableSizes()
    {
        return { t().SoundfilePlaying.size(), t().SoundfilePauseTimeLeft.size(), t().SoundfilePlayTimeLeft.size(),
            t().SoundfileGoalVol.size(), t().SoundfileFadeTime.size(), t().SoundfileFadeDeltaTime.size(),
            rig.moodEngine.sweeps.SoundfilePanPhase.size(), t().Available.size() };
    }
    // The sounds, the count and the tables' sizes agree.
    void expectInStep(int count)
    {
        EXPECT_EQ(t().NumSoundfiles, count);
        EXPECT_EQ(rig.moodEngine.playback.SoundObject.size(), static_cast<size_t>(count));
        EXPECT_EQ(tableSizes(), sizes);
    }
    int folderRow(const QString& name) { return rig.moodEngine.soundfileFolder.FindSoundfolderRow(name); }

    std::vector<size_t> sizes;
};

TEST_F(SoundfileVoiceOperations, RemovingAVoiceMovesEveryTableOfTheOnesAboveItDown)
{
    playThree();
    const VoiceRow third = row(2);
    SoundfileSound* thirdSound = rig.moodEngine.playback.SoundObject[2].get();

    rig.moodEngine.playback.RemoveVoice(1);

    expectInStep(2);
    EXPECT_EQ(row(1), third);
    EXPECT_EQ(rig.moodEngine.playback.SoundObject[1].get(), thirdSound);
    EXPECT_EQ(row(0).volumeSetting, 11);
    // The freed last places hold first-run values.
    const auto last = sizes[1] - 1;
    EXPECT_EQ(t().SoundfilePauseTimeLeft.at(last), 0.0);
    EXPECT_EQ(t().SoundfileGoalVol.at(last), 0);
    rig.render(0.5);
}

TEST_F(SoundfileVoiceOperations, ThePlayingVoiceAndTheLastOneCanGoUntilNoneIsLeft)
{
    playThree();
    ASSERT_TRUE(rig.moodEngine.playback.SoundObject[0]->IsPlaying());
    rig.render(0.3);
    const double before = rig.rms(0.1, 0.3);
    ASSERT_GT(before, 0.01);

    const struct {
        int remove;
        int left;
        std::vector<int> settingsLeft;
    } steps[] = {
        { 0, 2, { 22, 33 } }, // the first, playing voice
        { 1, 1, { 22 } }, // the last one
        { 5, 1, { 22 } }, // no such voice: nothing changes
        { -1, 1, { 22 } },
        { 0, 0, {} }, // the only one
        { 0, 0, {} }, // none left: nothing to take
    };
    for (const auto& step : steps) {
        rig.moodEngine.playback.RemoveVoice(step.remove);
        expectInStep(step.left);
        std::vector<int> settings;
        for (int k = 0; k < t().NumSoundfiles; ++k)
            settings.push_back(t().SoundfileData(k, 2));
        EXPECT_EQ(settings, step.settingsLeft) << "after removing " << step.remove;
    }
    // The render goes on over no voice at all, silent.
    rig.render(1.0);
    EXPECT_LT(rig.rms(0.6, 1.0), 1e-6);
}

TEST_F(SoundfileVoiceOperations, AnAppendedVoiceOpensSilentWithItsEntrysSettings)
{
    playThree();
    rig.moodEngine.playback.RemoveVoice(0);
    Settings s = kContinuous;
    s[2] = 77;

    ASSERT_TRUE(rig.moodEngine.playback.AppendVoice(folderRow("Tone A.wav"), entry("Tone A.wav", s)));

    expectInStep(3);
    EXPECT_EQ(t().SoundfileData(2, 2), 77);
    EXPECT_EQ(t().SoundfileGoalVol.at(2), 0);
    EXPECT_EQ(t().SoundfileFadeTime.at(2), 0.0);
    EXPECT_EQ(volume(2), 0);
    EXPECT_FALSE(rig.moodEngine.playback.SoundObject[2]->IsPlaying());
    EXPECT_EQ(row(0).volumeSetting, 22) << "the others stay";
}

TEST_F(SoundfileVoiceOperations, AVoiceThatCannotOpenChangesNothing)
{
    playThree();
    const int rowB = folderRow("Tone B.wav");
    const VoiceRow lastBefore = row(2);
    ASSERT_TRUE(QFile::remove(dir.filePath("Tone C.wav")));
    const int rowC = folderRow("Tone C.wav");
    const QString e = entry("x", kContinuous);

    EXPECT_FALSE(rig.moodEngine.playback.AppendVoice(-1, e));
    EXPECT_FALSE(rig.moodEngine.playback.AppendVoice(int(t().Soundfile.size()), e));
    EXPECT_FALSE(rig.moodEngine.playback.AppendVoice(rowC, e)) << "the file went after the scan";
    // Out of step with its sounds: nothing is appended to either.
    t().NumSoundfiles = 2;
    EXPECT_FALSE(rig.moodEngine.playback.AppendVoice(rowB, e));
    t().NumSoundfiles = 3;
    expectInStep(3);
    EXPECT_EQ(row(2), lastBefore);

    // 32 voices are the most.
    for (int k = 3; k < 32; ++k)
        ASSERT_TRUE(rig.moodEngine.playback.AppendVoice(rowB, e)) << k;
    EXPECT_FALSE(rig.moodEngine.playback.AppendVoice(rowB, e));
    expectInStep(32);
}

TEST_F(SoundfileVoiceOperations, EntriesAreAvailableWhenTheirVoiceIsOpen)
{
    playThree();
    rig.moodEngine.playback.SetEntryVoices({ 0, -1, 2, 3, 1 });
    EXPECT_EQ(available(6), (std::vector<bool> { true, false, true, false, true, false }));
    rig.moodEngine.playback.SetEntryVoices({});
    EXPECT_EQ(available(6), std::vector<bool>(6, false));
}

} // namespace
