/*
 * Runs the update flow from check to installation against an HTTPS server inside the test, with
 * real windows whose buttons are clicked by simulated mouse. A test publishes a signed version
 * description, notes and an archive, makes a flow and starts a check, then runs the event loop
 * until a window or signal shows the next stage. The two option switches are shared between test
 * and flow, so their changes can be read on both sides. Message boxes are answered by a scripted
 * asker and the launch is only recorded, so no step waits for a person.
 */
#include "app/info_windows/info_windows.h"
#include "app/info_windows/update_flow.h"
#include "app/info_windows/update_windows.h"
#include "core/program_options.h"
#include "scripted_asker.h"
#include "services/safe_files.h"
#include "update/https_test_server.h"
#include "update/update_test_support.h"
#include "watched_fifo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class UpdateFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the server starts with the certificate, and the update address is
        // built from the running server, the certificate file and the public key.
        certificate = MakeTestCertificate(folder.path(), QStringLiteral("server"));
        https = std::make_unique<HttpsTestServer>(certificate);
        key = MakeSigningKey();
        server = LoopbackTestServer(https->folder(), certificate.certificateFile, key.publicKey);
        // A failed assertion in SetUp skips the test body, so no test runs without a usable
        // server.
        ASSERT_TRUE(server.isValid());
        // Automatic checks start switched on and no version is skipped; tests that need something
        // else change it after this.
        options.setCheckForNewVersion(true);
        options.setSkipVersionCheck(false);
    }
    void TearDown() override
    {
        // The switches are stored, so they are put back to off for the tests that follow.
        options.setCheckForNewVersion(false);
        options.setSkipVersionCheck(false);
    }

    // Builds a flow that works in the temporary data folder. The default executable lies inside
    // that folder, which lets the flow offer a download; a test passes another path to be treated
    // as an installed package.
    std::unique_ptr<UpdateFlow> makeFlow(const QString& executable = QString())
    {
        auto flow = std::make_unique<UpdateFlow>(server, data.path(),
            executable.isEmpty() ? QDir(data.path()).filePath(QStringLiteral("running/bin/glimwaver"))
                                 : executable,
            options);
        // The launcher notes the path and reports success without starting a program. It captures
        // the fixture, so the flow must not outlive the test.
        flow->setLauncher([this](const QString& program) {
            launched = program;
            return true;
        });
        return flow;
    }

    // Puts a complete release on the server. Calling it again replaces the four replies, which
    // also restores those a test has altered.
    void publish(const QByteArray& version)
    {
        const QString file = folder.filePath(QStringLiteral("release.zip"));
        // 0100755 is the Unix mode of a regular file that can be executed.
        WriteZip(file, { { QStringLiteral("GlimWaver/bin/glimwaver"), "new", 0100755 } });
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        // The file is read back because the hash must be taken over the very bytes that are
        // served.
        const QByteArray archive = in.readAll();
        // publish("5.0") gives "5.0;GlimWaver;notes.txt;;" followed by 64 hex digits. The field
        // before the hash is empty.
        const QByteArray info = version + ";GlimWaver;notes.txt;;"
            + QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();
        https->serve(QStringLiteral("/Flarelet/versionInfo.txt"), { 200, info });
        // The signature covers exactly the bytes of info, so a change to the description alone
        // makes it invalid.
        https->serve(QStringLiteral("/Flarelet/versionInfo.sig"), { 200, Sign(key, info).toBase64() });
        https->serve(QStringLiteral("/Flarelet/GlimWaver.zip"), { 200, archive });
        https->serve(QStringLiteral("/Flarelet/notes.txt"), { 200, "Faster moods." });
    }

    // One folder holds the server's material and the other is the flow's own data folder, so what
    // the flow writes can be examined by itself.
    QTemporaryDir folder;
    QTemporaryDir data;
    TestCertificate certificate;
    std::unique_ptr<HttpsTestServer> https;
    TestSigningKey key;
    UpdateServer server;
    // The core's owner of the two stored switches, which the flow changes
    // only through its commands (each heard as a signal).
    ProgramOptions options;
    QString launched;
};

TEST_F(UpdateFlowTest, ManualCheckSaysUpToDateAndClearsTheSkip)
{
    publish("4.9.9.6");
    options.setSkipVersionCheck(true);
    auto flow = makeFlow();
    flow->DoCheck(true);
    ASSERT_NE(flow->checkWindow(), nullptr);
    // The window is filled before DoCheck returns, since no events have run yet.
    EXPECT_EQ(flow->checkWindow()->summaryMsg()->text(), QStringLiteral("Checking for updates!"));
    EXPECT_EQ(flow->checkWindow()->CloseWindowButton()->text(), QStringLiteral("Cancel"));
    // The button changes to OK when the result is in, so its text serves as the sign that the
    // check has ended.
    spinUntil([&] { return flow->checkWindow()->CloseWindowButton()->text() == QLatin1String("OK"); });
    EXPECT_EQ(flow->checkWindow()->summaryMsg()->text(), QStringLiteral("You're up to date!"));
    EXPECT_EQ(flow->checkWindow()->detailsMsg()->text(),
        QStringLiteral("GlimWaver v4.9.9.6 is currently the newest version available."));
    // A check asked for by the user puts the skip off even when there is no newer version.
    EXPECT_FALSE(options.skipVersionCheck());
}

TEST_F(UpdateFlowTest, AutomaticCheckRunsOnlyWhenSwitchedOnAndStaysSilentWhenUpToDate)
{
    publish("4.9.9.6");
    options.setCheckForNewVersion(false);
    auto flow = makeFlow();
    int started = 0;
    int ended = 0;
    QObject::connect(flow.get(), &UpdateFlow::automaticCheckStarted, [&] { ++started; });
    QObject::connect(flow.get(), &UpdateFlow::automaticCheckEnded, [&] { ++ended; });
    flow->DoCheck(false);
    // The condition never holds, so events run for the full time and an unwanted request would
    // have the chance to arrive.
    spinUntil([] { return false; }, 200);
    EXPECT_TRUE(https->requested().isEmpty());
    EXPECT_EQ(started, 0);

    options.setCheckForNewVersion(true);
    bool judged = false;
    QObject::connect(flow.get(), &UpdateFlow::checkJudged, [&] { judged = true; });
    flow->DoCheck(false);
    // The start is signalled inside DoCheck, before any events run.
    EXPECT_EQ(started, 1);
    spinUntil([&] { return judged; });
    // The end has already been signalled once the judgement is heard.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(flow->checkWindow() == nullptr || !flow->checkWindow()->isVisible());
}

TEST_F(UpdateFlowTest, ManualCheckDuringTheAutomaticOneGivesTheStatusLineBack)
{
    https->serve(QStringLiteral("/Flarelet/versionInfo.txt"), { 200, "5.0;GlimWaver;n.txt", true });
    auto flow = makeFlow();
    int started = 0;
    int ended = 0;
    QObject::connect(flow.get(), &UpdateFlow::automaticCheckStarted, [&] { ++started; });
    QObject::connect(flow.get(), &UpdateFlow::automaticCheckEnded, [&] { ++ended; });
    flow->DoCheck(false);
    // The second check has to begin while the first is under way, so the test waits for the
    // request and not for its answer.
    spinUntil([&] { return !https->requested().isEmpty(); });
    flow->DoCheck(true);
    EXPECT_EQ(started, 1);
    // The manual check ends the automatic one at once, with no events in between. It isn't
    // announced as an automatic start itself, so both counts stay at 1.
    EXPECT_EQ(ended, 1);
}

TEST_F(UpdateFlowTest, SkippedVersionStaysSilentAutomaticallyButAManualCheckPrompts)
{
    publish("5.0");
    auto flow = makeFlow();
    flow->DoCheck(true);
    spinUntil([&] { return flow->prompt() != nullptr; });
    // The wait may end without a prompt, and this stops the test before the pointer is used.
    ASSERT_NE(flow->prompt(), nullptr);
    EXPECT_EQ(flow->prompt()->UpdatePrompt()->text(), QStringLiteral("GlimWaver v5.0 is now available - you have v4.9.9.6"));
    EXPECT_EQ(flow->prompt()->EditNotesViewer()->toPlainText(), QStringLiteral("Faster moods."));
    EXPECT_TRUE(flow->prompt()->DownloadUpdate()->isEnabled());
    QSignalSpy skipChanges(&options, &ProgramOptions::skipVersionCheckChanged);
    QTest::mouseClick(flow->prompt()->SkipVersion(), Qt::LeftButton);
    EXPECT_TRUE(options.skipVersionCheck());
    EXPECT_EQ(skipChanges.count(), 1);

    // The optional tells "not judged yet" from any real outcome.
    std::optional<CheckJudgement::Outcome> outcome;
    QObject::connect(flow.get(), &UpdateFlow::checkJudged, [&](CheckJudgement::Outcome o) { outcome = o; });
    flow->DoCheck(false);
    spinUntil([&] { return outcome.has_value(); });
    EXPECT_EQ(outcome, CheckJudgement::Outcome::Skipped);
    spinUntil([] { return false; }, 200);
    // The closed prompt is deleted only when deferred deletes are delivered. Without this the next
    // line could see the old prompt instead of proving that no new one came.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(flow->prompt(), nullptr);

    // The old outcome is cleared, and the manual check must prompt although 5.0 was skipped.
    outcome.reset();
    flow->DoCheck(true);
    spinUntil([&] { return flow->prompt() != nullptr; });
    ASSERT_NE(flow->prompt(), nullptr);
    QTest::mouseClick(flow->prompt()->RemindLater(), Qt::LeftButton);
    EXPECT_FALSE(options.skipVersionCheck());
    // Two changes in all: on by the Skip button and off again by the manual check. Reminding later
    // adds none.
    EXPECT_EQ(skipChanges.count(), 2);
}

TEST_F(UpdateFlowTest, PackageManagedCopyPromptsWithoutDownload)
{
    publish("5.0");
    // A path under /usr/bin marks the copy as belonging to the package manager. The user is still
    // told of the new version, but can't download it here.
    auto flow = makeFlow(QStringLiteral("/usr/bin/glimwaver"));
    flow->DoCheck(true);
    spinUntil([&] { return flow->prompt() != nullptr; });
    ASSERT_NE(flow->prompt(), nullptr);
    EXPECT_FALSE(flow->prompt()->DownloadUpdate()->isEnabled());
    EXPECT_TRUE(flow->prompt()->MiscNotes()->text().contains(QStringLiteral("package manager")));
}

TEST_F(UpdateFlowTest, DownloadsAndInstallsAtQuit)
{
    publish("5.0");
    ScriptedAsker asker;
    auto flow = makeFlow();
    bool quit = false;
    // The flow only asks for the quit. The test notes it and then calls InstallAtQuit itself, as
    // the program would on its way out.
    QObject::connect(flow.get(), &UpdateFlow::quitRequested, [&] { quit = true; });
    flow->DoCheck(true);
    spinUntil([&] { return flow->prompt() != nullptr; });
    ASSERT_NE(flow->prompt(), nullptr);
    QTest::mouseClick(flow->prompt()->DownloadUpdate(), Qt::LeftButton);
    ASSERT_NE(flow->downloadWindow(), nullptr);
    spinUntil([&] { return flow->downloadWindow()->ReLaunchButton()->isEnabled(); });
    EXPECT_EQ(flow->downloadWindow()->DownloadingLabel()->text(), QStringLiteral("Ready to install!"));
    QTest::mouseClick(flow->downloadWindow()->ReLaunchButton(), Qt::LeftButton);
    EXPECT_TRUE(quit);
    EXPECT_TRUE(flow->InstallAtQuit());
    // The program started afterwards is the one under "current" in the data folder, not the path
    // the flow was given as the running executable.
    EXPECT_EQ(launched, QDir(data.path()).filePath(QStringLiteral("current/bin/glimwaver")));
    // A successful update asks nothing through a message box.
    EXPECT_TRUE(asker.questions.empty());
}

TEST_F(UpdateFlowTest, FailedOrCancelledDownloadSaysWhyAndInstallsNothing)
{
    publish("5.0");
    // The signature is replaced by one from another key over other text. The prompt still appears,
    // so the refusal comes after the download is chosen.
    https->serve(QStringLiteral("/Flarelet/versionInfo.sig"), { 200, Sign(MakeSigningKey(), "other").toBase64() });
    ScriptedAsker asker;
    auto flow = makeFlow();
    flow->DoCheck(true);
    spinUntil([&] { return flow->prompt() != nullptr; });
    ASSERT_NE(flow->prompt(), nullptr);
    QTest::mouseClick(flow->prompt()->DownloadUpdate(), Qt::LeftButton);
    spinUntil([&] { return !asker.questions.empty(); });
    // Exactly one message, and checking the count first keeps the index below in range.
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asker.questions.at(0).message, QStringLiteral("Download failed... You can try again later."));
    // A failed download leaves nothing to install, so quitting starts no program.
    EXPECT_FALSE(flow->InstallAtQuit());
    EXPECT_TRUE(launched.isEmpty());

    // Cancel while the archive is on its way.
    publish("5.0");
    // These bytes don't match the published hash, which has no effect because the download is
    // cancelled before it completes.
    https->serve(QStringLiteral("/Flarelet/GlimWaver.zip"), { 200, QByteArray(100000, 'x'), true });
    spinUntil([] { return false; }, 100);
    // The first attempt's closed windows are removed here, so the wait below can't be satisfied by
    // the old prompt.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    flow->DoCheck(true);
    spinUntil([&] { return flow->prompt() != nullptr; });
    ASSERT_NE(flow->prompt(), nullptr);
    QTest::mouseClick(flow->prompt()->DownloadUpdate(), Qt::LeftButton);
    spinUntil([&] { return https->requested().contains(QStringLiteral("/Flarelet/GlimWaver.zip")); });
    QTest::mouseClick(flow->downloadWindow()->CancelButton(), Qt::LeftButton);
    // The message comes within the click itself, with no events run in between.
    ASSERT_EQ(asker.questions.size(), 2u);
    EXPECT_EQ(asker.questions.at(1).message, QStringLiteral("Download cancelled... You can try again later."));
    EXPECT_FALSE(flow->InstallAtQuit());
    // Hidden entries are listed too, so a half-written folder with a leading dot would also count
    // as a leftover. A folder that was never made gives an empty list as well.
    EXPECT_TRUE(QDir(data.filePath(QStringLiteral("versions")))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST_F(UpdateFlowTest, FirstRunAsksWhetherToCheckAtStartUp)
{
    auto flow = makeFlow();
    QSignalSpy changes(&options, &ProgramOptions::checkForNewVersionChanged);
    // In this dialogue 7 switches the check off and 6 switches it on.
    ScriptedAsker asker([](const Question&) { return 7; });
    // False means this isn't the first run, and then nothing is asked.
    flow->FirstTimeCheck(false);
    EXPECT_TRUE(asker.questions.empty());
    flow->FirstTimeCheck(true);
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asker.questions.at(0).message,
        QStringLiteral("Check for a new version of GlimWaver at startup?\n(change selection in Preferences, General Page)"));
    EXPECT_EQ(asker.questions.at(0).style, 36);
    // SetUp had switched it on, so this is a real change and the first signal.
    EXPECT_FALSE(options.checkForNewVersion());
    // The same asker stays in place with a new answer, so its list of questions keeps growing.
    asker.answerWith([](const Question&) { return 6; });
    flow->FirstTimeCheck(true);
    EXPECT_TRUE(options.checkForNewVersion());
    // Both answers went through the core's command, each heard once; the
    // same answer again changes nothing and is not announced.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
    EXPECT_TRUE(changes.at(1).at(0).toBool());
    flow->FirstTimeCheck(true);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(UpdateFlowTest, CancelledCheckShowsNothingAfterwards)
{
    https->serve(QStringLiteral("/Flarelet/versionInfo.txt"), { 200, "5.0;GlimWaver;n.txt", true });
    auto flow = makeFlow();
    bool judged = false;
    QObject::connect(flow.get(), &UpdateFlow::checkJudged, [&] { judged = true; });
    flow->DoCheck(true);
    // The request must have gone out before the cancel, or the test would only show a check that
    // never began.
    spinUntil([&] { return !https->requested().isEmpty(); });
    QTest::mouseClick(flow->checkWindow()->CloseWindowButton(), Qt::LeftButton);
    // A late answer gets time to arrive, and it must neither be judged nor bring the window back.
    spinUntil([] { return false; }, 300);
    EXPECT_FALSE(judged);
    EXPECT_TRUE(flow->checkWindow() == nullptr || !flow->checkWindow()->isVisible());
}

// The program's update flow is made with its windows, before the program
// takes stop requests: settings that cannot be read (a named pipe here) are
// told only when a check would use them, not as the flow is made, where the
// message box would keep the program from obeying a stop.
TEST_F(UpdateFlowTest, UnreadableSettingsAreToldAtTheCheckNotAsTheFlowIsMade)
{
    const QString settings = UpdateSettingsFile();
    // The pipe takes the place of the settings file, so its folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    const WatchedFifo fifo(settings);
    ASSERT_TRUE(fifo.made());
    ScriptedAsker asker;
    const RecordedNotices told(SafeFiles::notices);
    // The program's own factory is used here because makeFlow hands over a ready server and so
    // never reads the settings file.
    const std::unique_ptr<UpdateFlow> flow = InfoWindows::MakeUpdateFlow(options);
    flow->FirstTimeCheck(false);
    // Neither making the flow nor a later run's FirstTimeCheck tells of the problem.
    EXPECT_TRUE(told.notices.empty());
    // Even the silent automatic check reports it; SetUp has switched that check on, otherwise this
    // call would do nothing.
    flow->DoCheck(false);
    ASSERT_EQ(told.notices.size(), 1u);
    EXPECT_EQ(told.notices[0].message, QStringLiteral("GlimWaver did not read its update settings."));
    // Opening a pipe that has no writer would normally block the reader, so the settings must be
    // refused without waiting on it.
    EXPECT_FALSE(fifo.waitedOn());
}

} // namespace
