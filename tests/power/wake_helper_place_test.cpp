#include "sleepwake/power/wake_helper_place.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

// The wake-alarm helper runs as root for whoever sits at the computer, so
// the program runs one only where nobody but root could have put another in
// its place. A helper laid out as an administrator's install lays it out
// needs root to make (the suite runs as root in CI); what a user could
// change is refused whoever makes it.
namespace {

constexpr uid_t kNobody = 65534;

class WakeHelperPlaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // folder/glimwaver-wakealarm in a folder of the temporary one, with
    // those permissions (and owners, for root).
    QString install(const QString& folder, mode_t folderMode, mode_t helperMode, uid_t folderOwner = 0,
        uid_t helperOwner = 0)
    {
        const QString inside = dir.filePath(folder);
        EXPECT_TRUE(QDir().mkpath(inside));
        const QString helper = inside + QStringLiteral("/glimwaver-wakealarm");
        QFile file(helper);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        EXPECT_EQ(::chmod(QFile::encodeName(helper).constData(), helperMode), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(inside).constData(), folderMode), 0);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(QFile::encodeName(helper).constData(), helperOwner, 0), 0);
            EXPECT_EQ(::chown(QFile::encodeName(inside).constData(), folderOwner, 0), 0);
        }
        return helper;
    }
    static bool asRoot() { return ::geteuid() == 0; }

    QTemporaryDir dir;
};

TEST_F(WakeHelperPlaceTest, OnlyAHelperNobodyButRootCanReplaceIsRun)
{
    if (!asRoot())
        GTEST_SKIP() << "an administrator's install is made by root";
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t helperMode;
        uid_t folderOwner;
        uid_t helperOwner;
        const char* refusal; // nullptr: run
    };
    const std::vector<Case> cases {
        { "root's, as installed", 0755, 0755, 0, 0, nullptr },
        { "in a folder anyone may write but nobody may move another's file in (sticky)", 01777, 0755, 0, 0,
            nullptr },
        { "one its group may rewrite", 0755, 0775, 0, 0, "may be changed by others than root" },
        { "one anyone may rewrite", 0755, 0757, 0, 0, "may be changed by others than root" },
        { "in a folder anyone may write", 0777, 0755, 0, 0, "may be changed by others than root" },
        { "in a folder its group may write", 0775, 0755, 0, 0, "may be changed by others than root" },
        { "a user's", 0755, 0755, 0, kNobody, "does not belong to root" },
        { "in a user's folder", 0755, 0755, kNobody, 0, "does not belong to root" },
        { "not a program", 0755, 0644, 0, 0, "is not a program" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString helper = install(QStringLiteral("case%1/libexec").arg(n++), c.folderMode, c.helperMode,
            c.folderOwner, c.helperOwner);
        const WakeHelperPlace::Found found = WakeHelperPlace::Find({ helper });
        if (c.refusal == nullptr) {
            EXPECT_EQ(found.path, helper);
            EXPECT_TRUE(found.why.isEmpty()) << found.why.toStdString();
        } else {
            EXPECT_TRUE(found.path.isEmpty());
            EXPECT_TRUE(found.why.contains(QLatin1String(c.refusal))) << found.why.toStdString();
            EXPECT_TRUE(found.why.contains(helper)) << found.why.toStdString();
        }
    }
}

// A link is judged by what it leads to, and the helper is run by its real
// path: a link a user may redirect is never what pkexec is handed.
TEST_F(WakeHelperPlaceTest, ALinkCountsAsTheFileItLeadsTo)
{
    if (!asRoot())
        GTEST_SKIP() << "an administrator's install is made by root";
    const QString real = install(QStringLiteral("safe"), 0755, 0755);
    const QString unsafe = install(QStringLiteral("open"), 0777, 0755);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("links"))));
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("links"))).constData(), 0777);
    const QString toReal = dir.filePath(QStringLiteral("links/to-safe"));
    const QString toUnsafe = dir.filePath(QStringLiteral("links/to-open"));
    ASSERT_TRUE(QFile::link(real, toReal));
    ASSERT_TRUE(QFile::link(unsafe, toUnsafe));
    EXPECT_EQ(WakeHelperPlace::Find({ toReal }).path, real);
    EXPECT_TRUE(WakeHelperPlace::Find({ toUnsafe }).path.isEmpty());
}

// Beside the program first, then where `make run` puts it: one that is not
// safe is passed over for the next, never run; with none, the user is told
// which one is wrong, or that none is installed.
TEST_F(WakeHelperPlaceTest, TheFirstSafePlaceIsTakenAndAnUnsafeOneIsNeverRun)
{
    const QString missing = dir.filePath(QStringLiteral("nowhere/glimwaver-wakealarm"));
    // A user's own copy: whoever made it, others than root may write its folder.
    const QString users = install(QStringLiteral("home/libexec"), 0777, 0755);

    WakeHelperPlace::Found found = WakeHelperPlace::Find({ users, missing });
    EXPECT_TRUE(found.path.isEmpty());
    EXPECT_TRUE(found.why.contains(users)) << found.why.toStdString();
    EXPECT_TRUE(found.why.contains(QLatin1String("not run"))) << found.why.toStdString();

    found = WakeHelperPlace::Find({ missing });
    EXPECT_TRUE(found.path.isEmpty());
    EXPECT_TRUE(found.why.contains(QLatin1String("not installed"))) << found.why.toStdString();

    if (!asRoot())
        return;
    const QString installed = install(QStringLiteral("usr/libexec"), 0755, 0755);
    found = WakeHelperPlace::Find({ missing, users, installed });
    EXPECT_EQ(found.path, installed);
}

} // namespace
