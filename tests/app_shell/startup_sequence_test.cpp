#include "app/info_windows/startup_message_window.h"
#include "app/info_windows/startup_sequence.h"
#include "app/info_windows/update_flow.h"
#include "app/info_windows/update_windows.h"
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "core/glimwaver_core.h"
#include "engine/instruments/synthesizers.h"
#include "engine/timing/timer_service.h"
#include "fresh_program.h"
#include "scripted_asker.h"
#include "services/desktop/desktop_asker.h"
#include "services/desktop/message_boxes.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"
#include "state/program_folders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// The whole start: the program on virtual time in a fresh account, the
// shell, and the update flow joined to the start-up as the program joins
// them, against an update folder nobody answers on.
class StartupSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshProgram::account(banks.path());
        myMsg::setPresenter([](const myMsg::Request&) { return 0; });
    }
    void TearDown() override
    {
        end();
        myMsg::resetPresenter();
        Synthesizers::restoreDefaultFolders();
        ErrorReporter::resetForTests();
    }

    // One run, up to the end of start-up; what the user saw is noted.
    void run()
    {
        end();
        FreshProgram::resetModules();
        timers = std::make_unique<VirtualTimerService>();
        program = std::make_unique<GlimWaverProgram>(*timers, SoundfileVoices::Mode::Offline);
        program->core().options().setCheckForNewVersion(false);
        shell = std::make_unique<AppShell>(*program);
        shell->EventOpen(false, QSize(1280, 800));
        updates = std::make_unique<UpdateFlow>(
            LoopbackTestServer(QStringLiteral("https://127.0.0.1:9/Flarelet/"), QString(), QByteArray()),
            data.path(), data.filePath(QStringLiteral("bin/glimwaver")), program->core().options());
        startupWindowShown = false;
        labels.clear();
        // Looked at just before the sequence closes the window.
        QObject::connect(shell.get(), &AppShell::StartUpWindowDone, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<InitMsgWindow*>(w) != nullptr && w->isVisible())
                    startupWindowShown = true;
        });
        InfoWindows::JoinStartUp(*shell, *updates);
        QObject::connect(&program->core().stateEvents(), &StateEvents::statusTextChanged,
            [this](const QString& text) { labels << text; });
        ASSERT_EQ(shell->NewDoc(), 0);
    }
    void end()
    {
        updates.reset();
        if (shell)
            shell->EventClose();
        shell.reset();
        program.reset();
        timers.reset();
    }
    bool startupWindowOpen() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<InitMsgWindow*>(w) != nullptr && w->isVisible())
                return true;
        return false;
    }

    QTemporaryDir banks;
    QTemporaryDir data;
    ScriptedAsker asker;
    bool startupWindowShown = false;
    QStringList labels;
    std::unique_ptr<VirtualTimerService> timers;
    std::unique_ptr<GlimWaverProgram> program;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<UpdateFlow> updates;
};

const QString kQuestion = QStringLiteral(
    "Check for a new version of GlimWaver at startup?\n(change selection in Preferences, General Page)");

TEST_F(StartupSequenceTest, AFirstRunShowsTheStartupWindowAsksOnceAndChecksAfterPlayBegins)
{
    asker.answerWith([](const Question&) { return 6; });
    run();
    EXPECT_TRUE(startupWindowShown);
    EXPECT_FALSE(startupWindowOpen());
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asker.questions.at(0).message, kQuestion);
    EXPECT_TRUE(program->core().options().checkForNewVersion());
    // The automatic check began once play had started, and says so.
    EXPECT_TRUE(labels.contains(QStringLiteral("Checking for Updates...")))
        << labels.join(u'|').toStdString();
}

TEST_F(StartupSequenceTest, ALaterRunAsksNothingAndChecksOnlyWhenAskedTo)
{
    asker.answerWith([](const Question&) { return 7; });
    run();
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_FALSE(program->core().options().checkForNewVersion());
    EXPECT_FALSE(labels.contains(QStringLiteral("Checking for Updates...")));

    // The preferences file exists now: no question, and no check while the
    // switch is off.
    asker.questions.clear();
    run();
    EXPECT_TRUE(startupWindowShown);
    EXPECT_TRUE(asker.questions.empty());
    EXPECT_FALSE(labels.contains(QStringLiteral("Checking for Updates...")));
}

// A stop request (a logout, the service manager) that comes while a start-up
// question is up: nobody is left to answer, so the box closes unanswered,
// start-up ends there before play, and the end writes nothing. The next
// start is a first run again and asks again. The real boxes are shown; a
// box still up a minute after the request fails the test.
TEST_F(StartupSequenceTest, AStopRequestClosesAStartUpQuestionUnansweredAndEndsBeforePlay)
{
    struct Case {
        const char* name;
        bool damagedPreferences; // an empty preferences file: a notice that it was set aside
        const char* boxUp; // the box up when the request comes
    };
    const Case cases[] = {
        { "the first run's question", false, "Check for a new version of GlimWaver at startup?" },
        { "the damaged preferences' notice", true, "GlimWaver could not read its preferences file." },
    };
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/GlimWaver");
    const QString prefs = folder + QStringLiteral("/GlimWaver Prefs2");
    const QString moods = folder + QStringLiteral("/GlimWaver Moods");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        end();
        FreshProgram::account(banks.path());
        if (c.damagedPreferences) {
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile empty(prefs);
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
        DesktopAsker boxes;
        Ask::setAsker(&boxes);
        myMsg::setPresenter(myMsg::ShowMessageBox);
        QStringList shown;
        bool stopped = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (stopped || box == nullptr || !box->isVisible())
                return;
            shown << box->text();
            if (box->text().startsWith(QLatin1String(c.boxUp))) {
                stopped = true;
                shell->RequestStop();
            }
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setInterval(60000);
        QObject::connect(&deadline, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "still waiting for an answer: " << box->text().toStdString();
                box->defaultButton()->click();
            }
        });
        watch.start();
        deadline.start();
        run();
        watch.stop();
        deadline.stop();
        EXPECT_TRUE(stopped) << shown.join(u'|').toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(shell->Playing());
        EXPECT_TRUE(ProgramFolders::FirstTimeRun);
        EXPECT_EQ(shell->EventClose(), 0);
        EXPECT_FALSE(QFileInfo::exists(prefs));
        EXPECT_FALSE(QFileInfo::exists(moods));
        EXPECT_EQ(QFileInfo::exists(prefs + QStringLiteral(".damaged")), c.damagedPreferences);

        // The next start, in a new process: asked again, answered, and played.
        Ask::setAsker(&asker);
        myMsg::setPresenter([](const myMsg::Request&) { return 0; });
        asker.questions.clear();
        run();
        ASSERT_FALSE(asker.questions.empty());
        EXPECT_EQ(asker.questions.back().message, kQuestion);
        EXPECT_TRUE(shell->Playing());
    }
}

// The automatic check's message waits for its OK, and its Escape does
// nothing then; quitting all the same takes it away rather than being held
// up by it.
TEST_F(StartupSequenceTest, AnUpdateMessageWaitingForItsOkDoesNotHoldUpTheQuit)
{
    run();
    UpdateCheckWindow message;
    message.ShowMsg(QStringLiteral("Update check error!"), QStringLiteral("Please try again."), true);
    ASSERT_TRUE(message.isVisible());
    EXPECT_TRUE(shell->RequestQuit());
    EXPECT_FALSE(message.isVisible());
}

} // namespace
