/*
 * Follows sound from the engine's render through the capture tap into the recorder's file, and
 * reads that file back to check its format, length and loudness. While a recording runs its sound
 * is in a temporary file beside the target, and a note in the support folder names both; Stop()
 * gives the file its final name and removes the note. After a kill the note is still there, and
 * UnfinishedRecordings::recover() works from it. The support folder's path is shared by the whole
 * process, so tests that need one set it after building a Rig, which resets it, and clear it at
 * the end.
 */
#include "recording_rig.h"

#include "../file_faults.h"
#include "../scoped_umask.h"
#include "../watched_fifo.h"
#include "recording/unfinished_recordings.h"
#include "scripted_asker.h"
#include "services/file_helpers.h"
#include "services/safe_files.h"
#include "state/program_folders.h"

#include <QDir>
#include <QFileInfo>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using namespace RecordingTest;

// Arms the tap for half a second in the middle of a render and compares what it took, sample for
// sample, with what the rig collected from that same stretch.
TEST(CaptureTapTest, TheTapHoldsExactlyWhatTheRenderGaveOut)
{
    EngineTest::Rig rig;
    rig.play(0);
    rig.render(5.0); // the first notes come after a rest
    CaptureTap& tap = rig.engine().captureTap();
    tap.arm();
    // The samples are interleaved stereo, so this counts floats, two to a frame.
    const size_t before = rig.samples.size();
    rig.render(5.5);
    tap.disarm();
    rig.render(5.7); // after the disarm nothing more arrives

    // This count also takes in the 0.2 seconds rendered after the disarm, about 30870 frames in
    // all. It shows that the render really went on, so an empty tap could not pass for a right
    // one.
    const size_t frames = (rig.samples.size() - before) / 2;
    ASSERT_GT(frames, 20000u);
    std::vector<float> captured(CaptureTap::kCapacityFrames * 2);
    // Half a second at 44100 Hz is 22050 frames. The pop asks for a whole ring, so frames taken
    // after the disarm would show up here as a larger count.
    ASSERT_EQ(tap.pop(captured.data(), CaptureTap::kCapacityFrames), size_t(0.5 * 44100));
    captured.resize(size_t(0.5 * 44100) * 2);
    // Cut to the captured length, because the rig's samples run on past the disarm.
    const std::vector<float> rendered(rig.samples.begin() + long(before), rig.samples.begin() + long(before) + long(captured.size()));
    EXPECT_EQ(captured, rendered);
    // Two silent stretches would also compare equal, so the loudest sample has to show that there
    // was something to capture.
    double level = 0;
    for (float s : captured)
        level = std::max(level, double(std::abs(s)));
    EXPECT_GT(level, 0.001) << "the mood is playing";
    EXPECT_EQ(tap.dropped(), 0);
}

// Pushes more than the ring holds with nobody popping. What fits stays, and the rest is counted as
// dropped without the pushing side being held up.
TEST(CaptureTapTest, AFullRingDropsAndCountsNeverWaits)
{
    CaptureTap tap;
    tap.arm();
    std::vector<float> block(2 * 1000, 0.5f);
    // Rounding down and adding three makes the pushes exceed the ring by more than 2000 frames,
    // whatever its size. A ring of 2500 frames would get 5 blocks: 2500 frames kept and 2500
    // dropped.
    const int blocks = int(CaptureTap::kCapacityFrames / 1000) + 3;
    for (int i = 0; i < blocks; ++i)
        tap.push(block.data(), 1000);
    // Exactly full, so a block that only partly fits is stored as far as it goes and not dropped
    // whole.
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

// One choice of format and what must come out of it. The first four fields are passed to
// chooseFormat() as they stand.
struct FormatCase {
    int filetype;
    int compressor;
    // With compressor 0 a WAV file gets 8-bit samples for 0 and 16-bit samples for 1.
    int bits;
    // A row number and not a rate: MovieRecord::sampleRateOf() turns it into Hz.
    int rateRow;
    const char* name;
    int format; // as the reader reports it
};

class EveryFormat : public ::testing::TestWithParam<FormatCase> { };

// Records from 0.5 to 2.5 seconds of the mood in the chosen format and checks the finished file
// against the row.
TEST_P(EveryFormat, RecordsAPlayingMoodThatAnIndependentReaderOpens)
{
    const FormatCase c = GetParam();
    Rig rig;
    chooseFormat(c.filetype, c.compressor, c.bits, c.rateRow);
    rig.renderTo(0.5);
    // The name asked for ends in .aiff whatever the format. The recorder has to put the chosen
    // type's own extension in its place, so a FLAC recording ends up as Night.flac.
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
    // The length is checked at the file's own rate as well: two seconds at 22050 Hz have to come
    // out as about 44100 frames, so sound written at the engine's rate under another rate's header
    // would fail.
    EXPECT_EQ(file.info.samplerate, rate);
    EXPECT_EQ(file.info.channels, 2);
    EXPECT_EQ(file.info.format, c.format);
    // Two seconds, and at most a codec block more.
    EXPECT_NEAR(double(file.frames), 2.0 * rate, std::max(0.02 * rate, 1100.0));
    EXPECT_GT(file.rms, 0.001) << "not silent";
    EXPECT_TRUE(rig.leftovers({ QString::fromLatin1(c.name) }).isEmpty()) << "no temporary file is left";
}

// File types 0 and 6 both give a WAV file. Rows with a compressor other than 0 expect the sample
// format that belongs to it, such as FLOAT for 8 and PCM_24 for 10.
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

// ---- A recording cut short -------------------------------------------------

struct KillCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* label;
    int filetype;
    int compressor;
    int rateRow;
    const char* name; // the target
    const char* recovered;
    double lostSeconds; // what the encoder may still hold when the kill comes
    bool sized; // the container counts its data in its header
};

// Named by its label in gtest's lines, not dumped as bytes.
void PrintTo(const KillCase& c, std::ostream* out) { *out << c.label; }

class KilledRecording : public ::testing::TestWithParam<KillCase> { };

// The data a sized container's own header announces, against the bytes the
// file holds: what a strict reader (sox, most players) goes by. -1 when the
// file is none of the sized kinds.
long long headerShortfall(const QString& path)
{
    // A result of 0 means header and file agree. Above 0 there are bytes the header does not
    // count, which a strict reader would leave out; below 0, for a sized file, the header promises
    // more than is there.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Twelve bytes cover the fields used below: the size at offset 4 for RIFF and FORM, the data
    // offset at 4 and the data size at 8 for .snd.
    const QByteArray head = file.read(12);
    const long long size = file.size();
    // Each byte goes through quint8 because char may be signed: 0xFF would otherwise widen to -1
    // and set all the higher bits. The top byte is widened to quint32 so that its shift does not
    // run into a sign bit.
    const auto be32 = [&head](int at) {
        return (static_cast<quint32>(static_cast<quint8>(head[at])) << 24) | (static_cast<quint8>(head[at + 1]) << 16)
            | (static_cast<quint8>(head[at + 2]) << 8) | static_cast<quint8>(head[at + 3]);
    };
    const auto le32 = [&head](int at) {
        return (static_cast<quint32>(static_cast<quint8>(head[at + 3])) << 24) | (static_cast<quint8>(head[at + 2]) << 16)
            | (static_cast<quint8>(head[at + 1]) << 8) | static_cast<quint8>(head[at]);
    };
    // The size field leaves out the tag and itself, eight bytes together. A file of 176444 bytes
    // must therefore say 176436. FORM counts the same way, but with the high byte first.
    if (head.startsWith("RIFF"))
        return size - 8 - le32(4);
    if (head.startsWith("FORM"))
        return size - 8 - be32(4);
    // Here the header gives its own length and the data's separately: 24 and 1000 for a file of
    // 1024 bytes.
    if (head.startsWith(".snd"))
        return size - be32(4) - be32(8);
    return -1;
}

// A real recording, killed (SIGKILL) in the middle: what was written so far
// reads back, with a header that says so; the next start keeps it as
// "<target name> (recovered).<ext>" beside the target, once.
TEST_P(KilledRecording, WhatWasWrittenPlaysAndIsKeptAtTheNextStart)
{
    const KillCase c = GetParam();
    QTemporaryDir data;
    QTemporaryDir folder;
    ProgramFolders::GlimWaverSupportPath = data.path();
    const QString target = folder.filePath(QString::fromLatin1(c.name));
    // The child sends its frame count through this pipe. The message also tells the parent that
    // the recording is under way and may be killed.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    // The child gets a copy of the stdio buffers. Text still waiting in them could be printed
    // twice, so they are emptied before the fork.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child records and tells how many frames it wrote; then it waits
        // to be killed. It has no way back but the pipe.
        ::close(channel[0]);
        // Stays -1 when the recording does not start, which the parent then reports as such.
        long long written = -1;
        {
            // The rig is built after the fork, so it belongs to the child alone. The endless loop
            // below keeps its scope open, and no destructor can tidy up before the kill.
            Rig rig;
            ProgramFolders::GlimWaverSupportPath = data.path(); // the rig starts from first-run values
            chooseFormat(c.filetype, c.compressor, 1, c.rateRow);
            if (rig.recorder.Record(target)) {
                rig.renderTo(3.0);
                written = rig.recorder.framesWritten();
            }
            // So few bytes go into a pipe in one piece, so the parent sees the whole number or
            // nothing.
            if (::write(channel[1], &written, sizeof written) != sizeof written)
                ::_exit(2);
            // pause() returns after a signal that was handled, hence the loop.
            for (;;)
                ::pause();
        }
    }
    ::close(channel[1]);
    long long written = -1;
    // Waits for the child's count. The parent has closed its own writing end, so a child that ends
    // early gives an end of file (0 bytes) and not an endless wait.
    const ssize_t got = ::read(channel[0], &written, sizeof written);
    ::close(channel[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Checked only after the child has been killed and reaped, so a failure here leaves no process
    // behind.
    ASSERT_EQ(got, ssize_t(sizeof written)) << "the child ended before it recorded";
    ASSERT_GT(written, 0) << "the recording did not start";

    // The temporary file stands in the target's own folder, and one recording leaves exactly one.
    const QStringList left = QDir(folder.path()).entryList({ QStringLiteral("tempRecord-*.tmp") }, QDir::Files);
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    const QString temp = folder.filePath(left[0]);
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions()) << "private to this account";
    const double rate = MovieRecord::sampleRateOf(c.rateRow);
    const ReadBack cut(temp);
    ASSERT_TRUE(cut.opened);
    // The allowance is what the encoder may hold back plus 1100 frames for a codec block. For Ogg
    // Vorbis at 44100 Hz that is 44100 + 1100 = 45200 frames, out of about 132300 recorded in
    // three seconds.
    EXPECT_NEAR(double(cut.frames), double(written), c.lostSeconds * rate + 1100) << "what was written before the kill";
    EXPECT_GT(cut.rms, 0.001);
    // The other formats have no such size field, and headerShortfall() would give -1 for them.
    if (c.sized) {
        EXPECT_EQ(cut.info.frames, cut.frames) << "the header gives the length";
        EXPECT_EQ(headerShortfall(temp), 0) << "the container's size covers the file";
    }

    // The next start.
    const std::vector<UnfinishedRecordings::Recovered> recovered = UnfinishedRecordings::recover();
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].path, folder.filePath(QString::fromLatin1(c.recovered)));
    EXPECT_EQ(recovered[0].target, target);
    // The leftover is moved and not copied. The target's own name stays free, since a part must
    // not pass for the complete recording.
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_FALSE(QFileInfo::exists(target));
    const ReadBack kept(recovered[0].path);
    ASSERT_TRUE(kept.opened);
    // Taking the file in must not cost any sound: as many frames can be read after the move as
    // before it.
    EXPECT_EQ(kept.frames, cut.frames);
    // The length is known (an MP3's from its size and bitrate: to a frame).
    EXPECT_NEAR(double(kept.info.frames), double(kept.frames), c.sized ? 0 : 2 * 1152) << "the length is known";
    EXPECT_TRUE(UnfinishedRecordings::recover().empty()) << "taken in once";
    ProgramFolders::GlimWaverSupportPath.clear();
}

// The sized containers may lose nothing beyond the common allowance. FLAC, Ogg Vorbis and MP3
// encoders hold some sound back, so their rows allow for 0.2 to 1 second.
INSTANTIATE_TEST_SUITE_P(Recording, KilledRecording,
    ::testing::Values(KillCase { "Wav", 6, 0, 5, "Night.wav", "Night (recovered).wav", 0, true },
        KillCase { "WavImaAdpcm", 6, 1, 2, "Night.wav", "Night (recovered).wav", 0, true },
        KillCase { "Aiff", 1, 0, 5, "Night.aiff", "Night (recovered).aiff", 0, true },
        KillCase { "AifcMuLaw", 1, 3, 3, "Night.aiff", "Night (recovered).aiff", 0, true },
        KillCase { "AifcFloat", 1, 8, 5, "Night.aiff", "Night (recovered).aiff", 0, true },
        KillCase { "SunAudio", 4, 0, 5, "Night.snd", "Night (recovered).snd", 0, true },
        KillCase { "Flac", 7, 0, 5, "Night.flac", "Night (recovered).flac", 0.2, false },
        KillCase { "OggVorbis", 8, 0, 5, "Night.ogg", "Night (recovered).ogg", 1.0, false },
        KillCase { "Mp3", 9, 0, 5, "Night.mp3", "Night (recovered).mp3", 0.2, false }),
    [](const ::testing::TestParamInfo<KillCase>& test) { return std::string(test.param.label); });

// A note that names anything but the recorder's own leftover beside its
// target moves nothing; a leftover without sound is removed, unannounced.
TEST(UnfinishedRecordingsTest, OnlyTheRecordersOwnLeftoverIsTouched)
{
    // Writes a note by hand for each case and lets recover() act on it. In every case nothing is
    // reported as recovered and the note is gone afterwards.
    QTemporaryDir data;
    QTemporaryDir folder;
    ProgramFolders::GlimWaverSupportPath = data.path();
    const auto make = [&folder](const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString target = folder.filePath(QStringLiteral("Night.wav"));
    const QString notes = make(QStringLiteral("notes.txt"), "mine");
    // The name is of the recorder's own kind and the folder is right, so of the three cases this
    // is the one recover() may delete.
    const QString empty = make(QStringLiteral("tempRecord-Ab12Cd.tmp"), QByteArray());
    struct Case {
        const char* name;
        QString temp;
        bool removed;
    };
    // The second path is never created: what counts is that it lies in another folder than the
    // target.
    const Case cases[] = {
        { "another file", notes, false },
        { "a leftover in another folder", data.filePath(QStringLiteral("tempRecord-Ab12Cd.tmp")), false },
        { "a leftover without sound", empty, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(UnfinishedRecordings::note(c.temp, target));
        EXPECT_EQ(QFileInfo(UnfinishedRecordings::notePath()).permissions()
                & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
        EXPECT_TRUE(UnfinishedRecordings::recover().empty());
        EXPECT_FALSE(QFileInfo::exists(UnfinishedRecordings::notePath()));
        // Works out to true for notes.txt alone. The file in the other folder never existed, and
        // the empty leftover is removed.
        EXPECT_EQ(QFileInfo::exists(c.temp), !c.removed && c.temp != data.filePath(QStringLiteral("tempRecord-Ab12Cd.tmp")));
    }
    // Still the four bytes of "mine": the user's file was neither moved nor rewritten.
    EXPECT_EQ(QFile(notes).size(), 4);
    ProgramFolders::GlimWaverSupportPath.clear();
}

// Anything but a small regular file under the note's name (a named pipe
// here) is never opened: the start does not wait on it, it stays, and the
// user is told.
TEST(UnfinishedRecordingsTest, ANoteThatIsNoRegularFileIsLeftUnreadAndTold)
{
    QTemporaryDir data;
    ProgramFolders::GlimWaverSupportPath = data.path();
    const RecordedNotices told(SafeFiles::notices);
    // Opening a pipe for reading normally blocks until someone opens it for writing, so a plain
    // open of the note would hang the program's start.
    const WatchedFifo fifo(UnfinishedRecordings::notePath());
    ASSERT_TRUE(fifo.made());
    EXPECT_TRUE(UnfinishedRecordings::recover().empty());
    EXPECT_FALSE(fifo.waitedOn());
    EXPECT_TRUE(QFileInfo::exists(UnfinishedRecordings::notePath()));
    // One notice and no more, with the reason in words the user can read.
    ASSERT_EQ(told.notices.size(), 1u);
    EXPECT_TRUE(told.notices[0].explanation.contains("/Unfinished Recording: It is not a regular file."))
        << told.notices[0].explanation.toStdString();
    ProgramFolders::GlimWaverSupportPath.clear();
}

// A recording is the user's file like any other: private while it is
// written, it takes what the user's umask gives a new file once it stops.
TEST(DigitalRecorderTest, ARecordingTakesThePermissionsTheUmaskGivesANewFile)
{
    // The expected permissions are 0666 without the umask's bits: 022 gives 0644, 027 gives 0640
    // and 077 gives 0600.
    struct Case {
        mode_t umask;
        int filetype;
        const char* name;
        mode_t permissions;
    };
    const Case cases[] = {
        { 022, 6, "Night.wav", 0644 },
        { 022, 9, "Night.mp3", 0644 },
        { 027, 7, "Night.flac", 0640 },
        { 077, 6, "Night.wav", 0600 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.umask);
        // Set before the recording starts, so it holds both when the temporary file is made and
        // when Stop() gives it its final permissions.
        const ScopedUmask mask(c.umask);
        Rig rig;
        chooseFormat(c.filetype, 0, 1, 5);
        ASSERT_TRUE(rig.recorder.Record(rig.path(QStringLiteral("Night"))));
        rig.renderTo(1.0);
        const std::optional<DigitalRecorder::Outcome> outcome = rig.recorder.Stop();
        ASSERT_TRUE(outcome && outcome->recorded);
        EXPECT_EQ(outcome->path, rig.path(QString::fromLatin1(c.name)));
        EXPECT_EQ(ScopedUmask::permissionsOf(outcome->path), c.permissions);
    }
}

// The part of a recording cut short, taken in at the next start, likewise.
TEST(UnfinishedRecordingsTest, ARecordingTakenInTakesThePermissionsTheUmaskGivesANewFile)
{
    // Under umask 022 the file has to go from 0600 to 0644, so merely keeping the leftover's
    // permissions would fail. Under 077 it has to stay at 0600.
    for (const auto& [umask, permissions] : { std::pair<mode_t, mode_t> { 022, 0644 }, { 077, 0600 } }) {
        SCOPED_TRACE(umask);
        const ScopedUmask mask(umask);
        QTemporaryDir data;
        QTemporaryDir folder;
        ProgramFolders::GlimWaverSupportPath = data.path();
        // What the recorder leaves when it is killed: a sound file of this
        // account only, under its temporary name.
        const QString temp = folder.filePath(QStringLiteral("tempRecord-Ab12Cd.tmp"));
        SF_INFO info {};
        info.channels = 2;
        info.samplerate = 44100;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(QFile::encodeName(temp).constData(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        // 4410 stereo frames, a tenth of a second. It needs real content, because a leftover
        // without sound is removed and not taken in.
        std::vector<float> frames(2 * 4410);
        // Halving k gives both channels of a frame the same value: k = 6 and k = 7 are both frame
        // 3. The tone is about 420 Hz.
        for (size_t k = 0; k < frames.size(); ++k)
            frames[k] = 0.3f * float(std::sin(double(k / 2) * 0.06));
        sf_writef_float(file, frames.data(), 4410);
        sf_close(file);
        // libsndfile makes the file under the current umask, which with 022 would leave it
        // readable by others, so the recorder's private permissions are set by hand.
        ASSERT_TRUE(QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(UnfinishedRecordings::note(temp, folder.filePath(QStringLiteral("Night.wav"))));

        const std::vector<UnfinishedRecordings::Recovered> recovered = UnfinishedRecordings::recover();

        ASSERT_EQ(recovered.size(), 1u);
        EXPECT_EQ(recovered[0].path, folder.filePath(QStringLiteral("Night (recovered).wav")));
        EXPECT_EQ(ScopedUmask::permissionsOf(recovered[0].path), permissions);
        ProgramFolders::GlimWaverSupportPath.clear();
    }
}

// The note has to appear with the start and go with an orderly stop; otherwise the next start
// would take a finished recording for one cut short.
TEST(DigitalRecorderTest, ARecordingIsNotedWhileItRunsOnly)
{
    // Declared outside the block so that the support folder outlives the rig and its recorder.
    QTemporaryDir data;
    {
        Rig rig;
        ProgramFolders::GlimWaverSupportPath = data.path();
        EXPECT_FALSE(QFileInfo::exists(UnfinishedRecordings::notePath()));
        ASSERT_TRUE(rig.recorder.Record(rig.path(QStringLiteral("Night.wav"))));
        EXPECT_TRUE(QFileInfo::exists(UnfinishedRecordings::notePath()));
        rig.renderTo(1.0);
        ASSERT_TRUE(rig.recorder.Stop()->recorded);
        EXPECT_FALSE(QFileInfo::exists(UnfinishedRecordings::notePath()));
        EXPECT_TRUE(UnfinishedRecordings::recover().empty());
        EXPECT_TRUE(rig.leftovers({ QStringLiteral("Night.wav") }).isEmpty());
    }
    ProgramFolders::GlimWaverSupportPath.clear();
}

TEST(DigitalRecorderTest, AnExistingTargetIsReplacedOnlyByTheCompleteNewFile)
{
    Rig rig;
    const QString target = rig.path(QStringLiteral("Night.wav"));
    {
        // Closed at the end of this block, so the old text is on disk before the recording starts.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old recording");
    }
    ASSERT_TRUE(rig.recorder.Record(target));
    rig.renderTo(1.0);
    // Read in the middle of the recording: the new sound must be going somewhere else until Stop()
    // puts it in place.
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
    // The second round shows that the ring can be set up again after it was given back, and that
    // no frames are lost for it.
    for (const char* name : { "First.wav", "Second.wav" }) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(rig.recorder.Record(rig.path(QString::fromLatin1(name))));
        EXPECT_TRUE(tap.prepared());
        // renderTo() counts from the end of the warm-up and the engine's clock does not, so the
        // warm-up is taken off. Each round thus renders one second more from wherever the last one
        // ended.
        rig.renderTo(rig.engine.timers.now() - Rig::kWarmUp + 1.0);
        const std::optional<DigitalRecorder::Outcome> outcome = rig.recorder.Stop();
        ASSERT_TRUE(outcome && outcome->recorded);
        EXPECT_EQ(outcome->framesDropped, 0);
        EXPECT_FALSE(tap.prepared()) << "its megabyte is given back at the stop";
        EXPECT_GT(ReadBack(outcome->path).frames, 40000);
    }
}

// Tries two targets that cannot be written. Each start must fail and leave what stood there as it
// was, with no recording active, no timer running and no temporary file.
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
    // Still the three bytes of "old".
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
    // Of the four seconds rendered, the two from 1.0 to 3.0 fall into the pause, so 88200 frames
    // remain. With the pause recorded there would be 176400.
    EXPECT_NEAR(double(ReadBack(outcome->path).frames), 2.0 * 44100, 1024);
}

TEST(DigitalRecorderTest, AFullDiskStopsTheRecordingAndKeepsThePartApart)
{
    Rig rig;
    const QString target = rig.path(QStringLiteral("Night.wav"));
    std::vector<DigitalRecorder::StopReason> reasons;
    // Only takes down the reason. The recorder asks for a stop here and does not make it; the test
    // calls Stop() itself.
    rig.recorder.onStopNeeded = [&](DigitalRecorder::StopReason reason) { reasons.push_back(reason); };
    ASSERT_TRUE(rig.recorder.Record(target));
    {
        // One second takes 44100 * 2 * 2 = 176400 bytes, so writing fails after about 1.1 of the
        // three seconds. The limit still holds during Stop(), which has to finish the file without
        // any more room.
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
        // The part gets a name of its own, so an earlier recording under the target's name would
        // not be replaced by an incomplete one.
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
    // The query looks at the local variable by reference, so a new value counts from the next
    // Idle() on.
    GlobalMethods::setFreeSpaceQuery([&](const QString&) { return std::optional<std::uint64_t>(free); });
    std::vector<DigitalRecorder::StopReason> reasons;
    // Stop() is called from inside Idle() here, so Idle() has to cope with its recording ending
    // during the callback.
    rig.recorder.onStopNeeded = [&](DigitalRecorder::StopReason reason) {
        reasons.push_back(reason);
        rig.recorder.Stop();
    };
    EXPECT_FALSE(rig.recorder.pollTimerActive());
    ASSERT_TRUE(rig.recorder.Record(rig.path(QStringLiteral("Night.wav"))));
    EXPECT_TRUE(rig.recorder.pollTimerActive());
    // Exactly 100000000 bytes are still enough; one byte less, below, is not.
    rig.recorder.Idle();
    EXPECT_TRUE(reasons.empty());
    free = 99999999;
    rig.recorder.Idle();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], DigitalRecorder::StopReason::LowDisk);
    EXPECT_FALSE(rig.recorder.isActive());
    EXPECT_FALSE(rig.recorder.pollTimerActive());
    // Nothing failed to be written, so the recording keeps the target's name, unlike one stopped
    // by a full disk.
    EXPECT_TRUE(QFileInfo::exists(rig.path(QStringLiteral("Night.wav"))));
    // The query is shared by the whole process and refers to this test's variable, so it must be
    // gone before the test returns.
    GlobalMethods::setFreeSpaceQuery({});
}

TEST(DigitalRecorderTest, ASecondStartOrStopDuringARecordingIsIgnored)
{
    Rig rig;
    ASSERT_TRUE(rig.recorder.Record(rig.path(QStringLiteral("A.wav"))));
    // The refused start must not touch the running recording: A.wav is still finished below, and
    // B.wav never appears.
    EXPECT_FALSE(rig.recorder.Record(rig.path(QStringLiteral("B.wav"))));
    rig.recorder.Initialize(); // the window set up again: the recording goes on
    EXPECT_TRUE(rig.recorder.isActive());
    rig.renderTo(1.0);
    EXPECT_TRUE(rig.recorder.Stop());
    // The first stop has used up the recording, so the second has no outcome to give.
    EXPECT_FALSE(rig.recorder.Stop());
    EXPECT_TRUE(QFileInfo::exists(rig.path(QStringLiteral("A.wav"))));
    EXPECT_FALSE(QFileInfo::exists(rig.path(QStringLiteral("B.wav"))));
}

} // namespace
