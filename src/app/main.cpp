#include "app/commands/program_menus.h"
#include "app/info_windows/info_windows.h"
#include "controls/drawn/logo_canvas.h"
#include "app/info_windows/startup_sequence.h"
#include "app/program.h"
#include "app/program_sound.h"
#include "app/shell/app_shell.h"
#include "app/shell/single_instance.h"
#include "controls/drawn/text_fit.h"
#include "controls/widgets/widget_accessibility.h"
#include "core/engine_events.h"
#include "engine/mood_sound.h"
#include "engine/sound_engine.h"
#include "engine/timing/timer_service.h"
#include "model/mood.h"
#include "platform/files/dialog_file_chooser.h"
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "services/desktop/desktop_services.h"
#include "services/desktop/glimwaver_application.h"
#include "services/desktop/window_placement.h"
#include "services/globals.h"
#include "services/quitting.h"
#include "services/random.h"
#include "sleepwake/power/computer_sleep_wake.h"
#include "sleepwake/power/logind_power_backend.h"
#include "state/prefs_file.h"
#include "state/window_settings.h"
#include "visual/chime_window.h"
#include "visual/color_window.h"
#include "visual/piano_keyboard_window.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/instrument_page.h"
#include "windows/editor/shared_page.h"
#include "windows/editor/soundfile_page.h"
#include "windows/main/glimwaver_window.h"
#include "windows/main_commands/main_window_commands.h"
#include "windows/pictures/scene_window_slot.h"
#include "windows/prefs/prefs_window.h"
#include "windows/prefs/prefs_window_slot.h"
#include "windows/quick/quick_windows.h"
#include "windows/record/record_window.h"
#include "windows/record/record_window_slot.h"
#include "windows/sleepwake/sleep_wake_windows.h"
#include "windows/timers/timer_windows.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <memory>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
// The handler writes a byte here, so the event loop learns of a stop request
// when it comes instead of looking ten times a second.
int stopPipe[2] = { -1, -1 };

// The first Ctrl+C or termination request asks for a clean end (both files
// saved); a second one, should that end never come, ends the program at once.
void requestStop(int signalNumber)
{
    if (stopRequested != 0) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    stopRequested = 1;
    if (stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
    }
}

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// The loader and the libraries' initialisers take a good part of the first
// tenth of a second, before main() can set the handlers; a termination
// request then would end the program by the signal, files unsaved. The
// executable's pre-initialisers run before any library's, so the stop
// signals are held from there until main() has its handlers, which then
// take a request that came meanwhile.
void holdStopSignals(int, char**, char**)
{
    const sigset_t set = stopSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

// The first Ctrl+C or termination request is kept for the end of start-up;
// see requestStop.
void installStopHandlers()
{
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        stopPipe[0] = stopPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    const sigset_t set = stopSignals();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The shared generator is seeded once from the time since the system started,
// in seconds, before anything draws from it.
double secondsSinceBoot()
{
    timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec / 1000) / 1e6;
}

// Ctrl+C and termination requests quit as the File menu's Quit does. A
// request made during start-up is already in the pipe. Without a pipe (no
// descriptors left) the request is looked for ten times a second. What
// watches lives as long as the shell.
void watchStopRequests(AppShell& shell)
{
    const auto stopIfRequested = [&shell] {
        if (stopRequested && !Quitting::ShutDown)
            shell.RequestQuit();
    };
    if (stopPipe[0] >= 0) {
        auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, &shell);
        QObject::connect(notifier, &QSocketNotifier::activated, &shell, [stopIfRequested] {
            char bytes[16];
            while (read(stopPipe[0], bytes, sizeof bytes) > 0) {
            }
            stopIfRequested();
        });
    } else {
        auto* watch = new QTimer(&shell);
        QObject::connect(watch, &QTimer::timeout, &shell, stopIfRequested);
        watch->start(100);
    }
}

// The windows made when first shown; they go with the program's end.
struct ProgramWindows {
    std::unique_ptr<EditMoodsWindow> editor;
    std::unique_ptr<ChimeWindow> chimes;
    std::unique_ptr<ColorWindow> colours;
};

// The mood editor, made when first opened. It edits the mood of the main
// list's highlighted row (else the playing mood) and follows that highlight
// while it is open; the keyboard follows the editor's page, scale and mood
// through the core, and the editor's keyboard button the keyboard.
void makeEditorOnDemand(ProgramWindows& windows, GlimWaverProgram& program, AppShell& shell, GlimWaver& window,
    PianoKeyboardWindow& keyboard)
{
    std::unique_ptr<EditMoodsWindow>& editor = windows.editor;
    WindowToggles::setEditorOpenSource([&program] { return program.core().editing().editorOpen(); });
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::MoodEditor,
        { [&editor] { return static_cast<QWidget*>(editor.get()); },
            [&editor, &program, &shell, &window] {
                if (!editor) {
                    editor = std::make_unique<EditMoodsWindow>(program.core());
                    editor->passCommandsTo(&window);
                    shell.actions().populate(editor->menuBar());
                }
                editor->Startup();
            },
            {} });
    QObject::connect(&keyboard, &PianoKeyboardWindow::shownChanged, &keyboard, [&editor] {
        if (editor)
            editor->sharedPage->UpdateKeyboard(true);
    });
}

// The chimes and the mood colours windows, made when first shown (the
// chimes move on the program's window timers, made with the engine). The
// preferences window shows an arrangement the chimes' menu chose.
void makeVisualWindowsOnDemand(ProgramWindows& windows, GlimWaverProgram& program, PrefsWindowSlot& preferences)
{
    std::unique_ptr<ChimeWindow>& chimes = windows.chimes;
    std::unique_ptr<ColorWindow>& colours = windows.colours;
    const auto makeChimes = [&chimes, &program, &preferences] {
        if (chimes)
            return;
        chimes = std::make_unique<ChimeWindow>(
            program.core().engineEvents(), program.core().soundSettings(), program.windowTimers());
        QObject::connect(chimes.get(), &ChimeWindow::arrangementChosen, &preferences, [&preferences](int arrangement) {
            if (PrefsWindow* prefs = preferences.existing())
                prefs->setChimeArrangementChecked(arrangement);
        });
    };
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Chimes,
        { [&chimes] { return static_cast<QWidget*>(chimes.get()); },
            [&chimes, makeChimes] {
                makeChimes();
                chimes->Startup();
            },
            [&chimes] {
                if (chimes)
                    chimes->ShutDown();
            },
            makeChimes });
    const auto makeColours = [&colours, &program] {
        if (!colours)
            colours = std::make_unique<ColorWindow>(program.core().engineEvents(),
                program.core().soundSettings(), [&engine = program.core().engine()] {
                    return std::array<int, 3> { engine.notes.MaxNotes[0], engine.notes.MaxNotes[1],
                        engine.notes.MaxNotes[2] };
                });
    };
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Colors,
        { [&colours] { return static_cast<QWidget*>(colours.get()); },
            [&colours, makeColours] {
                makeColours();
                colours->StartUp();
            },
            {}, makeColours });
    QObject::connect(&program.core().engineEvents(), &EngineEvents::noteSlotsChanged, &preferences,
        [] { WindowToggles::UpdateShowColors(); });
}

} // namespace

__attribute__((section(".preinit_array"), used)) static void (*const holdStopSignalsEarly)(int, char**, char**)
    = holdStopSignals;

int main(int argc, char** argv)
{
    // First of all, so that a stop asked for during start-up is not lost: it
    // is acted on as soon as start-up is over.
    installStopHandlers();
    // A mail or update server that drops the connection mid-write must fail
    // that transfer, not end the program: libcurl runs without signals here.
    std::signal(SIGPIPE, SIG_IGN);

    // A session without a display still runs, offscreen; nobody can answer a
    // box there, so messages go to standard error.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GlobalMethods::ChooseWindowSystem();
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool noDisplay = platform == "offscreen" || platform == "minimal";
    // The ticker draws into an X window of its own; without this Qt would give
    // every control beside it (and their parents) a native window too, and a
    // control that paints only part of itself over a window of its own shows
    // black where no compositor runs.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    GlimWaverApplication app(argc, argv);
    // Before any window is read: Qt's own buttons and labels are then heard
    // and pressed as the program's controls are.
    ControlAccessibility::install();
    QCoreApplication::setApplicationName(QStringLiteral("GlimWaver"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.9.9.6"));
    // Read before anything slow, while the key is surely still held.
    const bool resetKeyDown = AppShell::ResetKeyHeld();

    // One instance per user: a running one takes this launch's files (or the
    // request to show itself) and this launch ends here.
    QStringList files = QCoreApplication::arguments().mid(1);
    SingleInstance instance;
    if (instance.handOver(files))
        return 0;
    // A running instance busy starting up may answer late: it gets longer.
    if (!instance.listen() && instance.handOver(files, 30000))
        return 0;
    if (!instance.isListening())
        std::fprintf(stderr, "GlimWaver: cannot listen for later launches (%s); each runs on its own.\n",
            qPrintable(SingleInstance::SocketPath()));

    DesktopServices::install(noDisplay ? DesktopServices::Display::None : DesktopServices::Display::Present);
    // Without a display every file dialog counts as cancelled.
    DialogFileChooser fileChooser;
    if (!noDisplay)
        Choose::setChooser(&fileChooser);
    WindowRecolouring::FollowApplicationState();
    // The forms' texts fit their controls at this desktop's font.
    TextFit::FitEveryControl();
    // The main window hides instead of closing; the program runs until Quit.
    app.setQuitOnLastWindowClosed(false);

    Random::shared().Seed(secondsSinceBoot());

    LiveTimerService timers;
    GlimWaverProgram program(timers, SoundfileVoices::Mode::Live);
    // The list font size, set at start-up, read from the preferences or
    // chosen in the preferences window, reaches the lists and information
    // lines of the windows there are.
    QObject::connect(&program.core().stateEvents(), &StateEvents::fontSizeChanged, &app,
        [] { WindowRecolouring::UpdateFontSize(); });
    AppShell shell(program);
    const QScreen* screen = QGuiApplication::primaryScreen();
    shell.EventOpen(resetKeyDown, screen != nullptr ? screen->geometry().size() : QSize());
    GlimWaver window(program.core());
    // The app layer gives the window its bar: the shared actions in the main bar's menus.
    shell.actions().populate(window.menuBar());
    shell.setMainWindow(&window);
    // The piano keyboard opens below the main window the first time.
    PianoKeyboardWindow keyboard(program.core());
    keyboard.setAttribute(Qt::WA_QuitOnClose, false);
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::PianoKeyboard,
        { [&keyboard]() -> QWidget* { return &keyboard; }, [&keyboard, &window] { keyboard.StartUp(&window); },
            [&keyboard] { keyboard.close(); } });
    // Showing the main window (start of play, reopen, Window > GlimWaver)
    // sets it up in its current state first; its ticker runs on the
    // program's window timers once the engine has made them.
    QObject::connect(&shell, &AppShell::MainWindowWanted, &window, [&window, &program] {
        if (program.windowTimers() != nullptr)
            window.setWindowTimers(program.windowTimers());
        window.SetUp();
    });

    // The mood editor and the windows that follow the notes, each made when
    // first shown.
    ProgramWindows windows;
    makeEditorOnDemand(windows, program, shell, window, keyboard);
    // The preferences window, made when first wanted; it shows an
    // arrangement the chimes' menu chose.
    PrefsWindowSlot preferences(program.core());
    makeVisualWindowsOnDemand(windows, program, preferences);

    // The menu commands, the About box and the manual update check, and the
    // tray menu where the desktop has a tray (before start-up, which shows a
    // hidden main window when there is no tray to bring it back from).
    std::unique_ptr<UpdateFlow> updates = InfoWindows::MakeUpdateFlow(program.core().options());
    QObject::connect(updates.get(), &UpdateFlow::quitRequested, &shell, &AppShell::RequestQuit);
    InfoWindows::JoinStartUp(shell, *updates);
    ApplicationCommands::Hooks hooks;
    hooks.showAbout = [] { InfoWindows::showAbout([] { return MainWindowSettings::WindowDrag; }); };
    hooks.checkForUpdates = [&updates] { updates->DoCheck(true); };
    // "Save Selected Moods..." and "Show Current Mood" work on the main window's moods list.
    hooks.selectedMoodRows = [&window] {
        std::vector<int> rows;
        for (int row = 0; row < window.MoodsListbox->RowCount(); ++row)
            if (window.MoodsListbox->Selected(row))
                rows.push_back(row);
        return rows;
    };
    hooks.showCurrentMood = [&window, &program] {
        window.MoodsListbox->setRowInMiddle(program.core().moods().currentRow());
    };
    // The picture window, made when it is first shown.
    SceneWindowSlot pictures(program.scenes(), program.core(), [&program] { return program.windowTimers(); });
    // The picture window has no menu bar of its own: the shared items whose
    // keys act on it are given to it, and its Set Picture Timer button
    // follows its item.
    {
        QList<QAction*> items;
        for (const char* name : { "TimersSceneTimer", "SceneAddScenes" })
            if (QAction* item = shell.actions().item(QString::fromLatin1(name)))
                items.append(item);
        pictures.setMenuItems(items);
    }
    // The recording window, made when first shown over the core's recording.
    RecordWindowSlot recordWindow(program.core().recording());
    recordWindow.prepare = [&shell](RecordWindow& w) {
        // The window has no menu bar of its own: the shared items whose keys
        // act on it are given to it.
        for (const char* name : { "EditUndo", "EditRedo", "MoodAudioRecording", "WindowRecordWindow" })
            if (QAction* item = shell.actions().item(QString::fromLatin1(name)))
                w.addAction(item);
    };
    hooks.audioRecording = [&recordWindow] { recordWindow.audioRecording(); };
    // The computer's own sleep and wake-up (systemd-logind and our wake-alarm
    // helper), and the "Sleep Timer" sheet with its message and permission windows.
    LogindPowerBackend power;
    ComputerSleepWake computer(power);
    sleepWakeComputer::install(&computer);
    const auto uninstallComputer = qScopeGuard([] { sleepWakeComputer::install(nullptr); });
    SleepWakeWindows sleepWakeWindows(computer, program.core().timedPlay());
    QObject::connect(&preferences, &PrefsWindowSlot::wakeCheckAsked, &computer, &ComputerSleepWake::wakeCheck);
    window.commands().setHandler(QStringLiteral("TimersSleepWakeTimers"), [&sleepWakeWindows, &window](int) {
        sleepWakeWindows.openTimerSheet(&window);
        return true;
    });
    // The volumes window, the mini controller and the "Create a Mood" sheet.
    QuickWindows quick(program.core());
    QObject::connect(&program.core().requests(), &WindowRequests::mainWindowAsked, &shell, &AppShell::ShowMainWindow);
    // The mood and picture timers' sheets and the play schedule's window.
    TimerWindows timerWindows(program.core(), program.scenes());
    ProgramMenus menus(shell, program, hooks);
    menus.setUpdateWindowSmall([&window] { window.UpdateWindowSmall(); });
    menus.ShowTray(QIcon(QPixmap::fromImage(MoonpoolPicture())));
    QObject::connect(&instance, &SingleInstance::OpenFiles, &shell, [&shell](const QStringList& later) {
        for (const QString& file : later)
            shell.OpenDoc(file);
    });
    QObject::connect(&instance, &SingleInstance::Reopen, &shell, &AppShell::Reopen);

    // The live sound: the sound server is reached while start-up goes on,
    // and the output takes the engine once play has started.
    ProgramSound sound(program);
    QObject::connect(&shell, &AppShell::StartUpWindowDone, &sound, &ProgramSound::connectEarly);
    QObject::connect(&shell, &AppShell::SoundStarting, &sound, &ProgramSound::start);

    // The first file starts the program with it; the others switch to them in turn.
    const QString first = files.isEmpty() ? QString() : files.takeFirst();
    if (const int status = first.isEmpty() ? shell.NewDoc() : shell.OpenDoc(first); status != 0)
        return status;
    for (const QString& file : files)
        shell.OpenDoc(file);
    sound.start();
    // A chimes window open at the last quit opens again.
    WindowToggles::UpdateShowChimes();
    // So does the piano keyboard.
    if (KeyboardSettings::ShowKeyboard)
        WindowToggles::startUpWindow(WindowToggles::ProgramWindow::PianoKeyboard);
    // So does the recording window.
    if (RecordWindowSettings::ShowRecordWindow)
        WindowToggles::UpdateRecordWindow();
    // So does the mood editor, minimised when it was.
    if (EditorWindowSettings::ShowEditMoodsWindow) {
        WindowToggles::EditMoods(false);
        if (windows.editor && MainWindowSettings::WindowMinimized[4])
            windows.editor->showMinimized();
    }
    // A picture window open at the last quit opens again.
    if (program.scenes().showWindow())
        pictures.startUp();
    // So do the volumes window and the mini controller.
    quick.reopen();
    // With the option on from the last run, permission is checked again.
    computer.startUp();

    watchStopRequests(shell);

    const int status = stopRequested != 0 ? 0 : QCoreApplication::exec();
    // Sustained notes of the keyboard end with the program.
    keyboard.StopAllNotes();
    // Both files are written before the sound stops, unless a failure ended the program.
    const int quitStatus = shell.EventClose();
    if (quitStatus == 0)
        updates->InstallAtQuit();
    sound.stop();
    return status != 0 ? status : quitStatus;
}
