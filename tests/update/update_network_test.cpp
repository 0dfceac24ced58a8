/*
 * Runs update checks, downloads and installs against a real HTTPS server on the loopback address.
 * The fixture makes a certificate, a server and a signing key for each test, and publish() puts a
 * signed release on that server. Results come as signals, so a test connects first, then starts
 * the work, then lets spinUntil run the event loop until the result is there or its time is up.
 * Other tests stall, tamper with or cancel a transfer and check that nothing is left in the data
 * folder.
 */
#include "app/update/update_check.h"
#include "app/update/update_download.h"
#include "app/update/update_install.h"
#include "app/update/update_signature.h"
#include "https_test_server.h"
#include "update_test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test a server, a key and a temporary folder of its own. A failed assertion in SetUp
// keeps the test body from running.
class UpdateServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each step needs the one before: the server needs the certificate, and its address is
        // known only once it has a port.
        certificate = MakeTestCertificate(folder.path(), QStringLiteral("server"));
        ASSERT_FALSE(certificate.certificateFile.isEmpty());
        https = std::make_unique<HttpsTestServer>(certificate);
        ASSERT_NE(https->port(), 0);
        key = MakeSigningKey();
        // The test's own certificate serves as the authority, and the test key takes the place of
        // the built-in one.
        server = LoopbackTestServer(https->folder(), certificate.certificateFile, key.publicKey);
        ASSERT_TRUE(server.isValid());
    }

    // Publishes a release: the archive, the version info naming its hash,
    // and the signature of the version info under key.
    QByteArray publish(const QByteArray& archive, const TestSigningKey& signer)
    {
        // The hash is the fifth field. The signature covers this text and the text covers the
        // archive, so signing the info vouches for both.
        const QByteArray info = "5.0;GlimWaver;notes.txt;Debian 12;"
            + QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex() + "\n";
        https->serve(QStringLiteral("/Flarelet/versionInfo.txt"), { 200, info });
        // Signed over the exact bytes served, line end included.
        https->serve(QStringLiteral("/Flarelet/versionInfo.sig"), { 200, Sign(signer, info).toBase64() + "\n" });
        https->serve(QStringLiteral("/Flarelet/GlimWaver.zip"), { 200, archive });
        // Handed back so that a test can parse the info without fetching it.
        return info;
    }

    QByteArray goodArchive()
    {
        // EXPECT is used in the helpers that return a value, because ASSERT works only in
        // functions returning void.
        const QString file = folder.filePath(QStringLiteral("release.zip"));
        EXPECT_TRUE(WriteZip(file,
            { { QStringLiteral("GlimWaver/"), {}, 040755, true },
                { QStringLiteral("GlimWaver/bin/glimwaver"), "#!/bin/sh\necho 5.0\n", 0100755 },
                { QStringLiteral("GlimWaver/share/readme.txt"), "new" } }));
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }

    // Checks, then downloads what the check found; the reason of a failure,
    // or "ready".
    QString download(UpdateDownload& downloader, const QString& data)
    {
        // Runs a manual check first, so the download uses version info that came over the network,
        // as in the program.
        UpdateCheck check;
        std::optional<CheckJudgement> judgement;
        QObject::connect(&check, &UpdateCheck::finished,
            [&](const HttpFetch::Result& a, bool manual) { judgement = JudgeCheck(a, manual, false); });
        check.start(server, true);
        spinUntil([&] { return judgement.has_value(); });
        EXPECT_TRUE(judgement && judgement->outcome == CheckJudgement::Outcome::Prompt);
        // Guards the use of the optional below, since a failed EXPECT does not stop the function.
        if (!judgement || !judgement->info)
            return QStringLiteral("no check");
        QString outcome;
        // Connected before start(), so that no early signal is missed.
        QObject::connect(&downloader, &UpdateDownload::ready, [&] { outcome = QStringLiteral("ready"); });
        QObject::connect(&downloader, &UpdateDownload::failed, [&](const QString& reason) { outcome = reason; });
        downloader.start(server, *judgement->info, data);
        spinUntil([&] { return !outcome.isEmpty(); });
        // Empty if neither signal came in time, which matches no expected reason.
        return outcome;
    }

    // Hidden is needed because names starting with a dot are hidden on Unix; without it the list
    // would be empty every time and the checks would prove nothing. A missing versions folder
    // counts as nothing left.
    bool stagingLeft(const QString& data)
    {
        return !QDir(data + QStringLiteral("/versions"))
                    .entryList({ QStringLiteral(".staging-*") }, QDir::AllEntries | QDir::Hidden)
                    .isEmpty();
    }

    // Members are destroyed in reverse order, so the server stops before the folder with its
    // certificate is removed.
    QTemporaryDir folder;
    TestCertificate certificate;
    std::unique_ptr<HttpsTestServer> https;
    TestSigningKey key;
    UpdateServer server;
};

TEST_F(UpdateServerTest, ManualCheckFindsTheNewVersionWhileTheLoopRuns)
{
    publish(goodArchive(), key);
    UpdateCheck check;
    std::optional<HttpFetch::Result> answer;
    QObject::connect(&check, &UpdateCheck::finished, [&](const HttpFetch::Result& a, bool) { answer = a; });
    check.start(server, true);
    spinUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->ok);
    const CheckJudgement judgement = JudgeCheck(*answer, true, false);
    ASSERT_EQ(judgement.outcome, CheckJudgement::Outcome::Prompt);
    EXPECT_EQ(judgement.info->OSXcompatibility, QStringLiteral("Debian 12"));
    // The whole list is compared: a check asks for the version info alone, and the signature and
    // archive wait for the download.
    EXPECT_EQ(https->requested(), QStringList { QStringLiteral("/Flarelet/versionInfo.txt") });
}

TEST_F(UpdateServerTest, RefusesAServerItCannotVerify)
{
    publish(goodArchive(), key);
    UpdateServer untrusted = server;
    untrusted.caFile.clear(); // the system's authorities do not know the test's certificate
    UpdateCheck check;
    std::optional<HttpFetch::Result> answer;
    QObject::connect(&check, &UpdateCheck::finished, [&](const HttpFetch::Result& a, bool) { answer = a; });
    check.start(untrusted, true);
    spinUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->ok);
    // The connection ends before any HTTP status, so this is Failed and not Unavailable.
    EXPECT_EQ(JudgeCheck(*answer, true, false).outcome, CheckJudgement::Outcome::Failed);
}

TEST_F(UpdateServerTest, AutomaticCheckGivesUpAfterItsTimeOutAndTheLoopKeepsRunning)
{
    // The third value makes the path stall: the headers go out and the body never follows.
    https->serve(QStringLiteral("/Flarelet/versionInfo.txt"), { 200, "5.0;GlimWaver;n.txt", true });
    UpdateCheck check;
    std::optional<HttpFetch::Result> answer;
    QObject::connect(&check, &UpdateCheck::finished, [&](const HttpFetch::Result& a, bool) { answer = a; });
    check.start(server, false);
    const int ticks = spinUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->timedOut);
    EXPECT_EQ(JudgeCheck(*answer, false, false).outcome, CheckJudgement::Outcome::Failed);
    // Five seconds make about 100 ticks; 40 leaves room for a slow machine, while a check that
    // blocked the loop would give far fewer.
    EXPECT_GT(ticks, 40); // about five seconds of 50 ms ticks went by during the wait
}

TEST_F(UpdateServerTest, FetchStopsWithoutProgressOrPastItsSize)
{
    https->serve(QStringLiteral("/Flarelet/stalled.zip"), { 200, QByteArray(5000, 'z'), true });
    https->serve(QStringLiteral("/Flarelet/versionInfo.txt"), { 200, "5.0;GlimWaver;" + QByteArray(20000, 'x') });
    QObject context;
    // Each call below sets one limit and passes 0 for the other, so a result speaks for one limit
    // only.
    const auto fetch = [&](const QString& name, int stallSeconds, qint64 maxBytes) {
        HttpFetch fetcher(&context);
        std::optional<HttpFetch::Result> result;
        HttpFetch::Request request;
        request.url = server.url(name);
        request.caFile = server.caFile;
        request.stallSeconds = stallSeconds;
        request.maxBytes = maxBytes;
        fetcher.start(request, {}, [&](const HttpFetch::Result& r) { result = r; });
        spinUntil([&] { return result.has_value(); });
        return result.value_or(HttpFetch::Result {});
    };
    const HttpFetch::Result stalled = fetch(QStringLiteral("stalled.zip"), 2, 0);
    EXPECT_TRUE(stalled.timedOut);
    EXPECT_FALSE(stalled.ok);
    // The body is 14 + 20000 = 20014 bytes. The test holds only while the limit is lower than
    // that.
    const HttpFetch::Result tooLong = fetch(QStringLiteral("versionInfo.txt"), 0, kMaxVersionInfoBytes);
    EXPECT_FALSE(tooLong.ok);
    // The status came with the headers, before the body grew too long. So the result is not ok in
    // spite of its 200, and is judged Unavailable because the server did answer.
    EXPECT_EQ(tooLong.status, 200);
    EXPECT_EQ(JudgeCheck(tooLong, true, false).outcome, CheckJudgement::Outcome::Unavailable);
}

TEST_F(UpdateServerTest, CancelledCheckReportsNothing)
{
    // Stalled, so the check cannot finish by itself before it is cancelled.
    https->serve(QStringLiteral("/Flarelet/versionInfo.txt"), { 200, "5.0;GlimWaver;n.txt", true });
    UpdateCheck check;
    bool finished = false;
    QObject::connect(&check, &UpdateCheck::finished, [&] { finished = true; });
    check.start(server, true);
    // Waits until the server has seen the request, so that cancel() meets a transfer under way and
    // not one still to begin.
    spinUntil([&] { return https->requested().size() == 1; });
    check.cancel();
    // Must hold at once, without another turn of the event loop.
    EXPECT_FALSE(check.running());
    spinUntil([] { return false; }, 300); // let anything queued arrive
    EXPECT_FALSE(finished);
}

TEST_F(UpdateServerTest, DownloadsVerifiesAndInstallsIntoTheDataFolder)
{
    publish(goodArchive(), key);
    https->serve(QStringLiteral("/Flarelet/notes.txt"), { 200, "What is new" });
    QTemporaryDir data;
    UpdateDownload downloader;
    qint64 received = 0;
    QObject::connect(&downloader, &UpdateDownload::progress, [&](qint64 r, qint64) { received = r; });
    ASSERT_EQ(download(downloader, data.path()), QStringLiteral("ready"));
    EXPECT_GT(received, 0);
    EXPECT_TRUE(downloader.isReady());
    // Ready means unpacked and verified only; "current" appears with install().
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("current"))));

    const QString executable = downloader.install();
    ASSERT_FALSE(executable.isEmpty());
    EXPECT_EQ(executable, data.filePath(QStringLiteral("current/bin/glimwaver")));
    QFile exe(executable);
    ASSERT_TRUE(exe.open(QIODevice::ReadOnly));
    EXPECT_EQ(exe.readAll(), QByteArray("#!/bin/sh\necho 5.0\n"));
    EXPECT_TRUE(QFileInfo(executable).isExecutable());
    // The archive's top folder gives way to the version: GlimWaver/share/readme.txt becomes
    // versions/5.0/share/readme.txt.
    EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("versions/5.0/share/readme.txt"))));
    EXPECT_FALSE(stagingLeft(data.path()));

    NotesFetch notes;
    std::optional<QString> text;
    QObject::connect(&notes, &NotesFetch::finished, [&](const QString& t) { text = t; });
    notes.start(server, QStringLiteral("notes.txt"));
    spinUntil([&] { return text.has_value(); });
    EXPECT_EQ(text.value_or(QString()), QStringLiteral("What is new"));
}

TEST_F(UpdateServerTest, InstallsNothingFromAnUnprovenRelease)
{
    struct Case {
        const char* name;
        // Sets up the whole server for its row. Every one starts with publish(), so nothing
        // carries over from the row before.
        std::function<void()> tamper;
        const char* reason;
    };
    const QByteArray archive = goodArchive();
    const TestSigningKey stranger = MakeSigningKey();
    const Case cases[] = {
        { "signed by another key", [&] { publish(archive, stranger); }, "Download failed" },
        { "archive changed after signing",
            [&] {
                publish(archive, key);
                QByteArray changed = archive;
                // Flips one bit in the middle. The size stays the same, so only the hash can give
                // the change away.
                changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 0x20);
                https->serve(QStringLiteral("/Flarelet/GlimWaver.zip"), { 200, changed });
            },
            "Download failed" },
        { "archive missing", [&] {
              publish(archive, key);
              // Info and signature stay good; the body names the product, so the status has to
              // decide.
              https->serve(QStringLiteral("/Flarelet/GlimWaver.zip"), { 404, "<html>GlimWaver</html>" });
          },
            "Download failed" },
        { "signed page that is no zip", [&] { publish("<html>GlimWaver</html>", key); }, "Can't unzip downloaded file" },
    };
    for (const Case& c : cases) {
        c.tamper();
        QTemporaryDir data;
        UpdateDownload downloader;
        EXPECT_EQ(download(downloader, data.path()), QString::fromLatin1(c.reason)) << c.name;
        EXPECT_FALSE(downloader.isReady()) << c.name;
        // install() must refuse after a failed download instead of using what was fetched.
        EXPECT_TRUE(downloader.install().isEmpty()) << c.name;
        EXPECT_FALSE(stagingLeft(data.path())) << c.name;
        EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("current")))) << c.name;
    }
}

TEST_F(UpdateServerTest, ConnectionFailureGivesItsCodeThenDownloadFailed)
{
    // Takes the info straight from publish(), because a check against the untrusted server would
    // fail before any download began.
    const auto info = ParseVersionInfo(publish(goodArchive(), key), 200);
    ASSERT_TRUE(info.has_value());
    UpdateServer untrusted = server;
    untrusted.caFile.clear();
    QTemporaryDir data;
    UpdateDownload downloader;
    QStringList events;
    QObject::connect(&downloader, &UpdateDownload::socketError, [&](int code) { events << QString::number(code); });
    QObject::connect(&downloader, &UpdateDownload::failed, [&](const QString& reason) { events << reason; });
    downloader.start(untrusted, *info, data.path());
    spinUntil([&] { return events.size() >= 2; });
    ASSERT_EQ(events.size(), 2);
    // toInt() gives 0 for text that is no number, so this also shows that the code came before the
    // reason.
    EXPECT_NE(events.at(0).toInt(), 0);
    EXPECT_EQ(events.at(1), QStringLiteral("Download failed"));
    EXPECT_FALSE(stagingLeft(data.path()));
}

TEST_F(UpdateServerTest, CancelAfterReadyRemovesTheUnpackedVersion)
{
    publish(goodArchive(), key);
    QTemporaryDir data;
    UpdateDownload downloader;
    ASSERT_EQ(download(downloader, data.path()), QStringLiteral("ready"));
    // The unpacked version waits in the staging folder until install() or cancel(); this also
    // shows that the next check has something to find missing.
    EXPECT_TRUE(stagingLeft(data.path()));
    downloader.cancel();
    EXPECT_FALSE(stagingLeft(data.path()));
    EXPECT_TRUE(downloader.install().isEmpty());
}

} // namespace
