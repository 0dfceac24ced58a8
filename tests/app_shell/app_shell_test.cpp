#include "app/shell/app_shell.h"

#include "app/program.h"
#include "app/startup.h"
#include "engine/instruments/synthesizers.h"
#include "engine/mood_sound.h"
#include "engine/sound_switches.h"
#include "engine/timing/mood_timer.h"
#include "engine/timing/timer_service.h"
#include "engine/volume_control.h"
#include "fresh_program.h"
#include "large_mood_file.h"
#include "model/mood.h"
#include "model/mood_tables.h"
#include "model/note_selection.h"
#include "moodfile/file_work.h"
#include "moodfile/mood_file.h"
#include "scripted_asker.h"
#include "services/appearance.h"
#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/globals.h"
#include "services/my_msg.h"
#include "services/quitting.h"
#include "services/system_info.h"
#include "state/prefs_file.h"
#include "state/program_folders.h"
#include "state/time_of_day_table.h"
#include "state/win_schemes.h"
#include "state/window_settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace {

// The shell around a program on virtual time, in a fresh user account; each
// launch() is one run of the program, as a new process would begin it.
class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreshProgram::account(banks.path());
        myMsg::setPresenter([this](const myMsg::Request& r) {
            boxes.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        end();
        myMsg::resetPresenter();
        Synthesizers::restoreDefaultFolders();
        ErrorReporter::resetForTests();
    }

    // Stage 1 with the reset key held or not; the caller runs stage 2.
    void launch(bool resetKeyDown = false)
    {
        end();
        FreshProgram::resetModules();
        timers = std::make_unique<VirtualTimerService>();
        program = std::make_unique<GlimWaverProgram>(*timers, SoundfileVoices::Mode::Offline);
        shell = std::make_unique<AppShell>(*program);
        shell->EventOpen(resetKeyDown, QSize(1280, 800));
    }
    void end()
    {
        if (shell)
            shell->EventClose();
        shell.reset();
        program.reset();
        timers.reset();
    }

    QTemporaryDir banks;
    std::vector<myMsg::Request> boxes;
    int answer = 0;
    ScriptedAsker asker;
    std::unique_ptr<VirtualTimerService> timers;
    std::unique_ptr<GlimWaverProgram> program;
    std::unique_ptr<AppShell> shell;
};

// Ctrl held at launch asks for the reset: Yes starts from first-run values
// and writes both files at once; No, or no key, reads the preferences.
TEST_F(AppShellTest, TheResetKeyOffersFirstRunValues)
{
    launch();
    ASSERT_EQ(shell->NewDoc(), 0);
    Appearance::ShowHelpTags = false;
    end();

    struct Case {
        const char* name;
        bool held;
        int answer;
        bool helpTags;
        bool asked;
    };
    const Case cases[] = {
        { "not held", false, 6, false, false },
        { "held, No", true, 7, false, true },
        { "held, RESET", true, 6, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        answer = c.answer;
        // Marks the files so that a write shows.
        for (const QString& file : { PrefsFile::PrefsFilePath(), MoodsFile::DefaultMoodFilePath() })
            ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() + 1));
        const qint64 prefsSize = QFileInfo(PrefsFile::PrefsFilePath()).size();
        launch(c.held);
        ASSERT_EQ(shell->NewDoc(), 0);
        EXPECT_EQ(Appearance::ShowHelpTags, c.helpTags);
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes[0].message, "RESET to GlimWaver's original Preference File settings?");
            EXPECT_EQ(boxes[0].explanation, "(the Ctrl key was held down while starting GlimWaver)");
            EXPECT_EQ(boxes[0].defaultCaption, "RESET");
            EXPECT_EQ(boxes[0].style, 36);
        }
        // Only the reset rewrites the files during start-up.
        EXPECT_EQ(QFileInfo(PrefsFile::PrefsFilePath()).size() != prefsSize, c.answer == 6 && c.held);
        end();
    }
}

// A mood file given at launch wins over the preferences' one; a file that is
// not a mood file gives the default file. A file given later switches to it
// without a second start-up.
TEST_F(AppShellTest, AFileGivenAtLaunchBecomesTheMoodFile)
{
    launch();
    ASSERT_EQ(shell->NewDoc(), 0);
    end();
    const QString night = QFileInfo(ProgramFolders::GlimWaverPrefsPath + "/Night.glwv").absoluteFilePath();
    const QString dusk = QFileInfo(ProgramFolders::GlimWaverPrefsPath + "/Dusk.glwv").absoluteFilePath();
    ASSERT_TRUE(QFile::copy(MoodsFile::DefaultMoodFilePath(), night));
    ASSERT_TRUE(QFile::copy(MoodsFile::DefaultMoodFilePath(), dusk));

    launch();
    ASSERT_EQ(shell->OpenDoc(night), 0);
    EXPECT_EQ(MoodFileName::MoodsFileName, night);
    end();

    // The preferences now name Night; a launch without a file keeps it.
    launch();
    ASSERT_EQ(shell->NewDoc(), 0);
    EXPECT_EQ(MoodFileName::MoodsFileName, night);
    end();

    for (const QString& notAMoodFile : { ProgramFolders::GlimWaverPrefsPath + "/missing.glwv", banks.filePath("x.txt") }) {
        SCOPED_TRACE(notAMoodFile.toStdString());
        launch();
        ASSERT_EQ(shell->OpenDoc(notAMoodFile), 0);
        EXPECT_EQ(QFileInfo(MoodFileName::MoodsFileName), QFileInfo(MoodsFile::DefaultMoodFilePath()));
        end();
    }

    launch();
    QSignalSpy startUps(shell.get(), &AppShell::StartUpWindowWanted);
    ASSERT_EQ(shell->OpenDoc(night), 0);
    EXPECT_TRUE(shell->DidStartup());
    ASSERT_EQ(shell->OpenDoc(dusk), 0);
    // Read on the file work's thread: the switch comes once it is done.
    EXPECT_TRUE(FileWork::WaitServing());
    EXPECT_EQ(MoodFileName::MoodsFileName, dusk);
    EXPECT_EQ(startUps.count(), 1);
    end();

    // A file handed over while a box of stage 2 waits for its answer is
    // opened once play has started, not in the middle of the start.
    launch(true);
    myMsg::setPresenter([&](const myMsg::Request&) {
        shell->OpenDoc(dusk);
        shell->Reopen();
        return 7;
    });
    ASSERT_EQ(shell->OpenDoc(night), 0);
    EXPECT_TRUE(FileWork::WaitServing());
    EXPECT_EQ(MoodFileName::MoodsFileName, dusk);
}

// A quit asked for while a large mood file handed to the program is still
// being read (Quit from the menu, or a termination request, which quits the
// same way once play has started) ends the program at once: the reading is
// given up, and the current mood file stays current, as it was.
TEST_F(AppShellTest, AQuitWhileALargeMoodFileIsReadLeavesTheCurrentOneAsItWas)
{
    QTemporaryDir folder;
    const QString large = folder.filePath("Years.glwv");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write(LargeMoodFile(20000)), 0);
    }
    const auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    launch();
    ASSERT_EQ(shell->NewDoc(), 0);
    end();
    const QString own = MoodsFile::DefaultMoodFilePath();
    const QByteArray before = bytes(own);
    ASSERT_FALSE(before.isEmpty());

    struct Case {
        const char* name;
        std::function<void(AppShell&)> quit;
    };
    const Case cases[] = {
        { "File > Quit", [](AppShell& s) { s.RequestQuit(); } },
        { "a termination request", [](AppShell& s) { s.RequestStop(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        ASSERT_EQ(shell->NewDoc(), 0);
        ASSERT_TRUE(shell->Playing());
        ASSERT_EQ(shell->OpenDoc(large), 0);
        c.quit(*shell);
        EXPECT_EQ(QFileInfo(MoodFileName::MoodsFileName), QFileInfo(own));
        EXPECT_EQ(Mood::NumMoods, 37);
        EXPECT_EQ(shell->EventClose(), 0);
        EXPECT_EQ(bytes(own), before);

        // The next start is on the program's own file again.
        launch();
        ASSERT_EQ(shell->NewDoc(), 0);
        EXPECT_EQ(QFileInfo(MoodFileName::MoodsFileName), QFileInfo(own));
        EXPECT_EQ(Mood::NumMoods, 37);
        end();
    }
}

// Stage 1 turns on the system's toolbar look where the system's version
// allows it (always on Linux), and leaves it off when the version is unknown.
TEST_F(AppShellTest, StageOneTurnsOnTheToolbarLook)
{
    struct Case {
        const char* name;
        std::optional<std::int64_t> version;
        bool on;
    };
    const Case cases[] = {
        { "this system", GlobalMethods::Gestalt(QStringLiteral("sysv")), true },
        { "version unknown", std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlobalMethods::setGestaltSource([&c](const QString& selector) {
            return selector == QLatin1String("sysv") ? c.version : std::nullopt;
        });
        GlobalMethods::IsOSok = !c.on;
        launch();
        EXPECT_EQ(GlobalMethods::IsOSok, c.on);
        end();
    }
    GlobalMethods::setGestaltSource({});
}

// A text field's focus reaches the menu enabling at once.
TEST_F(AppShellTest, TextFocusRefreshesTheMenus)
{
    launch();
    QSignalSpy refreshed(shell.get(), &AppShell::MenusRefreshed);
    shell->EditControls(true);
    EXPECT_TRUE(MenuCommands::DisableMenuItems);
    shell->EditControls(false);
    EXPECT_FALSE(MenuCommands::DisableMenuItems);
    EXPECT_EQ(refreshed.count(), 2);
    EXPECT_TRUE(shell->actions().item("FileQuit")->isEnabled());
    EXPECT_FALSE(shell->actions().item("FileNewMoodFile")->isEnabled());
}

// The main window appears when play starts, its close box hides it, and the
// reopen request shows it again unless the preference says not to.
TEST_F(AppShellTest, TheMainWindowHidesOnCloseAndReopens)
{
    launch();
    // Stage 1's first-run places for a 1280 x 800 screen.
    EXPECT_EQ(MainWindowSettings::GlimWaverLeft, 335);
    EXPECT_EQ(MainWindowSettings::GlimWaverTop, 225);
    EXPECT_EQ(PictureWindowSettings::SceneWindowLeft, 955);
    EXPECT_EQ(KeyboardSettings::KeyboardTop, 585);
    QWidget window;
    shell->setMainWindow(&window);
    QSignalSpy wanted(shell.get(), &AppShell::MainWindowWanted);
    ASSERT_EQ(shell->NewDoc(), 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(wanted.count(), 1);

    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(MainWindowSettings::GWwindowHidden);

    MainWindowSettings::NoMainOpen = true;
    shell->Reopen();
    EXPECT_FALSE(window.isVisible());
    MainWindowSettings::NoMainOpen = false;
    shell->Reopen();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(MainWindowSettings::GWwindowHidden);
    EXPECT_EQ(wanted.count(), 2);

    // Hidden at the last quit: it stays hidden at the next start only while
    // a tray icon offers the way back.
    for (const bool tray : { true, false }) {
        SCOPED_TRACE(tray);
        window.close();
        ASSERT_TRUE(MainWindowSettings::GWwindowHidden);
        end();
        launch();
        shell->setMainWindow(&window);
        shell->setTrayPresent(tray);
        ASSERT_EQ(shell->NewDoc(), 0);
        EXPECT_TRUE(MainWindowSettings::GWwindowHidden || !tray);
        EXPECT_EQ(window.isVisible(), !tray);
        shell->Reopen();
        EXPECT_TRUE(window.isVisible());
    }

    // "GlimWaver" in the Window menu shows it as well.
    window.hide();
    ASSERT_TRUE(shell->actions().item("WindowGlimWaver")->isEnabled());
    shell->actions().item("WindowGlimWaver")->trigger();
    EXPECT_TRUE(window.isVisible());
}

// A window that refuses to close and clears the quitting flag (a cancelled
// save question) keeps the program running; otherwise the quit goes ahead,
// the main window closes for good, and both files are written at the end,
// with a mood timer that a schedule row had taken over stored as on.
TEST_F(AppShellTest, QuitAsksEveryWindowAndWritesBothFiles)
{
    struct Refusing : QWidget {
        bool refuse = true;
        void closeEvent(QCloseEvent* event) override
        {
            if (refuse) {
                Quitting::ShutDown = false;
                event->ignore();
            }
        }
    };
    launch();
    QWidget window;
    shell->setMainWindow(&window);
    ASSERT_EQ(shell->NewDoc(), 0);
    Refusing editor;
    editor.show();

    EXPECT_FALSE(shell->RequestQuit());
    EXPECT_FALSE(Quitting::ShutDown);
    EXPECT_TRUE(editor.isVisible());

    editor.refuse = false;
    EXPECT_TRUE(shell->RequestQuit());
    EXPECT_TRUE(Quitting::ShutDown);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(editor.isVisible());

    program->core().engine().moodTimer.MoodTimerOn = false;
    program->core().engine().moodTimer.MoodTimerSaved = true;
    program->core().engine().moodTimer.savedMoodTimeCount = 42;
    QFile::remove(PrefsFile::PrefsFilePath());
    QFile::remove(MoodsFile::DefaultMoodFilePath());
    EXPECT_EQ(shell->EventClose(), 0);
    EXPECT_TRUE(QFileInfo::exists(PrefsFile::PrefsFilePath()));
    EXPECT_TRUE(QFileInfo::exists(MoodsFile::DefaultMoodFilePath()));
    EXPECT_TRUE(program->core().engine().moodTimer.MoodTimerOn);
    EXPECT_EQ(program->core().engine().moodTimer.MoodTimeCount, 42);
}

// A window whose closing takes another with it (a sheet that goes with its
// window) ends the wait of every question up and the quit all the same: the
// window it deleted is passed over, never read. Under AddressSanitizer a
// read of the deleted window fails the run.
TEST_F(AppShellTest, AWindowThatClosesAnotherWithItEndsAStopAndAQuit)
{
    // Each deletes the other as it closes, so whichever the shell reaches
    // first, the other goes before the shell gets to it. Nothing else holds
    // on to them: a guard kept here would hide a read of the deleted one.
    struct TakesTheOther : QWidget {
        explicit TakesTheOther(int& alive)
            : m_alive(alive)
        {
            ++m_alive;
            setWindowModality(Qt::ApplicationModal);
        }
        ~TakesTheOther() override { --m_alive; }
        void closeEvent(QCloseEvent* event) override
        {
            if (TakesTheOther* taken = std::exchange(other, nullptr)) {
                taken->other = nullptr;
                delete taken;
            }
            event->accept();
        }
        TakesTheOther* other = nullptr;
        int& m_alive;
    };
    const struct {
        const char* name;
        bool playing;
        std::function<void(AppShell&)> end;
    } cases[] = {
        { "a stop request before play", false, [](AppShell& s) { s.RequestStop(); } },
        { "Quit", true, [](AppShell& s) { EXPECT_TRUE(s.RequestQuit()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        if (c.playing) {
            ASSERT_EQ(shell->NewDoc(), 0);
        }
        int alive = 0;
        auto* first = new TakesTheOther(alive);
        auto* second = new TakesTheOther(alive);
        first->other = second;
        second->other = first;
        first->show();
        second->show();

        c.end(*shell);

        // One of the two deleted the other and is closed itself.
        EXPECT_EQ(alive, 1);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* left = dynamic_cast<TakesTheOther*>(w)) {
                EXPECT_FALSE(left->isVisible());
                delete left;
            }
        }
        EXPECT_EQ(alive, 0);
    }
}

// On virtual time: the restart check every 60 s reloads the synthesizer at
// the first tick after each full 24 hours, never while the preference is
// off, and at the next tick when it is switched on late.
TEST_F(AppShellTest, TheSynthesizerRestartsOnceADay)
{
    launch();
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    qint64 now = 0;
    Clock::setSource([&] { return start.addSecs(now); });
    std::vector<qint64> restarts;
    shell->setSynthReloader([&] { restarts.push_back(now); });

    struct Case {
        const char* name;
        qint64 offUntil; // the preference is off before this moment
        std::vector<qint64> expected;
    };
    const Case cases[] = {
        { "always on", 0, { 86'460, 172'920 } },
        { "never on", 210'000, {} },
        { "on after 30 hours", 108'000, { 108'000, 194'460 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now = 0;
        restarts.clear();
        shell->SetupRestart();
        EXPECT_EQ(shell->NextRestartDate(), start.addSecs(86'400));
        for (now = 60; now <= 56 * 3600; now += 60) {
            SoundSwitches::RestartEnabled = now >= c.offUntil;
            CarbonTimer::runTick(CarbonTimer::Tick::RestartCheck);
        }
        EXPECT_EQ(restarts, c.expected);
    }
    Clock::setSource({});
}

} // namespace
