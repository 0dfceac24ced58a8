/*
 * Checks the file helpers against real files: names and paths, copying dropped folders, deleting
 * trees, free space and volumes, and unpacking zip archives. The base fixture gives each test a
 * temporary folder of its own and collects error messages in a list, so silence can be checked
 * too. The copying and unpacking fixtures build on it and call its SetUp first, since their paths
 * lie in that folder. Tests that need root, an immutable file or a mount namespace skip themselves
 * where the system does not provide it.
 */
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using namespace GlobalMethods;

class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        // No helper may treat a file problem as fatal, so a request to quit fails the test instead
        // of ending the test program.
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        ASSERT_TRUE(temp.isValid());
    }
    void TearDown() override
    {
        setFreeSpaceQuery({});
        ErrorReporter::resetForTests();
    }

    QString path(const QString& relative) const { return temp.filePath(relative); }

    // Missing parent folders are made on the way, so a test can name a deep path such as
    // "drop/a/b/Rain.aiff" at once. A failed assertion here leaves only this helper; the test
    // itself goes on.
    void write(const QString& relative, const QByteArray& content = "data")
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A missing or unreadable file gives the same empty result as an empty one, so compare with
    // content that is not empty.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir temp;
    QStringList reported;
};

TEST_F(FileHelpersTest, ExtensionsAndNames)
{
    struct Case {
        const char* name;
        const char* extension;
        const char* withoutExtension;
    };
    // Only the last dot counts, and extensions come back in upper case. A name without a dot is
    // its own extension, "RAIN", yet loses nothing when the extension is cut off; "Rain." has an
    // empty extension and loses just the dot.
    const Case cases[] = {
        { "Rain.aiff", "AIFF", "Rain" },
        { "Rain.AIFF", "AIFF", "Rain" },
        { "a.b.c", "C", "a.b" },
        { "Rain.aiff.aif", "AIF", "Rain.aiff" },
        { "Rain", "RAIN", "Rain" },
        { "Rain.", "", "Rain" },
        { "", "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileExtension(c.name), QString::fromLatin1(c.extension)) << c.name;
        EXPECT_EQ(NoFileExtension(c.name, true), QString::fromLatin1(c.withoutExtension)) << c.name;
    }
    EXPECT_EQ(NoFileExtension("Rain.aiff", false), "Rain.aiff");
}

TEST_F(FileHelpersTest, PathsAndReferenceStandIns)
{
    write("Sounds/Rain.aiff");
    EXPECT_EQ(DisplayPath(path("Sounds/../Sounds/Rain.aiff")), QDir::cleanPath(path("Sounds/Rain.aiff")));
    EXPECT_EQ(
        FolderItem2FSRef(path("Sounds/Rain.aiff")), QFileInfo(path("Sounds/Rain.aiff")).canonicalFilePath());
    EXPECT_FALSE(FolderItem2FSRef(path("Sounds/missing.aiff")));
    // A file about to be created has a stand-in record; the root folder has none.
    EXPECT_EQ(FolderItemToFSSpec(path("Sounds/new.aiff")), path("Sounds/new.aiff"));
    EXPECT_FALSE(FolderItemToFSSpec(path("nowhere/new.aiff")));
    EXPECT_FALSE(FolderItemToFSSpec("/"));
    EXPECT_THROW(FolderItem2FSRef(""), NilObjectException);
    EXPECT_EQ(DataPointer("kHIViewWindowGrowBoxID"), nullptr);
    // The order matters here: the calls above, even the one that throws, must report nothing,
    // while the empty path given to DisplayPath next adds exactly one message.
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(DisplayPath(""), "");
    EXPECT_EQ(reported.size(), 1);
}

class CopyFolderItemsTest : public FileHelpersTest {
protected:
    void SetUp() override
    {
        FileHelpersTest::SetUp();
        QDir().mkpath(path("dest"));
        // Stands in for the engine's test: ".aiff" files of at most 10 bytes.
        hooks.IsSoundfileAndSizeOK = [](const QFileInfo& file) {
            return file.isFile() && file.suffix() == "aiff" && file.size() <= 10;
        };
        hooks.AddAMoodFile = [this](const QString& file) {
            imported << QFileInfo(file).fileName();
            return true;
        };
    }

    // The flags and the failed list are members and are not cleared between calls, so a test can
    // copy several times and see what carries over.
    void copy(const QString& source)
    {
        copyFolderItems(source, path("dest"), soundfileCopied, moodFileImported, hooks, &failed);
    }

    FolderImportHooks hooks;
    QStringList imported;
    QStringList failed;
    bool soundfileCopied = false;
    bool moodFileImported = false;
};

// "Rain.aiff" lies two folders down and must land directly in the destination. "Huge.aiff" has 23
// bytes, over the hook's limit of 10, and is passed over without counting as failed. Mood files go
// to the import hook whatever the case of their extension and are not copied.
TEST_F(CopyFolderItemsTest, SoundfilesLandFlatAndMoodFilesAreImported)
{
    write("drop/a/b/Rain.aiff", "rain");
    write("drop/Huge.aiff", "far more than ten bytes");
    write("drop/notes.txt");
    write("drop/A Moods.glwv");
    write("drop/z/Z Moods.GLWV");
    copy(path("drop"));
    EXPECT_EQ(read(path("dest/Rain.aiff")), "rain");
    EXPECT_EQ(
        QDir(path("dest")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "Rain.aiff" });
    // Items are taken from the last name to the first.
    EXPECT_EQ(imported, QStringList({ "Z Moods.GLWV", "A Moods.glwv" }));
    EXPECT_TRUE(soundfileCopied);
    EXPECT_TRUE(moodFileImported);
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(CopyFolderItemsTest, FlagsAreSetOnlyForWhatHappened)
{
    QDir().mkpath(path("empty"));
    copy(path("empty"));
    EXPECT_FALSE(soundfileCopied);
    EXPECT_FALSE(moodFileImported);

    write("moods/Only.glwv");
    copy(path("moods"));
    EXPECT_FALSE(soundfileCopied);
    EXPECT_TRUE(moodFileImported);

    copy(path("empty")); // flags already true stay true
    EXPECT_TRUE(moodFileImported);
}

TEST_F(CopyFolderItemsTest, FailedCopyIsReportedNotFlagged)
{
    write("drop/Rain.aiff");
    copyFolderItems(path("drop"), path("no such folder"), soundfileCopied, moodFileImported, hooks, &failed);
    EXPECT_FALSE(soundfileCopied);
    EXPECT_EQ(failed, QStringList { "Rain.aiff" });
}

// A file of the same name in the destination wins and keeps its content, but the item still counts
// as copied and not as failed. The source here is a single file, not a folder.
TEST_F(CopyFolderItemsTest, ExistingFileIsKept)
{
    write("dest/Rain.aiff", "old");
    write("drop/Rain.aiff", "new");
    copy(path("drop/Rain.aiff"));
    EXPECT_EQ(read(path("dest/Rain.aiff")), "old");
    EXPECT_TRUE(soundfileCopied);
    EXPECT_TRUE(failed.isEmpty());
}

// Each link would do its own harm if followed: "loop" leads back to its own parent and would never
// end, "out" brings in a whole outside folder, and "Linked.aiff" points to an acceptable sound
// file. The hook would accept that last one, because QFileInfo looks through links, so the copying
// code has to turn links away itself.
TEST_F(CopyFolderItemsTest, LinksInsideAreNeverFollowed)
{
    write("outside/Stolen.aiff");
    write("drop/Rain.aiff");
    ASSERT_EQ(
        ::symlink(path("drop").toLocal8Bit().constData(), path("drop/loop").toLocal8Bit().constData()), 0);
    ASSERT_EQ(
        ::symlink(path("outside").toLocal8Bit().constData(), path("drop/out").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(path("outside/Stolen.aiff").toLocal8Bit().constData(),
                  path("drop/Linked.aiff").toLocal8Bit().constData()),
        0);
    copy(path("drop"));
    EXPECT_EQ(
        QDir(path("dest")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "Rain.aiff" });
}

// Makes a file that cannot be deleted: its folder read-only for a user, the
// file immutable for root. Gives back the undo, or nothing when neither works.
std::function<void()> makeUndeletable(const QString& file)
{
    // Deleting a file needs write permission on its folder, not on the file, so for a user a
    // read-only folder is enough. Root is not held back by permissions and needs the immutable
    // flag, which not every file system offers.
    if (::geteuid() != 0) {
        const QByteArray folder = QFileInfo(file).absolutePath().toLocal8Bit();
        if (::chmod(folder.constData(), 0555) != 0)
            return {};
        return [folder] { ::chmod(folder.constData(), 0755); };
    }
    const QByteArray name = file.toLocal8Bit();
    const int fd = ::open(name.constData(), O_RDONLY);
    int flags = 0;
    // The present flags are read first and the new one is added to them, so the others stay as
    // they were. The comma lets the change happen only after the read has succeeded.
    const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
        && (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        return {};
    // The name is captured by value because the undo runs after this function has returned. It
    // opens the file afresh, since the first descriptor is already closed.
    return [name] {
        const int fd2 = ::open(name.constData(), O_RDONLY);
        int f = 0;
        if (fd2 >= 0 && ::ioctl(fd2, FS_IOC_GETFLAGS, &f) == 0) {
            f &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd2, FS_IOC_SETFLAGS, &f);
        }
        if (fd2 >= 0)
            ::close(fd2);
    };
}

// The link inside the tree goes with the tree, but the folder it points to keeps its file. A
// folder that does not exist is no error and leaves no message.
TEST_F(FileHelpersTest, DeleteFolderRemovesTreeButNeverFollowsLinks)
{
    write("tree/a.txt");
    write("tree/sub/b.txt");
    write("tree/sub/deeper/c.txt");
    write("outside/keep.txt");
    ASSERT_EQ(
        ::symlink(path("outside").toLocal8Bit().constData(), path("tree/sub/link").toLocal8Bit().constData()),
        0);
    DeleteFolder(path("tree"));
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
    EXPECT_TRUE(QFileInfo::exists(path("outside/keep.txt")));
    DeleteFolder(path("no such folder"));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(FileHelpersTest, DeleteFolderLeavesOnlyWhatItCannotDelete)
{
    write("tree/a.txt");
    write("tree/other/b.txt");
    write("tree/sub/stuck/locked.txt");
    write("tree/sub/stuck/loose.txt");
    const std::function<void()> undo = makeUndeletable(path("tree/sub/stuck/locked.txt"));
    if (!undo)
        GTEST_SKIP() << "no way to make a file undeletable here";
    const bool asUser = ::geteuid() != 0;
    DeleteFolder(path("tree"));
    // The undo comes before the checks, so the fixture can remove its temporary folder whatever
    // they find.
    undo();
    EXPECT_TRUE(QFileInfo::exists(path("tree/sub/stuck/locked.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("tree/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("tree/other")));
    // A read-only folder keeps its other files too; an immutable file does not.
    EXPECT_EQ(QFileInfo::exists(path("tree/sub/stuck/loose.txt")), asUser);
    // One stuck file must not stop the rest from going. Only the chain of folders leading to it
    // stays, so "sub" is all that is left at the top.
    EXPECT_EQ(QDir(path("tree")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "sub" });
}

TEST_F(FileHelpersTest, DiskSpaceLowBelowTenToTheEighthBytes)
{
    struct Case {
        std::optional<std::uint64_t> free;
        bool low;
    };
    // The limit is decimal and exclusive: 100000000 bytes are enough, 99999999 are not. 104857600
    // is 100 times 1024 times 1024 and lies above it.
    const Case cases[] = {
        { 100000000, false },
        { 99999999, true },
        { 104857600, false },
        { 0, true },
        // Unreadable free space is no figure, let alone a low one.
        { std::nullopt, false },
    };
    for (const Case& c : cases) {
        setFreeSpaceQuery([&](const QString&) { return c.free; });
        EXPECT_EQ(DiskSpaceLow(temp.path()), c.low) << c.free.value_or(-1);
        EXPECT_EQ(GetFreeSpace(temp.path()), c.free) << "unknown stays unknown";
    }
    setFreeSpaceQuery({});
    // The real query: a file about to be created is measured on its folder's volume.
    ASSERT_TRUE(GetFreeSpace(path("not yet/recording.aiff")).has_value());
    EXPECT_GT(*GetFreeSpace(path("not yet/recording.aiff")), 0u);
    // It is the file system's own answer for that path, not a mount table's
    // (which inside a chroot may not list the root at all).
    struct statvfs fs {};
    ASSERT_EQ(::statvfs(QFile::encodeName(temp.path()).constData(), &fs), 0);
    const double expected = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
    // Other processes may use the disk between the two readings, so they need to agree only to
    // within 64 MiB.
    EXPECT_NEAR(static_cast<double>(GetFreeSpace(path("not yet/recording.aiff")).value_or(0)), expected,
        64.0 * 1024 * 1024);
    EXPECT_FALSE(GetVolume(temp.path()).isEmpty());
    EXPECT_TRUE(reported.isEmpty());
}

// Inside a chroot or a container the mount table need not list the volume
// that holds a path (the chroot's root is no mount point of its own). Here a
// child in a mount namespace of its own sees a table that lists only another
// place. Free space and the volume still come from the path itself.
TEST_F(FileHelpersTest, FreeSpaceAndVolumeNeedNoMountTable)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a mount namespace of its own needs root";
    const QByteArray folder = QFile::encodeName(temp.path());
    const QString file = path("not yet/recording.aiff");
    // Output still in the buffers would be copied by fork and could be written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit, so it neither returns into the test framework nor runs
    // the fixture's destructor, which would delete the parent's folder. Making the mounts private
    // first keeps the tmpfs laid over /proc from reaching the parent.
    if (child == 0) {
        // The child: one thread, no way back but its status (77: no namespace here).
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0 || ::mkdir("/proc/self", 0755) != 0)
            ::_exit(77);
        const auto table = [](const char* name, const char* line) {
            QFile f(QString::fromLatin1(name));
            return f.open(QIODevice::WriteOnly) && f.write(line) > 0;
        };
        if (!table("/proc/self/mountinfo", "36 35 98:0 / /elsewhere rw - ext4 /dev/other rw\n")
            || !table("/proc/self/mounts", "/dev/other /elsewhere ext4 rw 0 0\n"))
            ::_exit(77);
        // QStorageInfo is the control: only when it finds no valid volume for the folder has the
        // made-up table taken effect, and only then do the checks below prove anything.
        if (QStorageInfo(temp.path()).isValid())
            ::_exit(78); // the table still gives the volume: nothing is shown
        struct statvfs fs {};
        if (::statvfs(folder.constData(), &fs) != 0)
            ::_exit(79);
        const double expected = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
        const double free = static_cast<double>(GetFreeSpace(file).value_or(0));
        // Each failed check sets a bit of its own, so one status can name several: 5 means free
        // space and volume. The highest sum, 15, stays clear of 77, 78 and 79.
        int broken = 0;
        if (free <= 0 || std::abs(free - expected) > 64.0 * 1024 * 1024) {
            std::fprintf(stderr, "free space %.0f, the file system says %.0f\n", free, expected);
            broken |= 1;
        }
        if (DiskSpaceLow(file) != (expected < 1e8)) {
            std::fprintf(stderr, "the low-space guard has no figure\n");
            broken |= 2;
        }
        const QString volume = GetVolume(file);
        // The slash added to both sides makes the match end at a whole folder name, so "/tm" is no
        // prefix of "/tmp". The root already ends in a slash and is used as it is, since "//"
        // would match nothing.
        if (volume.isEmpty() || !(temp.path() + u'/').startsWith(volume == u"/" ? volume : volume + u'/')) {
            std::fprintf(stderr, "volume \"%s\" for %s\n", qPrintable(volume), folder.constData());
            broken |= 4;
        }
        if (GetVolumeName(file).isEmpty()) {
            std::fprintf(stderr, "no volume name\n");
            broken |= 8;
        }
        std::fflush(nullptr);
        ::_exit(broken);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this has to hold before the status is
    // read. Of the special values only 77 and 78 skip the test; 79, a failed statvfs, counts as a
    // failure.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 78)
        GTEST_SKIP() << "no mount namespace to hide the mount table in here (" << WEXITSTATUS(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's lines above";
}

// ---- Unpacking ------------------------------------------------------------------

struct Entry {
    QByteArray name;
    // For a symbolic link entry this holds the path the link points to.
    QByteArray content;
    unsigned mode = 0; // with the type bits; 0 leaves the attributes alone
};

// Builds an archive from the entries in their order; a name ending in a slash becomes a folder.
// libzip does not copy the content buffers and reads them only in zip_close, so the entries must
// stay alive and unchanged until then.
bool makeZip(const QString& file, const std::vector<Entry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return false;
    for (const Entry& e : entries) {
        zip_int64_t index = -1;
        if (e.name.endsWith('/')) {
            index = zip_dir_add(archive, e.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source = zip_source_buffer(archive, e.content.constData(), e.content.size(), 0);
            index = zip_file_add(archive, e.name.constData(), source, ZIP_FL_ENC_UTF_8);
            // Entries are stored uncompressed, so their content appears byte for byte in the
            // archive. DamagedArchiveGivesFalseAfterCleanUp relies on this to find the place it
            // changes.
            if (index >= 0)
                zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
        }
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        // The Unix mode belongs in the upper 16 bits of the attributes: S_IFREG | 0755 is 0x81ED
        // and becomes 0x81ED0000.
        if (e.mode != 0)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, e.mode << 16);
    }
    return zip_close(archive) == 0;
}

// Both paths contain blanks on purpose. The destination is only named here, not created; a test
// that needs something in it beforehand makes it.
class UnZipFileTest : public FileHelpersTest {
protected:
    void SetUp() override
    {
        FileHelpersTest::SetUp();
        QDir().mkpath(path("My Downloads"));
        archive = path("My Downloads/GlimWaver update.zip");
        destination = path("Unpacked Update");
    }
    QString archive;
    QString destination;
};

TEST_F(UnZipFileTest, UnpacksWithBlanksInPathsAndRemovesMacFolder)
{
    ASSERT_TRUE(makeZip(archive,
        { { "GlimWaver/", {} }, { "GlimWaver/bin/glimwaver", "#!program", S_IFREG | 0755 },
            { "GlimWaver/Read Me.txt", "hello" }, { "__MACOSX/GlimWaver/._Read Me.txt", "junk" } }));
    // An older file is already in place and must be replaced, unlike in copyFolderItems, where the
    // existing one is kept.
    write("Unpacked Update/GlimWaver/Read Me.txt", "old");
    EXPECT_TRUE(UnZipFile(archive, destination));
    EXPECT_EQ(read(destination + "/GlimWaver/Read Me.txt"), "hello");
    EXPECT_EQ(read(destination + "/GlimWaver/bin/glimwaver"), "#!program");
    EXPECT_TRUE(QFileInfo(destination + "/GlimWaver/bin/glimwaver").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(destination + "/__MACOSX"));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(UnZipFileTest, EntriesThatWouldLeaveTheDestinationAreNeverWritten)
{
    write("outside/target.txt", "safe");
    const QByteArray escape = "../outside/escaped.txt";
    // These are different ways out: a leading "..", one hidden behind a folder ("a/../.." ends one
    // level above the destination), an absolute path, backslashes, a link entry, and a name that
    // passes through a link already on disk.
    ASSERT_TRUE(makeZip(archive,
        { { "good.txt", "good" }, { escape, "bad" }, { "a/../../outside/escaped2.txt", "bad" },
            { QFile::encodeName(path("outside/absolute.txt")), "bad" }, { "..\\outside\\win.txt", "bad" },
            { "link", QFile::encodeName(path("outside")), S_IFLNK | 0777 },
            { "through/target.txt", "bad" } }));
    QDir().mkpath(destination);
    // A link already in the destination is not passed through either.
    ASSERT_EQ(::symlink(path("outside").toLocal8Bit().constData(),
                  (destination + "/through").toLocal8Bit().constData()),
        0);
    // One refused entry makes the result false, yet the good entry is still unpacked.
    EXPECT_FALSE(UnZipFile(archive, destination));
    EXPECT_EQ(read(destination + "/good.txt"), "good");
    // exists() looks through a link and is false for a dangling one, so isSymLink() is asked as
    // well.
    EXPECT_FALSE(QFileInfo(destination + "/link").exists() || QFileInfo(destination + "/link").isSymLink());
    EXPECT_EQ(QDir(path("outside")).entryList(QDir::Files), QStringList { "target.txt" });
    EXPECT_EQ(read(path("outside/target.txt")), "safe");
}

TEST_F(UnZipFileTest, DamagedArchiveGivesFalseAfterCleanUp)
{
    const QByteArray content = "a stored entry long enough to find again in the file";
    ASSERT_TRUE(makeZip(archive, { { "file.txt", content } }));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(content);
    ASSERT_GE(at, 0);
    // Replacing one byte, the "r" of "stored", keeps every length and offset right, so the archive
    // still opens and only the checksum of the entry shows the damage.
    bytes[at + 5] = 'X'; // the CRC no longer matches
    file.seek(0);
    file.write(bytes);
    file.close();

    // A leftover Mac folder shows that the clean-up also runs when unpacking has failed.
    write("Unpacked Update/__MACOSX/._x", "junk");
    EXPECT_FALSE(UnZipFile(archive, destination));
    EXPECT_FALSE(QFileInfo::exists(destination + "/file.txt"));
    EXPECT_FALSE(QFileInfo::exists(destination + "/__MACOSX"));

    write("My Downloads/not a zip.zip", "PK but not really");
    EXPECT_FALSE(UnZipFile(path("My Downloads/not a zip.zip"), destination));
    EXPECT_TRUE(reported.isEmpty());
}

} // namespace
