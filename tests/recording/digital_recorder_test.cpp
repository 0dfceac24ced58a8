#include "recording_rig.h"

#include "../file_faults.h"
#include "services/file_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using namespace RecordingTest;

TEST(CaptureTapTest, TheTapHoldsExactlyWhatTheRenderGaveOut)
{
    EngineTest::Rig rig;
    rig.play(0);
    rig.render(5.0); // the first notes come after a rest
    CaptureTap& tap = rig.engine().captureTap();
    tap.arm();
    const size_t before = rig.samples.size();
    rig.render(5.5);
    tap.disarm();
    rig.render(5.7); // after the disarm nothing more arrives

    const size_t frames = (rig.samples.size() - before) / 2;
    ASSERT_GT(frames, 20000u);
    std::vector<float> captured(CaptureTap::kCapacityFrames * 2);
    ASSERT_EQ(tap.pop(captured.data(), CaptureTap::kCapacityFrames), size_t(0.5 * 44100));
    captured.resize(size_t(0.5 * 44100) * 2);
    const std::vector<float> rendered(rig.samples.begin() + long(before), rig.samples.begin() + long(before) + long(captured.size()));
    EXPECT_EQ(captured, rendered);
    double level = 0;
    for (float s : captured)
        level = std::max(level, double(std::abs(s)));
    EXPECT_GT(level, 0.001) << "the mood is playing";
    EXPECT_EQ(tap.dropped(), 0);
}

TEST(CaptureTapTest, AFullRingDropsAndCountsNeverWaits)
{
    CaptureTap tap;
    tap.arm();
    std::vector<float> block(2 * 1000, 0.5f);
    const int blocks = int(CaptureTap::kCapacityFrames / 1000) + 3;
    for (int i = 0; i < blocks; ++i)
        tap.push(block.data(), 1000);
    EXPECT_EQ(tap.available(), CaptureTap::kCapacityFrames);
    EXPECT_EQ(tap.dropped(), blocks * 1000LL - static_cast<long long>(CaptureTap::kCapacityFrames));
    tap.setTaking(false);
    tap.push(block.data(), 1000);
    EXPECT_EQ(tap.dropped(), blocks * 1000LL - static_cast<long long>(CaptureTap::kCapacityFrames)) << "paused: not counted";
    tap.disarm();
    tap.arm(); // a new recording starts empty
    EXPECT_EQ(tap.available(), 0u);
    EXPECT_EQ(tap.dropped(), 0);
}

struct FormatCase {
    int filetype;
    int compressor;
    int bits;
    int rateRow;
    const char* name;
    int format; // as the reader reports it
};

class EveryFormat : public ::testing::TestWithParam<FormatCase> { };

TEST_P(EveryFormat, RecordsAPlayingMoodThatAnIndependentReaderOpens)
{
    const FormatCase c = GetParam();
    Rig rig;
    chooseFormat(c.filetype, c.compressor, c.bits, c.rateRow);
    rig.renderTo(0.5);
    ASSERT_TRUE(rig.recorder.Record(rig.path(QStringLiteral("Night.aiff"))));
    rig.renderTo(2.5);
    const std::optional<DigitalRecorder::Outcome> outcome = rig.recorder.Stop();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->recorded) << outcome->error.toStdString();
    EXPECT_EQ(outcome->framesDropped, 0);
    EXPECT_EQ(outcome->path, rig.path(QString::fromLatin1(c.name)));

    const ReadBack file(outcome->path);
    ASSERT_TRUE(file.opened);
    const int rate = MovieRecord::sampleRateOf(c.rateRow);
    EXPECT_EQ(file.info.samplerate, rate);
    EXPECT_EQ(file.info.channels, 2);
    EXPECT_EQ(file.info.format, c.format);
    // Two seconds, and at most a codec block more.
    EXPECT_NEAR(double(file.frames), 2.0 * rate, std::max(0.02 * rate, 1100.0));
    EXPECT_GT(file.rms, 0.001) << "not silent";
    EXPECT_TRUE(rig.leftovers({ QString::fromLatin1(c.name) }).isEmpty()) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Recording, EveryFormat,
    ::testing::Values(FormatCase { 6, 0, 1, 5, "Night.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
        FormatCase { 6, 0, 0, 3, "Night.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8 },
        FormatCase { 0, 0, 1, 0, "Night.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 },
        FormatCase { 6, 1, 1, 2, "Night.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM },
        FormatCase { 6, 8, 1, 4, "Night.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT },
        FormatCase { 1, 0, 1, 5, "Night.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 },
        FormatCase { 1, 2, 1, 1, "Night.aiff", SF_FORMAT_AIFF | SF_FORMAT_ALAW },
        FormatCase { 1, 9, 1, 5, "Night.aiff", SF_FORMAT_AIFF | SF_FORMAT_DOUBLE },
        FormatCase { 4, 3, 1, 0, "Night.snd", SF_FORMAT_AU | SF_FORMAT_ULAW },
        FormatCase { 4, 11, 1, 5, "Night.snd", SF_FORMAT_AU | SF_FORMAT_PCM_32 },
        FormatCase { 7, 0, 1, 5, "Night.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16 },
        FormatCase { 7, 10, 1, 3, "Night.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24 },
        FormatCase { 8, 0, 1, 5, "Night.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS },
        FormatCase { 9, 0, 1, 5, "Night.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III },
        FormatCase { 9, 0, 1, 1, "Night.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III }));

TEST(DigitalRecorderTest, AnExistingTargetIsReplacedOnlyByTheCompleteNewFile)
{
    Rig rig;
    const QString target = rig.path(QStringLiteral("Night.wav"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old recording");
    }
    ASSERT_TRUE(rig.recorder.Record(target));
    rig.renderTo(1.0);
    QFile during(target);
    ASSERT_TRUE(during.open(QIODevice::ReadOnly));
    EXPECT_EQ(during.readAll(), "the old recording") << "untouched while recording";
    ASSERT_TRUE(rig.recorder.Stop()->recorded);
    const ReadBack file(target);
    EXPECT_TRUE(file.opened);
    EXPECT_GT(file.frames, 40000);
}

TEST(DigitalRecorderTest, TheTapsRingLivesOnlyWhileARecordingRuns)
{
    Rig rig;
    const CaptureTap& tap = rig.engine.engine().captureTap();
    EXPECT_FALSE(tap.prepared()) << "ready to record, nothing held";
    for (const char* name : { "First.wav", "Second.wav" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(rig.recorder.Record(rig.path(QString::fromLatin1(name))));
        EXPECT_TRUE(tap.prepared());
        rig.renderTo(rig.engine.timers.now() - Rig::kWarmUp + 1.0);
        const std::optional<DigitalRecorder::Outcome> outcome = rig.recorder.Stop();
        ASSERT_TRUE(outcome && outcome->recorded);
        EXPECT_EQ(outcome->framesDropped, 0);
        EXPECT_FALSE(tap.prepared()) << "its megabyte is given back at the stop";
        EXPECT_GT(ReadBack(outcome->path).frames, 40000);
    }
}

TEST(DigitalRecorderTest, AStartThatCannotBeMadeChangesNothing)
{
    Rig rig;
    // A target that is a folder.
    ASSERT_TRUE(QDir(rig.dir.path()).mkdir(QStringLiteral("Night.wav")));
    EXPECT_FALSE(rig.recorder.Record(rig.path(QStringLiteral("Night.wav"))));
    EXPECT_TRUE(QFileInfo(rig.path(QStringLiteral("Night.wav"))).isDir());
    // A folder that takes no file (here a file stands where the folder
    // should be, which holds whatever rights the test runs with).
    const QString notAFolder = rig.path(QStringLiteral("Rain.wav"));
    QFile old(notAFolder);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_FALSE(rig.recorder.Record(notAFolder + QStringLiteral("/Rain.wav")));
    EXPECT_EQ(QFileInfo(notAFolder).size(), 3);
    EXPECT_FALSE(rig.recorder.isActive());
    EXPECT_FALSE(rig.recorder.pollTimerActive());
    EXPECT_FALSE(rig.recorder.Stop()) << "no recording to stop";
    EXPECT_TRUE(rig.leftovers({ QStringLiteral("Rain.wav") }).isEmpty());
}

TEST(DigitalRecorderTest, PausedTimeIsNotRecorded)
{
    Rig rig;
    ASSERT_TRUE(rig.recorder.Record(rig.path(QStringLiteral("Night.wav"))));
    rig.renderTo(1.0);
    rig.recorder.Pause(true);
    rig.renderTo(3.0);
    rig.recorder.Pause(false);
    rig.renderTo(4.0);
    const auto outcome = rig.recorder.Stop();
    ASSERT_TRUE(outcome && outcome->recorded);
    EXPECT_NEAR(double(ReadBack(outcome->path).frames), 2.0 * 44100, 1024);
}

TEST(DigitalRecorderTest, AFullDiskStopsTheRecordingAndKeepsThePartApart)
{
    Rig rig;
    const QString target = rig.path(QStringLiteral("Night.wav"));
    std::vector<DigitalRecorder::StopReason> reasons;
    rig.recorder.onStopNeeded = [&](DigitalRecorder::StopReason reason) { reasons.push_back(reason); };
    ASSERT_TRUE(rig.recorder.Record(target));
    {
        const FileSizeLimit limit(200000); // about a second of 16-bit stereo
        rig.renderTo(3.0);
        rig.recorder.Idle();
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_EQ(reasons[0], DigitalRecorder::StopReason::WriteFailed);
        const auto outcome = rig.recorder.Stop();
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->recorded);
        EXPECT_TRUE(outcome->writeFailed);
        EXPECT_FALSE(outcome->error.isEmpty());
        EXPECT_EQ(outcome->path, rig.path(QStringLiteral("Night (incomplete).wav")));
        EXPECT_TRUE(ReadBack(outcome->path).opened) << "the part written is a whole file";
    }
    EXPECT_FALSE(QFileInfo::exists(target)) << "nothing under the target's name";
    EXPECT_TRUE(rig.leftovers({ QStringLiteral("Night (incomplete).wav") }).isEmpty());
}

TEST(DigitalRecorderTest, LessThanAHundredMillionBytesFreeStopsAtTheNextPoll)
{
    Rig rig;
    std::uint64_t free = 100000000;
    GlobalMethods::setFreeSpaceQuery([&](const QString&) { return std::optional<std::uint64_t>(free); });
    std::vector<DigitalRecorder::StopReason> reasons;
    rig.recorder.onStopNeeded = [&](DigitalRecorder::StopReason reason) {
        reasons.push_back(reason);
        rig.recorder.Stop();
    };
    EXPECT_FALSE(rig.recorder.pollTimerActive());
    ASSERT_TRUE(rig.recorder.Record(rig.path(QStringLiteral("Night.wav"))));
    EXPECT_TRUE(rig.recorder.pollTimerActive());
    rig.recorder.Idle();
    EXPECT_TRUE(reasons.empty());
    free = 99999999;
    rig.recorder.Idle();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], DigitalRecorder::StopReason::LowDisk);
    EXPECT_FALSE(rig.recorder.isActive());
    EXPECT_FALSE(rig.recorder.pollTimerActive());
    EXPECT_TRUE(QFileInfo::exists(rig.path(QStringLiteral("Night.wav"))));
    GlobalMethods::setFreeSpaceQuery({});
}

TEST(DigitalRecorderTest, ASecondStartOrStopDuringARecordingIsIgnored)
{
    Rig rig;
    ASSERT_TRUE(rig.recorder.Record(rig.path(QStringLiteral("A.wav"))));
    EXPECT_FALSE(rig.recorder.Record(rig.path(QStringLiteral("B.wav"))));
    rig.recorder.Initialize(); // the window set up again: the recording goes on
    EXPECT_TRUE(rig.recorder.isActive());
    rig.renderTo(1.0);
    EXPECT_TRUE(rig.recorder.Stop());
    EXPECT_FALSE(rig.recorder.Stop());
    EXPECT_TRUE(QFileInfo::exists(rig.path(QStringLiteral("A.wav"))));
    EXPECT_FALSE(QFileInfo::exists(rig.path(QStringLiteral("B.wav"))));
}

} // namespace
