/*
 * Checks that an FSRef stays tied to the file it was made from and not to a path: a rename is
 * followed, while a removal or a replacement under the same name gives an empty path and error
 * -43. Construction and GetCatalogInfo fail by throwing FSRefException; GetFolderItem leaves its
 * code in LastError, and CopyPermissions returns it.
 */
#include "platform/files/fs_ref.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString makeFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // The reference answers with canonical paths, and a temporary folder may lie behind a symbolic
    // link. The file has to exist by now, since Qt gives an empty string for a missing one.
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

TEST(FSRefTest, AFileComesBackAsItselfAndAMissingOneMakesNoReference)
{
    QTemporaryDir dir;
    const QString file = makeFile(dir.path() + "/Rain.aiff");
    FSRef ref(file);
    EXPECT_EQ(ref.GetFolderItem(), file);
    EXPECT_EQ(ref.LastError(), 0);
    EXPECT_EQ(FSRef(dir.path()).GetFolderItem(), QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_EQ(FSRef("/").GetFolderItem(), "/");

    for (const QString& missing : { dir.path() + "/gone.aiff", QString() }) {
        try {
            FSRef gone(missing);
            // Reached when the constructor does not throw; without it a missing exception would
            // pass unnoticed.
            FAIL() << missing.toStdString();
        } catch (const FSRefException& e) {
            EXPECT_EQ(e.Error(), 4);
        }
    }
}

TEST(FSRefTest, AMovedFileIsFollowedAndARemovedOneGivesFileNotFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    FSRef moved(makeFile(dir.path() + "/a.aiff"));
    ASSERT_TRUE(QFile::rename(dir.path() + "/a.aiff", dir.path() + "/sub/b.aiff"));
    EXPECT_EQ(moved.GetFolderItem(), QFileInfo(dir.path() + "/sub/b.aiff").canonicalFilePath());
    EXPECT_EQ(moved.LastError(), 0);

    FSRef removed(makeFile(dir.path() + "/c.aiff"));
    ASSERT_TRUE(QFile::remove(dir.path() + "/c.aiff"));
    EXPECT_TRUE(removed.GetFolderItem().isEmpty());
    EXPECT_EQ(removed.LastError(), -43);
    EXPECT_THROW(removed.GetCatalogInfo(), FSRefException);

    // Another file put in its place is not the one referred to.
    FSRef replaced(makeFile(dir.path() + "/d.aiff"));
    ASSERT_TRUE(QFile::remove(dir.path() + "/d.aiff"));
    // The file system may give the new file the inode number just freed, so an equal path and
    // number would not prove it is the same file.
    makeFile(dir.path() + "/d.aiff");
    EXPECT_TRUE(replaced.GetFolderItem().isEmpty());
    EXPECT_EQ(replaced.LastError(), -43);

    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    FSRef folder(dir.path() + "/folder");
    ASSERT_TRUE(QDir(dir.path()).rmdir("folder"));
    EXPECT_TRUE(folder.GetFolderItem().isEmpty());
    EXPECT_EQ(folder.LastError(), -43);
}

TEST(FSRefTest, PermissionsAreReadSetAndCopied)
{
    QTemporaryDir dir;
    FSRef source(makeFile(dir.path() + "/source"));
    FSRef target(makeFile(dir.path() + "/target"));
    EXPECT_EQ(source.SetPermissions({ 0, 0, 0640 }), 0);
    EXPECT_EQ(source.GetPermissions().mode, 0640u);
    // The zeros passed with the mode must not change the owner.
    EXPECT_EQ(source.GetPermissions().userID, static_cast<std::uint32_t>(getuid()));
    EXPECT_EQ(target.CopyPermissions(source), 0);
    EXPECT_EQ(target.GetPermissions().mode, 0640u);
    EXPECT_NE(source.GetCatalogInfo().NodeID, target.GetCatalogInfo().NodeID);

    ASSERT_TRUE(QFile::remove(dir.path() + "/source"));
    EXPECT_EQ(target.CopyPermissions(source), -43);
    // A copy that fails leaves the target's earlier mode in place.
    EXPECT_EQ(target.GetPermissions().mode, 0640u);
}
