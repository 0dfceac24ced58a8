#include "prefs_test_fixture.h"

#include "../file_faults.h"
#include "services/background_writer.h"
#include "services/pending_saves.h"
#include "services/safe_files.h"
#include "state/program_folders.h"

#include <QCoreApplication>

#include <cerrno>
#include <optional>

namespace {

using PrefsFaultsTest = PrefsTest;

// A save that fails leaves the old file byte for byte, keeps the preferences
// marked as changed, says so once naming the file and the reason, and the
// next save after the fault is gone writes.
TEST_F(PrefsFaultsTest, FailedSaveKeepsTheOldFileAndTheChange)
{
    struct Case {
        const char* name;
        rlim_t fileSizeLimit; // 0: none
        int syncError; // 0: the real sync
        const char* reasonPart;
    };
    const Case cases[] = {
        { "disk full while writing", 2048, 0, "large" },
        { "disk full at the sync", 0, ENOSPC, "No space" },
        { "sync fails", 0, EIO, "Input/output" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        hooks.log.clear();
        const QByteArray original = bytes(fixture("complete_v2.txt"));
        const QString path = writePrefs(PrefsFile::kPrefsFileName, original);
        if (c.syncError != 0)
            SafeFiles::setSyncCall([error = c.syncError](int) {
                errno = error;
                return -1;
            });
        PendingSaves::SavePrefs = true;
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit != 0)
                limit.emplace(c.fileSizeLimit);
            EXPECT_FALSE(PrefsFile::SavePrefsFile());
        }
        SafeFiles::setSyncCall({});
        EXPECT_EQ(bytes(path), original);
        EXPECT_EQ(QDir(ProgramFolders::GlimWaverPrefsPath).entryList(QDir::Files | QDir::Hidden),
            QStringList { PrefsFile::kPrefsFileName });
        EXPECT_TRUE(PendingSaves::SavePrefs);
        EXPECT_FALSE(hooks.log.contains("picture data written"));
        ASSERT_EQ(messages.size(), 1u) << "told once, not at every retry";
        EXPECT_TRUE(messages[0].message.contains(PrefsFile::kPrefsFileName));
        EXPECT_TRUE(messages[0].explanation.contains(c.reasonPart, Qt::CaseInsensitive))
            << messages[0].explanation.toStdString();

        EXPECT_TRUE(PrefsFile::SavePrefsFile());
        EXPECT_FALSE(PendingSaves::SavePrefs);
        EXPECT_NE(bytes(path), original);
        EXPECT_EQ(messages.size(), 1u);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PrefsFaultsTest, AConfigFolderThatIsAFileIsAFailedSave)
{
    QDir(ProgramFolders::GlimWaverPrefsPath).removeRecursively();
    QDir().mkpath(QFileInfo(ProgramFolders::GlimWaverPrefsPath).absolutePath());
    QFile plain(ProgramFolders::GlimWaverPrefsPath);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a folder");
    plain.close();
    PendingSaves::SavePrefs = true;
    EXPECT_FALSE(PrefsFile::SavePrefsFile());
    EXPECT_TRUE(PendingSaves::SavePrefs);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].message.contains(PrefsFile::kPrefsFileName));
    EXPECT_EQ(bytes(ProgramFolders::GlimWaverPrefsPath), "not a folder");
    EXPECT_TRUE(errors.isEmpty());
    QFile::remove(ProgramFolders::GlimWaverPrefsPath);
}

// A file far beyond any real size is set aside unread, with one message,
// and the start goes on with first-run values.
TEST_F(PrefsFaultsTest, HugeFileIsSetAsideBeforeItIsRead)
{
    const QString path = writePrefs(PrefsFile::kPrefsFileName, "2\n");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(SafeFiles::kLargestReadableFile + 1)); // sparse
    }
    getPrefs();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(ProgramFolders::FirstTimeRun);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path + ".damaged").size(), SafeFiles::kLargestReadableFile + 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].explanation.contains(".damaged"));
}

// A preferences file the start could not read is kept as it is: every save
// of this process, the deferred one on the background writer too, passes it
// over (and counts as done, so the quit is clean), until it is forgotten.
TEST_F(PrefsFaultsTest, AFileKeptUnwrittenIsNeverWrittenOver)
{
    const QByteArray original = bytes(fixture("complete_v2.txt"));
    const QString path = writePrefs(PrefsFile::kPrefsFileName, original);
    SafeFiles::KeepUnwritten(path);
    struct Forget {
        QString path;
        ~Forget() { SafeFiles::ForgetKeptFile(path); }
    } forget { path };

    PendingSaves::SavePrefs = true;
    EXPECT_TRUE(PrefsFile::SavePrefsFile());
    EXPECT_FALSE(PendingSaves::SavePrefs);

    PendingSaves::SavePrefs = true;
    std::optional<bool> written;
    PrefsFile::QueuePrefsFileSave([&](bool ok) { written = ok; });
    BackgroundWriter::WaitIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(written, std::optional<bool>(true));
    EXPECT_FALSE(PendingSaves::SavePrefs);

    EXPECT_EQ(bytes(path), original);
    EXPECT_EQ(QDir(ProgramFolders::GlimWaverPrefsPath).entryList(QDir::Files | QDir::Hidden),
        QStringList { PrefsFile::kPrefsFileName });
    EXPECT_FALSE(hooks.log.contains("picture data written"));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.isEmpty());

    SafeFiles::ForgetKeptFile(path);
    EXPECT_TRUE(PrefsFile::SavePrefsFile());
    EXPECT_NE(bytes(path), original);
}

// Without an engine to take the engine's values from, a save writes nothing
// and says it failed, so the change stays marked for a later save; a read
// leaves every value as it was.
TEST_F(PrefsFaultsTest, WithoutAnEngineNothingIsWrittenOrRead)
{
    const QByteArray original = bytes(fixture("complete_v2.txt"));
    const QString path = writePrefs(PrefsFile::kPrefsFileName, original);
    const int modeBefore = engine().moodTimer.MoodChangeMode;
    PrefsFile::forgetEngine(&engine());
    PendingSaves::SavePrefs = true;
    EXPECT_FALSE(PrefsFile::SavePrefsFile());
    EXPECT_TRUE(PendingSaves::SavePrefs);
    EXPECT_EQ(bytes(path), original);
    getPrefs();
    EXPECT_EQ(engine().moodTimer.MoodChangeMode, modeBefore);
    EXPECT_FALSE(hooks.log.contains("picture data written"));

    PrefsFile::setEngine(&engine());
    EXPECT_TRUE(PrefsFile::SavePrefsFile());
    EXPECT_FALSE(PendingSaves::SavePrefs);
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
