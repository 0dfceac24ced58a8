#include "app/shell/app_shell.h"

#include "app/deferred_saving.h"
#include "app/program.h"
#include "engine/instruments/synthesizers.h"
#include "core/glimwaver_core.h"
#include "core/sound_settings.h"
#include "model/mood_tables.h"
#include "moodfile/mood_file.h"
#include "services/clock.h"
#include "services/desktop/keyboard_requests.h"
#include "services/error_reporter.h"
#include "services/my_msg.h"
#include "services/quitting.h"
#include "services/system_info.h"
#include "state/program_folders.h"
#include "state/window_settings.h"
#include "undo/widgets/undo_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

constexpr qint64 kRestartInterval = 24 * 60 * 60; // seconds
constexpr int kAnswerYes = 6;

// A start-up question went unanswered for a stop request, or the mood file's
// reading was given up for one: start-up cannot go on as if it had its
// answer (the first run's answer is written with the first run's files, the
// reset's decides which preferences are read) or its moods.
bool startUpStopped()
{
    return Quitting::StopRequested && (Quitting::QuestionUnanswered || Quitting::StartUpReadGivenUp);
}

// The top-level windows, each guarded before any of them is closed: a
// window's closing may delete another (a sheet goes with its window), and
// the list's raw pointers would then name freed memory.
std::vector<QPointer<QWidget>> guardedTopLevelWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::vector<QPointer<QWidget>>(windows.begin(), windows.end());
}

// Every modal window up (a question, its sheet) closes; one that refuses is
// hidden, which ends its wait all the same.
void closeModalWindows()
{
    for (const QPointer<QWidget>& window : guardedTopLevelWindows()) {
        if (!window || !window->isVisible() || !window->isModal())
            continue;
        if (!window->close() && window)
            window->hide();
    }
}

} // namespace

// On this desktop the key held at launch is Ctrl, so the explanation names it.
const QString AppShell::kResetQuestion
    = QStringLiteral("RESET to GlimWaver's original Preference File settings?");
const QString AppShell::kResetExplanation
    = QStringLiteral("(the Ctrl key was held down while starting GlimWaver)");

AppShell::AppShell(GlimWaverProgram& program, QObject* parent)
    : QObject(parent)
    , m_program(program)
{
    m_restartTick = CarbonTimer::onTick(CarbonTimer::Tick::RestartCheck, [this] { DoRestartCheck(); });
    // A save that leaves nothing to write takes every window's modified mark.
    DeferredSaving::setAfterReset([] { UndoTools::ResetDirtyWindows(); });
    connect(&m_program.core().moods(), &MoodStore::alert, this, [] { QApplication::beep(); });

    // Quit is the framework's own command; "GlimWaver" shows the main window.
    m_actions.setHandler(QStringLiteral("FileQuit"), [this](int) {
        RequestQuit();
        return true;
    });
    m_actions.setHandler(QStringLiteral("WindowGlimWaver"), [this](int) {
        ShowMainWindow();
        return true;
    });
    RefreshMenus();
}

AppShell::~AppShell()
{
    DeferredSaving::setAfterReset({});
}

bool AppShell::ResetKeyHeld()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

void AppShell::EventOpen(bool resetKeyDown, QSize mainScreen)
{
    m_resetKeyDown = resetKeyDown;
    ErrorReporter::Guarded([&] {
        GlobalMethods::IsOSok = GlobalMethods::IsTigerOS() || GlobalMethods::IsLeopardPlusOS();
        if (mainScreen.isValid())
            MainWindowSettings::SetFirstRunPlaces(mainScreen.width(), mainScreen.height());
        MoodFileName::MoodsFileName.clear();
    });
}

int AppShell::OpenDoc(const QString& path)
{
    if (m_didStartup && !m_playing) {
        // From a hand-over answered inside a box of stage 2: switching files
        // before the engine exists cannot work, so it waits for play.
        m_pendingFiles << path;
        return 0;
    }
    if (m_didStartup) {
        // Switch2MoodFile beeps for a file that is not a mood file.
        MoodsFile::Switch2MoodFile(QFileInfo(path).absoluteFilePath());
        return 0;
    }
    ErrorReporter::Guarded([&] {
        // A path that is not a mood file is kept all the same: the loading
        // sequence then takes the default file, and the preferences' file
        // does not take its place.
        if (!MoodsFile::IsMoodFile(path))
            QApplication::beep();
        MoodFileName::MoodsFileName = QFileInfo(path).absoluteFilePath();
    });
    return StartUp();
}

int AppShell::NewDoc()
{
    MoodFileName::MoodsFileName.clear();
    return StartUp();
}

void AppShell::offerReset()
{
    QApplication::beep();
    const int answer = myMsg::Box(
        kResetQuestion, kResetExplanation, QStringLiteral("RESET"), myMsg::kYesNoQuestion, false);
    if (answer == kAnswerYes)
        ProgramFolders::ResetPrefs = true;
}

int AppShell::StartUp()
{
    if (m_didStartup)
        return 0;
    m_didStartup = true;
    if (m_resetKeyDown)
        ErrorReporter::Guarded([this] { offerReset(); });
    if (startUpStopped())
        return 0;
    Q_EMIT StartUpWindowWanted();
    int status = m_program.load();
    // The daily restart counts from the engine's start.
    if (m_program.engine() != nullptr)
        SetupRestart();
    Q_EMIT StartUpWindowDone();
    if (status != 0)
        return status;
    if (startUpStopped())
        return 0;
    Q_EMIT FirstRunQuestions();
    if (startUpStopped())
        return 0;
    status = m_program.play();
    if (status != 0)
        return status;
    m_playing = true;
    Q_EMIT SoundStarting();
    // The start of play shows the main window unless it was hidden at the
    // last quit. Without a tray icon a hidden window and no other window
    // would leave no menu to bring it back: then it shows all the same.
    if (!MainWindowSettings::GWwindowHidden || !m_trayPresent)
        ShowMainWindow();
    Q_EMIT PlayStarted();
    const QStringList pending = std::exchange(m_pendingFiles, {});
    for (const QString& file : pending)
        OpenDoc(file);
    return ErrorReporter::QuitOnError() ? ErrorReporter::FatalExitStatus : 0;
}

void AppShell::EditControls(bool editing)
{
    MenuCommands::DisableMenuItems = editing;
    RefreshMenus();
}

void AppShell::RefreshMenus()
{
    m_actions.refreshEnabling();
    Q_EMIT MenusRefreshed();
}

void AppShell::Reopen()
{
    // Before play the start of play shows the window anyway.
    if (m_playing && !MainWindowSettings::NoMainOpen)
        ShowMainWindow();
}

void AppShell::ShowMainWindow()
{
    Q_EMIT MainWindowWanted();
    MainWindowSettings::GWwindowHidden = false;
    if (!m_mainWindow)
        return;
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    else
        m_mainWindow->show();
    // The offscreen platform has no stacking and says so on every call.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        m_mainWindow->raise();
        KeyboardRequests::askFor(m_mainWindow);
    }
}

void AppShell::setMainWindow(QWidget* window)
{
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    if (window != nullptr)
        window->installEventFilter(this);
}

bool AppShell::eventFilter(QObject* watched, QEvent* event)
{
    // The main window lives for the whole run: its close box hides it.
    if (watched == m_mainWindow && event->type() == QEvent::Close && !Quitting::ShutDown) {
        event->ignore();
        m_mainWindow->hide();
        MainWindowSettings::GWwindowHidden = true;
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool AppShell::RequestQuit()
{
    Quitting::ShutDown = true;
    // Nobody can call off the end a stop request asked for.
    const auto calledOff = [] {
        if (Quitting::StopRequested)
            Quitting::ShutDown = true;
        return !Quitting::ShutDown;
    };
    for (const QPointer<QWidget>& window : guardedTopLevelWindows()) {
        if (!window || !window->isVisible())
            continue;
        // A window may refuse; only one that also clears the flag (a cancelled
        // save question) stops the quit. One that refuses without clearing
        // it (a message waiting for its OK) goes with the program: left
        // shown, it would make the event loop's own closing refuse the quit.
        if (!window->close()) {
            if (calledOff())
                return false;
            if (window)
                window->hide();
        }
    }
    if (calledOff())
        return false;
    // Every event loop ends, the nested ones of questions still waiting too.
    QCoreApplication::quit();
    return true;
}

void AppShell::RequestStop()
{
    if (Quitting::StopRequested)
        return;
    Quitting::StopRequested = true;
    if (m_playing)
        RequestQuit();
    else
        closeModalWindows();
}

int AppShell::EventClose()
{
    Quitting::ShutDown = true;
    return m_program.quit();
}

void AppShell::SetupRestart()
{
    m_nextRestart = Clock::now().addSecs(kRestartInterval);
}

void AppShell::DoRestartCheck()
{
    ErrorReporter::Guarded([this] {
        // Whole seconds, so a restart due at this very second waits one more tick.
        const qint64 now = Clock::now().toSecsSinceEpoch();
        if (m_program.core().soundSettings().dailyRestart() && m_nextRestart.isValid()
            && m_nextRestart.toSecsSinceEpoch() < now)
            RestartMoodSound();
    });
}

void AppShell::RestartMoodSound()
{
    ErrorReporter::Guarded([this] {
        SetupRestart();
        if (m_reloadSynth)
            m_reloadSynth();
        else {
            SoundSettings& sound = m_program.core().soundSettings();
            sound.loadSynth(sound.synthNum());
        }
    });
}
