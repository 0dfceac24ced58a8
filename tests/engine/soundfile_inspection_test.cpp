/*
 * Checks which files of a folder the engine takes as soundfiles, by writing real and false ones
 * into a temporary directory and running the engine's own folder scan over them. A scan fills the
 * engine's tables and the static row count in Mood, and the tests read those back beside the list
 * of refusals and the notices shown. Single files also go straight to the size and format check,
 * whose answer must agree with the scan's. Because part of this state is static, it is reset
 * before each test, and the folder path has to be set before a scan.
 */
#include "engine/engine_notices.h"
#include "engine/mood_sound.h"
#include "engine/soundfiles/soundfile_inspection.h"
#include "model/mood.h"
#include "services/globals.h"
#include "scripted_asker.h"
#include "soundfile_fixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

namespace F = SoundfileFixtures;

class SoundfileInspectionTest : public ::testing::Test {
protected:
    // The engine under test, fresh for each test.
    MoodEngine mood;

    void SetUp() override
    {
        // These modules hold static state that outlives the fixture, such as the row count in
        // Mood, so a fresh engine alone would not give a fresh start.
        Mood::resetModuleState();
        Globals::resetModuleState();
        MoodSound::resetModuleState();
        mood.soundfiles.GlimWaverSoundfilesPath = QFileInfo(m_dir.path());
    }
    void TearDown() override { MoodSound::resetModuleState(); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    bool wav16(const QString& name, int rate, int channels, long long frames) const
    {
        return F::write(path(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, channels, frames, F::texture);
    }
    // Copies the four columns into plain string lists, so a whole scan can be compared with one
    // expectation and a failure prints every row.
    std::vector<QStringList> table() const
    {
        std::vector<QStringList> rows;
        for (int i = 0; i < mood.soundfiles.SoundFolderData.rows(); ++i)
            rows.push_back({ mood.soundfiles.SoundFolderData(i, 0), mood.soundfiles.SoundFolderData(i, 1),
                mood.soundfiles.SoundFolderData(i, 2), mood.soundfiles.SoundFolderData(i, 3) });
        return rows;
    }

    QTemporaryDir m_dir;
};

TEST_F(SoundfileInspectionTest, TheScanListsSoundfilesAndLeavesOutTheRest)
{
    // 88200 frames at 44100 a second give the "2.0" expected below; 11025 frames at 22050 give
    // ".5".
    ASSERT_TRUE(wav16("rain on a TIN roof.wav", 44100, 2, 88200));
    ASSERT_TRUE(F::write(path("bells.aif"), SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 22050, 1, 11025, F::texture));
    ASSERT_TRUE(
        F::write(path("eight bit.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 2, 4410, F::texture));
    ASSERT_TRUE(F::writeBytes(path("notes.txt"), "not a sound"));
    // The length is passed because the bytes contain zeros, which would otherwise end the string
    // early: 8 bytes of FORM header and 10 more make 18. The literal is split because the A of
    // AIFF is a hex digit and would be read as part of \x40.
    ASSERT_TRUE(F::writeBytes(path("Broken.aiff"),
        QByteArray("FORM\0\0\0\x40"
                   "AIFFCOMM\0\0",
            18)));
    ASSERT_TRUE(F::writeBytes(path("Song.m4a"),
        QByteArray("\0\0\0\x20"
                   "ftypM4A \0\0\0\0",
            16)
            + QByteArray(64, 'x')));
    // A directory with a soundfile's name is neither listed nor refused, and the valid file inside
    // it stays out too, so the scan does not descend.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("Folder.wav"));
    ASSERT_TRUE(wav16("Folder.wav/inside.wav", 44100, 2, 4410));
    // AIFF-C as other programs write it, and a FLAC file that is not one.
    ASSERT_TRUE(F::write(path("chimes.aifc"), SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 44100, 2, 22050, F::texture));
    ASSERT_TRUE(F::writeBytes(path("Creek.flac"), "fLaC but nothing more"));
    ScriptedAsker asker;
    RecordedNotices told(EngineNotices::hook);
    mood.soundfileFolder.ScanSoundfilesFolder();
    EXPECT_TRUE(asker.questions.empty()) << "told to the engine's hook, not asked";
    const std::vector<Notice>& shown = told.notices;

    // Rows are ordered by name, and names are shown with capitals at the start of words. Lengths
    // under a second drop the leading zero.
    const std::vector<QStringList> expected = {
        { "Bells.aif", ".5", "Mono", "24" },
        { "Chimes.aifc", ".5", "Stereo", "32" },
        { "Rain On A Tin Roof.wav", "2.0", "Stereo", "16" },
    };
    EXPECT_EQ(table(), expected);
    EXPECT_EQ(Mood::NumSoundfolderFiles, 3);
    ASSERT_EQ(mood.soundfiles.Soundfile.size(), 3u);
    // Soundfile runs parallel to the table but keeps the name as it is on disk, not the
    // capitalized one shown in the row.
    EXPECT_EQ(mood.soundfiles.Soundfile[2].fileName(), "rain on a TIN roof.wav");
    // Named in the folder's order; the 8-bit file opens and is simply not
    // a soundfile here, the text file never claimed to be one.
    const QStringList refusals = mood.soundfileFolder.SoundfileFormatRefusals();
    ASSERT_EQ(refusals.size(), 3);
    EXPECT_EQ(refusals[0].toStdString(), "\"Broken.aiff\" can't be played: it does not open as a sound.");
    EXPECT_EQ(refusals[1].toStdString(), "\"Creek.flac\" can't be played: it does not open as a sound.");
    EXPECT_TRUE(refusals[2].startsWith("\"Song.m4a\" can't be played")) << refusals[2].toStdString();
    ASSERT_EQ(shown.size(), 1u) << "one message for the scan";
    EXPECT_EQ(shown[0].message, "Some soundfiles can't be played");
    EXPECT_EQ(shown[0].explanation, refusals.join(u'\n'));
    EXPECT_EQ(shown[0].icon, Notice::Icon::Caution);

    // The lookup ignores case. Bells.aif is in row 0, so it is not found with 1 as the second
    // argument, and a name with a path in front matches nothing.
    EXPECT_EQ(mood.soundfileFolder.FindSoundfolderRow("RAIN ON A TIN ROOF.WAV"), 2);
    EXPECT_EQ(mood.soundfileFolder.FindSoundfolderRow("Bells.aif", 1), -1);
    EXPECT_EQ(mood.soundfileFolder.FindSoundfolderRow("../Bells.aif"), -1);
}

TEST_F(SoundfileInspectionTest, AnEmptyOrMissingFolderGivesNoRows)
{
    // A first scan leaves one row behind, so the zeros below prove that a later scan clears old
    // results.
    ASSERT_TRUE(wav16("old.wav", 44100, 2, 4410));
    mood.soundfileFolder.ScanSoundfilesFolder();
    ASSERT_EQ(Mood::NumSoundfolderFiles, 1);
    for (const QString& folder : { QTemporaryDir().path(), m_dir.filePath("nowhere") }) {
        mood.soundfiles.GlimWaverSoundfilesPath = QFileInfo(folder);
        mood.soundfileFolder.ScanSoundfilesFolder();
        EXPECT_EQ(Mood::NumSoundfolderFiles, 0);
        EXPECT_EQ(mood.soundfiles.SoundFolderData.rows(), 0);
        EXPECT_TRUE(mood.soundfiles.Soundfile.empty());
    }
}

TEST_F(SoundfileInspectionTest, TheSizeLimitIsExactAtItsBoundary)
{
    ASSERT_TRUE(wav16("Surf.wav", 44100, 2, 4410));
    const QFileInfo file(path("Surf.wav"));
    const qint64 size = file.size();
    struct Case {
        qint64 limit;
        bool accepted;
    };
    // A limit of 0 means no limit, and a file exactly as large as the limit still passes; one byte
    // less refuses it.
    for (const Case c :
        { Case { 0, true }, Case { size, true }, Case { size - 1, false }, Case { size + 1, true } }) {
        mood.soundfiles.SoundfileMaxSize = static_cast<int>(c.limit);
        EXPECT_EQ(mood.soundfileFolder.IsSoundfileAndSizeOK(file), c.accepted) << c.limit;
        mood.soundfileFolder.ScanSoundfilesFolder();
        EXPECT_EQ(Mood::NumSoundfolderFiles, c.accepted ? 1 : 0) << c.limit;
    }
}

// A name is only a claim: whether by its type name or its extension, a file
// is taken only when it opens as a sound.
TEST_F(SoundfileInspectionTest, EveryFileNamedAsASoundMustOpen)
{
    const QByteArray garbage("this is no sound at all");
    ASSERT_TRUE(F::writeBytes(path("Broken.aiff"), garbage));
    ASSERT_TRUE(F::writeBytes(path("Broken.mpg"), garbage));
    ASSERT_TRUE(F::writeBytes(path("Broken.flac"), garbage));
    // The content is a WAV whatever the name says: .mpg passes because the data opens, while
    // Real.txt is refused for its name although its data would open too.
    ASSERT_TRUE(wav16("Real.mpg", 44100, 1, 4410));
    ASSERT_TRUE(wav16("wav", 44100, 1, 4410));
    ASSERT_TRUE(wav16("Real.txt", 44100, 1, 4410));
    ASSERT_TRUE(F::write(path("Real.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, 4410, F::texture));
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        { "Broken.aiff", false }, // its type name alone no longer carries it
        { "Broken.mpg", false },
        { "Broken.flac", false },
        { "Real.mpg", true },
        { "Real.flac", true },
        { "wav", true }, // a name without a dot is its own extension
        { "Real.txt", false },
        { "missing.wav", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mood.soundfileFolder.IsSoundfileAndSizeOK(QFileInfo(path(c.name))), c.accepted) << c.name;

    // The scan must reach the same verdicts as the single check above; the file named wav appears
    // as Wav.
    mood.soundfileFolder.ScanSoundfilesFolder();
    QStringList names;
    for (int i = 0; i < Mood::NumSoundfolderFiles; ++i)
        names << mood.soundfiles.SoundFolderData(i, 0);
    EXPECT_EQ(names, QStringList({ "Real.flac", "Real.mpg", "Wav" })) << "the broken .aiff opens as nothing";
}

} // namespace

namespace {

// A FIFO named like a soundfile is passed over without being opened: opening
// it to read would wait for a writer for ever.
TEST_F(SoundfileInspectionTest, TheScanNeverOpensWhatIsNotARegularFile)
{
    // An ordinary file beside the FIFO shows that the scan still does its work and lists one row.
    ASSERT_TRUE(wav16("rain.wav", 44100, 2, 4410));
    const QString fifo = path("Stream.aiff");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Should the scan block on the FIFO, a writer opens it after a while so
    // the test ends, and the rescue marks the failure.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool rescued = false;
    std::thread rescuer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a scan that finishes before this wait begins, as well as spurious
        // wakeups. It returns false only if 20 seconds pass with the scan unfinished.
        if (done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; }))
            return;
        rescued = true;
        // With O_NONBLOCK this open fails at once when nobody is reading the FIFO, so the rescuer
        // cannot hang in its turn. If the scan is blocked there, the open succeeds and releases
        // it, and the close then gives it end of file.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    mood.soundfileFolder.ScanSoundfilesFolder();
    {
        // Set under the mutex, so the change cannot fall between the rescuer's test of the flag
        // and its going to sleep, where the notification would be lost.
        const std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_one();
    // After the join no other thread touches rescued, so it can be read without the lock.
    rescuer.join();
    EXPECT_FALSE(rescued) << "the scan blocked on the FIFO";
    EXPECT_EQ(Mood::NumSoundfolderFiles, 1);
    EXPECT_FALSE(mood.soundfileFolder.IsSoundfileAndSizeOK(QFileInfo(fifo)));
}

} // namespace
