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
// its place. Only root can lay a helper out as an administrator's install
// does, so the walk is told to trust the tests' own account as it trusts
// root: run by any user, the tests' files stand for root's. Only a file of
// another account (given away with chown) needs root to make.
namespace {

constexpr uid_t kNobody = 65534;

class WakeHelperPlaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // folder/glimwaver-wakealarm in a folder of the temporary one, with
    // those permissions, each given to another account when asked (as root).
    QString install(const QString& folder, mode_t folderMode, mode_t helperMode, bool othersFolder = false,
        bool othersHelper = false)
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
        if (othersHelper) {
            EXPECT_EQ(::chown(QFile::encodeName(helper).constData(), kNobody, 0), 0);
        }
        if (othersFolder) {
            EXPECT_EQ(::chown(QFile::encodeName(inside).constData(), kNobody, 0), 0);
        }
        return helper;
    }
    static bool asRoot() { return ::geteuid() == 0; }
    // Root alone for root, as the program trusts; the tests' own account
    // beside root for any other user.
    static uid_t trusted() { return asRoot() ? WakeHelperPlace::kRootOnly : ::geteuid(); }

    QTemporaryDir dir;
};

TEST_F(WakeHelperPlaceTest, OnlyAHelperNobodyButRootCanReplaceIsRun)
{
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t helperMode;
        bool othersFolder;
        bool othersHelper;
        const char* refusal; // nullptr: run
    };
    const std::vector<Case> cases {
        { "root's, as installed", 0755, 0755, false, false, nullptr },
        { "in a folder anyone may write but nobody may move another's file in (sticky)", 01777, 0755, false,
            false, nullptr },
        { "one its group may rewrite", 0755, 0775, false, false, "may be changed by others than root" },
        { "one anyone may rewrite", 0755, 0757, false, false, "may be changed by others than root" },
        { "in a folder anyone may write", 0777, 0755, false, false, "may be changed by others than root" },
        { "in a folder its group may write", 0775, 0755, false, false, "may be changed by others than root" },
        { "a user's", 0755, 0755, false, true, "does not belong to root" },
        { "in a user's folder", 0755, 0755, true, false, "does not belong to root" },
        { "not a program", 0755, 0644, false, false, "is not a program" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if ((c.othersFolder || c.othersHelper) && !asRoot())
            continue; // only root gives a file to another account
        const QString helper = install(QStringLiteral("case%1/libexec").arg(n++), c.folderMode, c.helperMode,
            c.othersFolder, c.othersHelper);
        const WakeHelperPlace::Found found = WakeHelperPlace::Find({ helper }, false, {}, trusted());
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

// The account trusted beside root counts as root, and no other: a helper of
// another account (made by root) or of the tests' own (made by anyone) is run
// when the walk trusts that account, and refused by the program's walk,
// which trusts root alone.
TEST_F(WakeHelperPlaceTest, OnlyTheTrustedAccountCountsAsRoot)
{
    const QString helper = install(QStringLiteral("account/libexec"), 0755, 0755, false, asRoot());
    const uid_t owner = asRoot() ? kNobody : ::geteuid();

    WakeHelperPlace::Found found = WakeHelperPlace::Find({ helper }, false, {}, owner);
    EXPECT_EQ(found.path, helper) << found.why.toStdString();

    found = WakeHelperPlace::Find({ helper }, false, {});
    EXPECT_TRUE(found.path.isEmpty());
    EXPECT_TRUE(found.why.contains(QLatin1String("does not belong to root."))) << found.why.toStdString();
}

// pkexec takes the polkit action only for the very path the action names,
// so a helper reached through links is handed over by the path it was looked
// for at, not by its real one, and only when nobody but root could redirect
// any link on the way: each link, its folder and where it leads are held to
// the helper's own rule.
TEST_F(WakeHelperPlaceTest, AHelperBehindLinksIsHandedOverByTheNamedPathWhenOnlyRootCanRedirectThem)
{
    const QString real = install(QStringLiteral("real/libexec"), 0755, 0755);
    const QString open = install(QStringLiteral("open/libexec"), 0777, 0755);
    const auto folder = [this](const char* name, mode_t mode) {
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    };
    const QString roots = folder("links", 0755);
    const QString anyones = folder("anyones", 0777);
    const QString sticky = folder("sticky", 01777);
    // An install prefix that is a link to the real one, as /usr/local may be.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real")), roots + QStringLiteral("/prefix")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../real/libexec/glimwaver-wakealarm"), roots + QStringLiteral("/relative")));
    ASSERT_TRUE(QFile::link(roots + QStringLiteral("/prefix"), roots + QStringLiteral("/chained")));
    ASSERT_TRUE(QFile::link(open, roots + QStringLiteral("/to-open")));
    ASSERT_TRUE(QFile::link(real, anyones + QStringLiteral("/to-real")));
    if (asRoot()) {
        ASSERT_TRUE(QFile::link(real, sticky + QStringLiteral("/users")));
        ASSERT_EQ(::lchown(QFile::encodeName(sticky + QStringLiteral("/users")).constData(), kNobody, 0), 0);
    }
    ASSERT_TRUE(QFile::link(roots + QStringLiteral("/loop"), roots + QStringLiteral("/loop")));

    struct Case {
        const char* name;
        QString place;
        const char* refusal; // nullptr: handed over as named
        bool givenAway = false; // made by root only
    };
    const std::vector<Case> cases {
        { "a linked prefix", roots + QStringLiteral("/prefix/libexec/glimwaver-wakealarm"), nullptr },
        { "a link with a relative way", roots + QStringLiteral("/relative"), nullptr },
        { "a link to a link", roots + QStringLiteral("/chained/libexec/glimwaver-wakealarm"), nullptr },
        { "a link to a helper others may replace", roots + QStringLiteral("/to-open"),
            "may be changed by others than root" },
        { "a link others may replace", anyones + QStringLiteral("/to-real"),
            "may be changed by others than root" },
        { "a user's link where only its owner may replace it", sticky + QStringLiteral("/users"),
            "does not belong to root", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.givenAway && !asRoot())
            continue;
        const WakeHelperPlace::Found found = WakeHelperPlace::Find({ c.place }, false, {}, trusted());
        if (c.refusal == nullptr) {
            EXPECT_EQ(found.path, c.place);
            EXPECT_TRUE(found.why.isEmpty()) << found.why.toStdString();
        } else {
            EXPECT_TRUE(found.path.isEmpty()) << found.path.toStdString();
            EXPECT_TRUE(found.why.contains(QLatin1String(c.refusal))) << found.why.toStdString();
        }
    }
    // A link that leads to itself is never a helper.
    EXPECT_FALSE(WakeHelperPlace::Unsafe(roots + QStringLiteral("/loop"), trusted()).isEmpty());
}

// An installed program knows its helper's place by its real path, while its
// install may have named the prefix through a link (/usr/local leading
// elsewhere) in the action, and pkexec compares the path it is handed with
// the action's letter for letter: the helper is handed over by the path the
// action names, when that leads to the very file found and only root could
// redirect it; otherwise as found.
TEST_F(WakeHelperPlaceTest, TheHelperIsHandedOverByThePathItsActionNames)
{
    const QString real = install(QStringLiteral("real/libexec"), 0755, 0755);
    const QString other = install(QStringLiteral("other/libexec"), 0755, 0755);
    for (const auto& [name, mode] : { std::pair { "links", 0755 }, std::pair { "anyones", 0777 } }) {
        const QString folder = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)), 0);
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real")), folder + QStringLiteral("/prefix")));
    }
    const QString named = dir.filePath(QStringLiteral("links/prefix/libexec/glimwaver-wakealarm"));
    const auto action = [this](const char* file, const QString& program) {
        const QString path = dir.filePath(QLatin1String(file));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<policyconfig>\n"
                               "  <action id=\"io.glimwaver.wakealarm\">\n"
                               "    <annotate key=\"org.freedesktop.policykit.exec.path\">%1</annotate>\n"
                               "  </action>\n</policyconfig>\n")
                    .arg(program)
                    .toUtf8());
        return path;
    };
    const QString byLink = action("by-link.policy", named);
    const QString byOpenLink = action("by-open-link.policy", dir.filePath(QStringLiteral("anyones/prefix/libexec/glimwaver-wakealarm")));
    const QString another = action("another.policy", other);
    const QString none = dir.filePath(QStringLiteral("none.policy"));

    struct Case {
        const char* name;
        QStringList actions;
        QString handed;
    };
    const std::vector<Case> cases {
        { "named through a link only root may change", { byLink }, named },
        { "after an action that is not there", { none, byLink }, named },
        { "named through a link others may redirect", { byOpenLink }, real },
        { "naming another helper", { another }, real },
        { "none", {}, real },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WakeHelperPlace::Found found = WakeHelperPlace::Find({ real }, true, c.actions, trusted());
        EXPECT_EQ(found.path.toStdString(), c.handed.toStdString());
    }
}

// Beside the program first, then where `make run` puts it: one that is not
// safe is passed over for the next, never run; with none, the user is told
// which one is wrong, or that none is installed.
TEST_F(WakeHelperPlaceTest, TheFirstSafePlaceIsTakenAndAnUnsafeOneIsNeverRun)
{
    const QString missing = dir.filePath(QStringLiteral("nowhere/glimwaver-wakealarm"));
    // A user's own copy: whoever made it, others than root may write its folder.
    const QString users = install(QStringLiteral("home/libexec"), 0777, 0755);

    WakeHelperPlace::Found found = WakeHelperPlace::Find({ users, missing }, false, {}, trusted());
    EXPECT_TRUE(found.path.isEmpty());
    EXPECT_TRUE(found.why.contains(users)) << found.why.toStdString();
    EXPECT_TRUE(found.why.contains(QLatin1String("not run"))) << found.why.toStdString();

    found = WakeHelperPlace::Find({ missing });
    EXPECT_TRUE(found.path.isEmpty());
    EXPECT_TRUE(found.why.contains(QLatin1String("not installed"))) << found.why.toStdString();

    // Where none is: an installed program names the helper its install
    // puts beside it, not the build's script; one run from the build, how
    // to install it for `make run`.
    const QString beside = dir.filePath(QStringLiteral("prefix/libexec/glimwaver-wakealarm"));
    found = WakeHelperPlace::Find({ beside, missing }, true);
    EXPECT_TRUE(found.why.contains(beside + QStringLiteral(" is not installed"))) << found.why.toStdString();
    EXPECT_FALSE(found.why.contains(QLatin1String("scripts/"))) << found.why.toStdString();
    EXPECT_FALSE(found.why.contains(missing)) << found.why.toStdString();
    found = WakeHelperPlace::Find({ missing }, false);
    EXPECT_TRUE(found.why.contains(QLatin1String("scripts/install-wake-helper.sh"))) << found.why.toStdString();

    const QString installed = install(QStringLiteral("usr/libexec"), 0755, 0755);
    found = WakeHelperPlace::Find({ missing, users, installed }, false, {}, trusted());
    EXPECT_EQ(found.path, installed);
}

} // namespace
