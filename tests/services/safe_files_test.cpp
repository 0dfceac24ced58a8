#include "services/safe_files.h"

#include "../file_faults.h"
#include "../ordinary_account.h"
#include "../scoped_umask.h"
#include "../watched_fifo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace {

using namespace SafeFiles;

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class SafeFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        folder = temp.filePath("config");
        QDir().mkpath(folder);
        target = folder + "/GlimWaver Prefs2";
        writeBytes(target, oldContents);
    }
    void TearDown() override { setSyncCall({}); }

    QStringList folderEntries() const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir temp;
    QString folder;
    QString target;
    const QByteArray oldContents = QByteArray("2\nold preferences\n").repeated(20);
    const QByteArray newContents = QByteArray("2\nnew preferences, much longer\n").repeated(4000);
};

TEST_F(SafeFilesTest, WritesAndReplacesLeavingNoTemporaryFile)
{
    const WriteOutcome outcome = WriteWholeFile(target, newContents);
    EXPECT_TRUE(outcome.written) << outcome.reason.toStdString();
    EXPECT_EQ(readBytes(target), newContents);
    EXPECT_EQ(folderEntries(), QStringList({ "GlimWaver Prefs2" }));
}

// Every fault keeps the old file byte for byte, leaves no temporary file and
// names a reason.
TEST_F(SafeFilesTest, FaultsKeepTheOldFileWhole)
{
    const auto failingSync = [](int error) {
        return [error](int) {
            errno = error;
            return -1;
        };
    };
    struct Case {
        const char* name;
        rlim_t fileSizeLimit; // 0: none
        SyncCall sync;
        const char* reasonPart;
    };
    const Case cases[] = {
        { "disk full during the write", 4096, {}, "large" },
        { "sync fails", 0, failingSync(EIO), "Input/output" },
        { "disk full at the sync", 0, failingSync(ENOSPC), "No space" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(target, oldContents);
        setSyncCall(c.sync);
        WriteOutcome outcome;
        {
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit != 0)
                limit.emplace(c.fileSizeLimit);
            outcome = WriteWholeFile(target, newContents);
        }
        setSyncCall({});
        EXPECT_FALSE(outcome.written);
        EXPECT_TRUE(outcome.reason.contains(c.reasonPart, Qt::CaseInsensitive)) << outcome.reason.toStdString();
        EXPECT_EQ(readBytes(target), oldContents);
        EXPECT_EQ(folderEntries(), QStringList({ "GlimWaver Prefs2" }));
    }
}

TEST_F(SafeFilesTest, FailedRenameLeavesNoTemporaryFile)
{
    // Just before the rename the file's place is taken by a folder with
    // something in it, which no rename may replace.
    setSyncCall([this](int descriptor) {
        QDir().mkpath(target + ".d/inside");
        QFile::rename(target, folder + "/moved away");
        QDir().rename(target + ".d", target);
        return ::fdatasync(descriptor);
    });
    const WriteOutcome outcome = WriteWholeFile(target, newContents);
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.reason.isEmpty());
    EXPECT_TRUE(QFileInfo(target + "/inside").isDir());
    EXPECT_EQ(readBytes(folder + "/moved away"), oldContents);
    EXPECT_EQ(folderEntries(), QStringList({ "GlimWaver Prefs2", "moved away" }));
}

TEST_F(SafeFilesTest, AFolderThatIsAFileOrReadOnlyIsAFailureWithAReason)
{
    writeBytes(temp.filePath("plain"), "x");
    const WriteOutcome intoFile = WriteWholeFile(temp.filePath("plain") + "/GlimWaver Moods", newContents);
    EXPECT_FALSE(intoFile.written);
    EXPECT_FALSE(intoFile.reason.isEmpty());
    EXPECT_EQ(readBytes(temp.filePath("plain")), "x");

    // Permissions do not bind the superuser: the write is an ordinary account's.
    ASSERT_TRUE(OrdinaryAccount::handOver(temp.path()));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    EXPECT_TRUE(OrdinaryAccount::run([this] {
        const WriteOutcome readOnly = WriteWholeFile(target, newContents);
        return !readOnly.written && !readOnly.reason.isEmpty();
    }));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(readBytes(target), oldContents);
    EXPECT_EQ(folderEntries(), QStringList { "GlimWaver Prefs2" });
}

TEST_F(SafeFilesTest, ReadRefusesWhatIsNotASmallRegularFile)
{
    const QString fifo = temp.filePath("Rain.aiff");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = temp.filePath("big");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kLargestReadableFile + 1)); // sparse: no disk space used
    }
    struct Case {
        QString path;
        ReadOutcome::Status status;
    };
    const Case cases[] = {
        { target, ReadOutcome::Status::Read },
        { temp.filePath("absent"), ReadOutcome::Status::Missing },
        { fifo, ReadOutcome::Status::NotARegularFile },
        { folder, ReadOutcome::Status::NotARegularFile },
        { big, ReadOutcome::Status::TooLarge },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ReadOutcome outcome = ReadWholeFile(c.path);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.ok(), c.status == ReadOutcome::Status::Read);
        EXPECT_EQ(outcome.contents, c.status == ReadOutcome::Status::Read ? oldContents : QByteArray());
        EXPECT_EQ(outcome.reason.isEmpty(), outcome.ok());
    }
    EXPECT_EQ(ReadWholeFile(target, 10).status, ReadOutcome::Status::TooLarge);
}

// Only a regular file within its size is opened at all: a named pipe (never
// waited on) or a device is refused unopened, and a link where the item
// itself is wanted; the descriptor given reads the file.
TEST_F(SafeFilesTest, OnlyARegularFileWithinItsSizeIsOpened)
{
    const WatchedFifo fifo(temp.filePath("pipe"));
    ASSERT_TRUE(fifo.made());
    const QString link = temp.filePath("link");
    ASSERT_TRUE(QFile::link(target, link));
    struct Case {
        QString path;
        OpenRule rule;
        ReadOutcome::Status status;
    };
    const Case cases[] = {
        { target, {}, ReadOutcome::Status::Read },
        { link, {}, ReadOutcome::Status::Read },
        { link, { .links = Links::Refuse }, ReadOutcome::Status::NotARegularFile },
        { temp.filePath("pipe"), { .limit = kNoSizeLimit }, ReadOutcome::Status::NotARegularFile },
        { "/dev/null", {}, ReadOutcome::Status::NotARegularFile },
        { folder, {}, ReadOutcome::Status::NotARegularFile },
        { target, { .limit = oldContents.size() - 1 }, ReadOutcome::Status::TooLarge },
        { temp.filePath("absent"), {}, ReadOutcome::Status::Missing },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const CheckedFile file = OpenChecked(c.path, c.rule);
        EXPECT_EQ(file.status(), c.status);
        EXPECT_EQ(file.ok(), c.status == ReadOutcome::Status::Read);
        EXPECT_EQ(file.reason().isEmpty(), file.ok());
        if (file.ok()) {
            QByteArray read(oldContents.size(), '\0');
            EXPECT_EQ(::pread(file.descriptor(), read.data(), read.size(), 0), oldContents.size());
            EXPECT_EQ(read, oldContents);
        }
    }
    EXPECT_FALSE(fifo.waitedOn());
}

// A copy lands whole under its name, with the permissions a new file gets,
// or not at all; never over what is there, and only of a file the checks
// let be read.
TEST_F(SafeFilesTest, ACopyIsOfACheckedFileAndNeverOverAnother)
{
    const ScopedUmask mask(027);
    const QString copy = temp.filePath("copy");
    ASSERT_EQ(CopyFile(target, copy).status, CopyOutcome::Status::Copied);
    EXPECT_EQ(readBytes(copy), oldContents);
    EXPECT_EQ(ScopedUmask::permissionsOf(copy), mode_t(0640));

    writeBytes(temp.filePath("other"), newContents);
    EXPECT_EQ(CopyFile(temp.filePath("other"), copy).status, CopyOutcome::Status::Kept);
    EXPECT_EQ(readBytes(copy), oldContents);

    const WatchedFifo fifo(temp.filePath("pipe"));
    ASSERT_TRUE(fifo.made());
    struct Case {
        const char* name;
        QString from;
        QString to;
        OpenRule rule;
        CopyOutcome::Status status;
    };
    const Case cases[] = {
        { "a named pipe", temp.filePath("pipe"), temp.filePath("piped"), {}, CopyOutcome::Status::Refused },
        { "beyond the limit", target, temp.filePath("large"), { .limit = 10 }, CopyOutcome::Status::Refused },
        { "no such source", temp.filePath("absent"), temp.filePath("none"), {},
            CopyOutcome::Status::Refused },
        { "no folder to copy to", target, temp.filePath("missing/copy"), {}, CopyOutcome::Status::Failed },
    };
    const QStringList before = QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CopyOutcome outcome = CopyFile(c.from, c.to, c.rule);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_FALSE(outcome.ok());
        EXPECT_FALSE(outcome.reason.isEmpty());
    }
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    EXPECT_FALSE(fifo.waitedOn());
}

// QSettings reads the checked bytes, with its own rules of quotes and lists,
// each file afresh and none of it written anywhere else (the mail account's
// password is one of them); a named pipe of that name is never waited on.
TEST_F(SafeFilesTest, SettingsAreReadFromTheCheckedBytes)
{
    const QString conf = temp.filePath("update.conf");
    writeBytes(conf, "[update]\nserver=https://example.org/gw/\n[smtp]\npassword=\"a,b;c\"\nto=a, b\n");
    QVariantMap values;
    // Nowhere to write a copy: the bytes are read all the same.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.filePath("no such folder")));
    const bool read = ReadSettingsFile(conf, values).ok();
    qputenv("TMPDIR", tmpdir);
    ASSERT_TRUE(read);
    EXPECT_EQ(values.value("update/server").toString(), "https://example.org/gw/");
    EXPECT_EQ(values.value("smtp/password").toString(), "a,b;c");
    EXPECT_EQ(values.value("smtp/to").toStringList(), QStringList({ "a", "b" }));

    // The same size, read again at once: the second file's own values.
    const QString other = temp.filePath("other.conf");
    writeBytes(other, "[update]\nserver=https://example.org/gx/\n[smtp]\npassword=\"a,b;d\"\nto=a, c\n");
    ASSERT_TRUE(ReadSettingsFile(other, values).ok());
    EXPECT_EQ(values.value("update/server").toString(), "https://example.org/gx/");
    EXPECT_EQ(values.value("smtp/password").toString(), "a,b;d");

    const WatchedFifo fifo(temp.filePath("piped.conf"));
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(
        ReadSettingsFile(temp.filePath("piped.conf"), values).status, ReadOutcome::Status::NotARegularFile);
    EXPECT_TRUE(values.isEmpty());
    EXPECT_EQ(ReadSettingsFile(temp.filePath("absent.conf"), values).status, ReadOutcome::Status::Missing);
    EXPECT_FALSE(fifo.waitedOn());
}

// A file the account may not read is told apart from a damaged one.
TEST_F(SafeFilesTest, AFileWithoutReadPermissionIsNotPermittedNotDamaged)
{
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::WriteOwner));
    ASSERT_TRUE(OrdinaryAccount::handOver(temp.path()));
    EXPECT_TRUE(OrdinaryAccount::run([this] {
        const ReadOutcome outcome = ReadWholeFile(target);
        if (outcome.status == ReadOutcome::Status::NotPermitted && outcome.contents.isEmpty()
            && outcome.reason.contains("Permission denied"))
            return true;
        std::fprintf(stderr, "status %d, reason %s\n", static_cast<int>(outcome.status), qPrintable(outcome.reason));
        return false;
    }));
}

// What a save killed between its link and its rename leaves is removed;
// what is not certainly ours stays.
TEST_F(SafeFilesTest, StaleTemporaryFilesOfOurOwnAreSwept)
{
    const QStringList stale = { "GlimWaver Prefs2.YNmYUZ", "GlimWaver Prefs2.a1B2c3" };
    const QStringList kept = {
        "GlimWaver Prefs2.backup", // one case: a name a person may have chosen
        "GlimWaver Prefs2.OLDONE",
        "GlimWaver Prefs2.YNmYU", // five letters
        "GlimWaver Prefs2.YNmYUZa", // seven
        "GlimWaver Prefs2.YN-YUZ",
        "GlimWaver Moods.YNmYUZ", // another file's: swept when that one is
        "GlimWaver Prefs2YNmYUZx",
    };
    for (const QString& name : stale + kept)
        writeBytes(folder + '/' + name, "2\n");
    QDir().mkpath(folder + "/GlimWaver Prefs2.DiRrEc");
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                  QFile::encodeName(folder + "/GlimWaver Prefs2.LiNkEd").constData()),
        0);

    EXPECT_EQ(SweepStaleTemporaries(target), 2);
    QStringList expected = QStringList { "GlimWaver Prefs2", "GlimWaver Prefs2.DiRrEc", "GlimWaver Prefs2.LiNkEd" }
        + kept;
    expected.sort();
    QStringList entries = folderEntries();
    entries.sort();
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(readBytes(target), oldContents);
    EXPECT_EQ(SweepStaleTemporaries(temp.filePath("absent/GlimWaver Prefs2")), 0);
}

} // namespace
