/*
 * Tests the update code piece by piece without a network: version comparison, parsing and judging
 * of version info, signatures, choice of server, screening of archives, and installing and
 * cleaning up versions. Several tests walk a table and print the name of the row that failed, so
 * one bad row does not hide the others. The install tests work in temporary folders: makeVersion
 * builds the input, and readAll shows which version a path leads to. Keys, signatures and zip
 * files are made afresh by the test support code.
 */
#include "../watched_fifo.h"
#include "app/update/update_check.h"
#include "app/update/update_install.h"
#include "app/update/update_server.h"
#include "app/update/update_signature.h"
#include "app/update/update_version.h"
#include "app/update/version_info.h"
#include "scripted_asker.h"
#include "services/safe_files.h"
#include "update_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// One row: a version as a server might offer it, and whether it must count as newer than the
// running one.
struct VersionCase {
    const char* offered;
    bool newer;
};

TEST(UpdateVersion, ComparesPartByPartAgainstTheRunningVersion)
{
    const VersionCase cases[] = {
        { "4.9.9.7", true },
        { "5.0", true },
        { "5", true },
        { "4.9.10", true },
        { "4.10", true },
        { "5.0.1 beta", true },
        { "4.9.9.6", false },
        { "4.9.9", false },
        { "4.9.9.6.1", false }, // parts after the fourth are ignored
        { "4.8.12", false }, // joined digits (4812) would outrank 4996
        { "4.9.8.99", false },
        { "x1", false },
        { "", false },
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(UpdateVersion::IsNewer(QString::fromLatin1(c.offered)), c.newer) << c.offered;
}

// One row: the body and HTTP status given to the parser, and whether version info must come out of
// them.
struct InfoCase {
    const char* name;
    long status;
    QByteArray body;
    bool accepted;
};

TEST(VersionInfoParsing, AcceptsOnlyWellFormedVersionInfo)
{
    // The first two rows have the same body, so the status alone must refuse the second. A slash
    // is refused in both names because it could lead out of the server's folder. In the last row
    // the 14 bytes before the x's put the body 14 bytes over the limit, while its fields are
    // otherwise well formed.
    const InfoCase cases[] = {
        { "four fields", 200, "5.0;GlimWaver;notes.txt;Debian 12", true },
        { "not 200", 404, "5.0;GlimWaver;notes.txt;Debian 12", false },
        { "no product name", 200, "5.0;Other;notes.txt;x", false },
        { "error page naming the product", 200, "<html>GlimWaver: 500 Internal Server Error</html>", false },
        { "first field not a number", 200, "latest;GlimWaver;notes.txt", false },
        { "application name with a slash", 200, "5.0;../GlimWaver;notes.txt", false },
        { "notes name with a slash", 200, "5.0;GlimWaver;../../notes.txt", false },
        { "too long", 200, "5.0;GlimWaver;" + QByteArray(kMaxVersionInfoBytes, 'x'), false },
    };
    for (const InfoCase& c : cases)
        EXPECT_EQ(ParseVersionInfo(c.body, c.status).has_value(), c.accepted) << c.name;
}

TEST(VersionInfoParsing, TrimsFieldsAndFillsTheDefaults)
{
    const QByteArray sha(64, 'A');
    // Only the blank inside the notes name is wrong here; the line end is accepted in the next
    // case.
    const auto three = ParseVersionInfo("4.9.10;GlimWaver;notes 2.txt\r\n", 200);
    // A blank is not allowed in a server name.
    EXPECT_FALSE(three.has_value());

    // Three fields are enough. Blanks around a field and the line end after the last one must go,
    // or the version and the notes name would not match below.
    const auto info = ParseVersionInfo(" 4.9.10 ;GlimWaver;notes.txt\r\n", 200);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->newVersion, QStringLiteral("4.9.10"));
    EXPECT_EQ(info->versionNotesFile, QStringLiteral("notes.txt"));
    // Without a fourth field the parser fills in this fixed text.
    EXPECT_EQ(info->OSXcompatibility, QStringLiteral("OS X v10.4.11 thru 10.7"));
    // The archive's name is the second field with ".zip" added, so the server never names the
    // archive itself.
    EXPECT_EQ(info->applicationFileNameZipped(), QStringLiteral("GlimWaver.zip"));
    EXPECT_TRUE(info->archiveSha256.isEmpty());

    // The upper-case hash and the final line end are there on purpose: they show that text keeps
    // the bytes as they came while the parsed fields are normalised. A signature would no longer
    // match changed bytes.
    const QByteArray body = "5.0.1 beta;GlimWaver;n.txt;Debian 12 and later;" + sha + "\n";
    const auto full = ParseVersionInfo(body, 200);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->OSXcompatibility, QStringLiteral("Debian 12 and later"));
    // Lower case is also what QByteArray::toHex() gives, so the two forms can be compared byte by
    // byte.
    EXPECT_EQ(full->archiveSha256, sha.toLower());
    // The folder name keeps the numbers only: "5.0.1 beta" becomes "5.0.1".
    EXPECT_EQ(full->versionFolderName(), QStringLiteral("5.0.1"));
    EXPECT_EQ(full->text, body); // the signed bytes, untouched
}

// Builds a fetch result for a server that did answer. The body is dropped unless the status is
// 200, so a judgement cannot rest on the text of an error page.
HttpFetch::Result answer(long status, const QByteArray& body)
{
    HttpFetch::Result result;
    result.status = status;
    result.ok = status == 200;
    result.body = result.ok ? body : QByteArray();
    return result;
}

TEST(UpdateJudgement, ReportsEachOutcomeForManualAndAutomaticChecks)
{
    using O = CheckJudgement::Outcome;
    // manual and skip go to JudgeCheck as they are; outcome and clearSkip are what it must give
    // back.
    struct Case {
        const char* name;
        HttpFetch::Result result;
        bool manual;
        bool skip;
        O outcome;
        bool clearSkip;
    };
    // Only the time-out flag is set, as no status ever arrived.
    HttpFetch::Result timedOut;
    timedOut.timedOut = true;
    // No answer and an empty file are Failed, while an error status is Unavailable. A skipped
    // version silences automatic checks only: the same 5.0 gives Skipped when automatic and Prompt
    // when manual. The skip is cleared just in the two rows where the offered version is not
    // newer.
    const Case cases[] = {
        { "no answer", HttpFetch::Result {}, false, false, O::Failed, false },
        { "time-out", timedOut, true, false, O::Failed, false },
        { "empty file", answer(200, ""), true, false, O::Failed, false },
        { "error page", answer(404, ""), true, true, O::Unavailable, false },
        { "same version", answer(200, "4.9.9.6;GlimWaver;n.txt"), true, true, O::UpToDate, true },
        { "older, automatic", answer(200, "4.8.12;GlimWaver;n.txt"), false, true, O::UpToDate, true },
        { "newer", answer(200, "5.0;GlimWaver;n.txt"), false, false, O::Prompt, false },
        { "newer, skipped, automatic", answer(200, "5.0;GlimWaver;n.txt"), false, true, O::Skipped, false },
        { "newer, skipped, manual", answer(200, "5.0;GlimWaver;n.txt"), true, true, O::Prompt, false },
    };
    for (const Case& c : cases) {
        const CheckJudgement judgement = JudgeCheck(c.result, c.manual, c.skip);
        EXPECT_EQ(judgement.outcome, c.outcome) << c.name;
        EXPECT_EQ(judgement.clearSkip, c.clearSkip) << c.name;
    }
}

TEST(UpdateSignature, AcceptsTheSignerAndNothingElse)
{
    // The second pair shows that a sound signature is not enough: it must belong to the key asked
    // for.
    const TestSigningKey key = MakeSigningKey();
    const TestSigningKey other = MakeSigningKey();
    const QByteArray message = "5.0;GlimWaver;notes.txt;;" + QByteArray(64, 'a');
    const QByteArray signature = Sign(key, message);
    // Ends the test if signing failed, since the changes below index into the signature.
    ASSERT_EQ(signature.size(), 64);

    EXPECT_TRUE(UpdateSignature::Verify(message, signature, key.publicKey));
    QByteArray tampered = message;
    // Turns version 5.0 into 6.0, a single changed byte.
    tampered[0] = '6';
    EXPECT_FALSE(UpdateSignature::Verify(tampered, signature, key.publicKey));
    QByteArray badSignature = signature;
    // Flips one bit and keeps the length, so only the signature check itself can notice.
    badSignature[10] = static_cast<char>(badSignature[10] ^ 1);
    EXPECT_FALSE(UpdateSignature::Verify(message, badSignature, key.publicKey));
    EXPECT_FALSE(UpdateSignature::Verify(message, signature, other.publicKey));
    // A key made by a test must not pass for the one built into the program.
    EXPECT_FALSE(UpdateSignature::Verify(message, signature, UpdateSignature::BuiltInPublicKey()));
    // One byte short of the 64 that an Ed25519 signature has.
    EXPECT_FALSE(UpdateSignature::Verify(message, signature.left(63), key.publicKey));

    // The signature file is base64 text, and a line end after it is tolerated.
    EXPECT_EQ(UpdateSignature::DecodeSignatureFile(signature.toBase64() + "\n"), signature);
    EXPECT_TRUE(UpdateSignature::DecodeSignatureFile("not base64 at all!").isEmpty());
    // Valid base64, but it decodes to 32 bytes instead of 64, so the length has to be checked
    // after decoding.
    EXPECT_TRUE(UpdateSignature::DecodeSignatureFile(signature.left(32).toBase64()).isEmpty());
}

TEST(UpdateServerSetting, TakesHttpsOnlyAndLoopbackOnlyForTests)
{
    QTemporaryDir folder;
    // A new file per case: QSettings keeps what it read of a file by name.
    int n = 0;
    // Kept outside the lambda so that the last settings file written can be read once more below.
    QString file;
    // An empty value writes no file at all, which is the case of a user without settings.
    const auto configured = [&](const QString& value) {
        file = folder.filePath(QStringLiteral("update%1.conf").arg(n++));
        if (!value.isEmpty()) {
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("[update]\nserver=" + value.toUtf8() + "\n");
        }
        return ConfiguredUpdateServer(file).folder;
    };
    EXPECT_EQ(configured(QString()), QString::fromLatin1(kDefaultUpdateFolder));
    // The missing final slash is added, since file names are appended to the folder.
    EXPECT_EQ(configured(QStringLiteral("https://updates.example.org/gw")),
        QStringLiteral("https://updates.example.org/gw/"));
    // A refused address gives an empty folder and does not fall back to the default server.
    EXPECT_TRUE(configured(QStringLiteral("http://updates.example.org/gw/")).isEmpty());
    EXPECT_TRUE(configured(QStringLiteral("https://user:pw@updates.example.org/")).isEmpty());
    // file still names the settings with the refused address; the key is the built-in one even
    // then.
    EXPECT_EQ(ConfiguredUpdateServer(file).publicKey, UpdateSignature::BuiltInPublicKey());

    // Settings that are there but cannot be read (a named pipe here) name no
    // server: nothing is asked, the start does not wait, and the user is told.
    {
        // Opening a named pipe for reading normally blocks until a writer comes, so a plain open
        // would hang here.
        const RecordedNotices told(SafeFiles::notices);
        const QString piped = folder.filePath(QStringLiteral("piped.conf"));
        const WatchedFifo fifo(piped);
        ASSERT_TRUE(fifo.made());
        EXPECT_FALSE(ConfiguredUpdateServer(piped).isValid());
        EXPECT_FALSE(fifo.waitedOn());
        // Must end the test when it fails, as the next line reads the first notice.
        ASSERT_EQ(told.notices.size(), 1u);
        EXPECT_EQ(told.notices[0].message, QStringLiteral("GlimWaver did not read its update settings."));
    }

    // 32 bytes is the size of a raw Ed25519 public key; the content does not matter because
    // nothing is verified here.
    const QByteArray key(32, 'k');
    EXPECT_TRUE(LoopbackTestServer(QStringLiteral("https://127.0.0.1:4443/Flarelet/"), {}, key).isValid());
    EXPECT_TRUE(LoopbackTestServer(QStringLiteral("https://[::1]:4443/Flarelet/"), {}, key).isValid());
    // A private network address is still not loopback, and below, loopback does not excuse plain
    // http.
    EXPECT_FALSE(LoopbackTestServer(QStringLiteral("https://10.0.0.1/Flarelet/"), {}, key).isValid());
    EXPECT_FALSE(LoopbackTestServer(QStringLiteral("https://updates.example.org/"), {}, key).isValid());
    EXPECT_FALSE(LoopbackTestServer(QStringLiteral("http://127.0.0.1/"), {}, key).isValid());

    UpdateServer server;
    server.folder = QStringLiteral("https://h/Flarelet/");
    EXPECT_EQ(server.url(QStringLiteral("a b.zip")), QStringLiteral("https://h/Flarelet/a%20b.zip"));
}

TEST(UpdateArchive, ScreensEveryEntryBeforeUnpacking)
{
    QTemporaryDir folder;
    struct Case {
        const char* name;
        ZipEntry entry;
        bool accepted;
    };
    // The leading octal digits of a mode are the Unix file type: 0100000 is a regular file, 040000
    // a folder, 0120000 a symbolic link and 010000 a pipe. A link's content is its target. Links
    // and pipes are refused by type even though their names lie inside the top folder.
    const Case cases[] = {
        { "plain file", { QStringLiteral("GlimWaver/bin/glimwaver"), "x", 0100755 }, true },
        { "folder", { QStringLiteral("GlimWaver/share/"), {}, 040755, true }, true },
        { "parent part", { QStringLiteral("GlimWaver/../x"), "x" }, false },
        { "leading parent", { QStringLiteral("../x"), "x" }, false },
        { "absolute", { QStringLiteral("/etc/x"), "x" }, false },
        { "backslash", { QStringLiteral("GlimWaver\\..\\x"), "x" }, false },
        { "outside the top folder", { QStringLiteral("Other/x"), "x" }, false },
        { "link", { QStringLiteral("GlimWaver/link"), "/etc/passwd", 0120777 }, false },
        { "pipe", { QStringLiteral("GlimWaver/fifo"), "", 010644 }, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString archive = folder.filePath(QStringLiteral("a%1.zip").arg(n++));
        // A harmless entry comes first, so screening that stopped after one entry would let the
        // bad rows through.
        ASSERT_TRUE(WriteZip(archive, { { QStringLiteral("GlimWaver/README"), "r" }, c.entry })) << c.name;
        EXPECT_EQ(UpdateInstall::ScreenArchive(archive, QStringLiteral("GlimWaver")), c.accepted) << c.name;
    }
    QFile notZip(folder.filePath(QStringLiteral("page.zip")));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write("<html>GlimWaver</html>");
    // Writes out the buffered bytes before the file is read under its name.
    notZip.close();
    EXPECT_FALSE(UpdateInstall::ScreenArchive(notZip.fileName(), QStringLiteral("GlimWaver")));
}

TEST(UpdateInstall, KnowsPackageManagedCopies)
{
    EXPECT_TRUE(UpdateInstall::IsPackageManaged(QStringLiteral("/usr/bin/glimwaver")));
    EXPECT_TRUE(UpdateInstall::IsPackageManaged(QStringLiteral("/opt/glimwaver/bin/glimwaver")));
    QTemporaryDir folder;
    EXPECT_FALSE(UpdateInstall::IsPackageManaged(folder.filePath(QStringLiteral("glimwaver"))));
}

// A folder that looks like an unpacked version.
QString makeVersion(const QString& parent, const QString& name)
{
    // The executable holds the version's name as its text, so reading it later tells which version
    // a path leads to. The file is closed when the function returns.
    const QString root = QDir(parent).filePath(name);
    QDir().mkpath(root + QStringLiteral("/bin"));
    QFile exe(root + QStringLiteral("/bin/glimwaver"));
    exe.open(QIODevice::WriteOnly);
    exe.write(name.toUtf8());
    return root;
}

// Gives an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison.
QString readAll(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

TEST(UpdateInstall, SwitchesCurrentOnlyToACompleteVersion)
{
    QTemporaryDir data;
    QTemporaryDir work;
    const QString first = UpdateInstall::Install(makeVersion(work.path(), QStringLiteral("a")), QStringLiteral("5.0"), data.path());
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(readAll(first), QStringLiteral("a"));
    const QString second = UpdateInstall::Install(makeVersion(work.path(), QStringLiteral("b")), QStringLiteral("5.1"), data.path());
    EXPECT_EQ(readAll(second), QStringLiteral("b"));
    // As a link, "current" can change to another version without any files of that version being
    // copied.
    EXPECT_TRUE(QFileInfo(data.filePath(QStringLiteral("current"))).isSymLink());

    // No executable: nothing moves and "current" stays.
    const QString broken = QDir(work.path()).filePath(QStringLiteral("broken"));
    QDir().mkpath(broken);
    EXPECT_TRUE(UpdateInstall::Install(broken, QStringLiteral("6.0"), data.path()).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(broken));
    // Still "b": the failed install left the last good version in use.
    EXPECT_EQ(readAll(data.filePath(QStringLiteral("current/bin/glimwaver"))), QStringLiteral("b"));
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("versions/6.0"))));

    // "current" that cannot be replaced (a real folder): the new version goes back.
    QTemporaryDir other;
    // The inner folder keeps "current" from being empty, so neither rmdir nor a rename over it can
    // take it away.
    QDir().mkpath(other.filePath(QStringLiteral("current/x")));
    const QString c = makeVersion(work.path(), QStringLiteral("c"));
    EXPECT_TRUE(UpdateInstall::Install(c, QStringLiteral("7.0"), other.path()).isEmpty());
    // The folder is found where it was before the call, so the same install can be tried again.
    EXPECT_TRUE(QFileInfo::exists(c + QStringLiteral("/bin/glimwaver")));
    EXPECT_FALSE(QFileInfo::exists(other.filePath(QStringLiteral("versions/7.0"))));
}

TEST(UpdateInstall, RemovesOnlyOldVersionsItMade)
{
    QTemporaryDir data;
    QTemporaryDir work;
    // The order matters: 5.2 is installed last and is therefore the current version.
    UpdateInstall::Install(makeVersion(work.path(), QStringLiteral("a")), QStringLiteral("5.0"), data.path());
    UpdateInstall::Install(makeVersion(work.path(), QStringLiteral("b")), QStringLiteral("5.1"), data.path());
    UpdateInstall::Install(makeVersion(work.path(), QStringLiteral("c")), QStringLiteral("5.2"), data.path());
    const QDir versions(data.filePath(QStringLiteral("versions")));
    // Put there by hand and not by Install, so clean-up must not take it for its own.
    makeVersion(versions.path(), QStringLiteral("unmarked"));
    // Stands for what an interrupted download leaves behind; it is not empty, so removal has to go
    // into it.
    QDir().mkpath(versions.filePath(QStringLiteral(".staging-abc/unpacked")));
    // A link in versions/ is removed as a link; its target stays.
    QTemporaryDir outside;
    makeVersion(outside.path(), QStringLiteral("keep"));
    // The link's name matches the staging folders, so clean-up does pick it. Following it would
    // delete files outside the data folder.
    std::filesystem::create_directory_symlink(outside.filePath(QStringLiteral("keep")).toStdString(),
        versions.filePath(QStringLiteral(".staging-link")).toStdString());

    // The running version is 5.1 and the current one 5.2, so each survives for a reason of its own
    // and only 5.0 has none.
    UpdateInstall::RemoveOldVersions(data.path(), versions.filePath(QStringLiteral("5.1/bin/glimwaver")));

    EXPECT_FALSE(versions.exists(QStringLiteral("5.0")));
    EXPECT_TRUE(versions.exists(QStringLiteral("5.1"))); // running
    EXPECT_TRUE(versions.exists(QStringLiteral("5.2"))); // current
    EXPECT_TRUE(versions.exists(QStringLiteral("unmarked")));
    EXPECT_FALSE(versions.exists(QStringLiteral(".staging-abc")));
    // exists() follows links and is also false for a dangling one. The next line shows that the
    // target is still there, so together they prove that the link itself is gone.
    EXPECT_FALSE(QFileInfo::exists(versions.filePath(QStringLiteral(".staging-link"))));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep/bin/glimwaver"))));
}

} // namespace
