#include "app/commands/program_menus.h"
#include "app/info_windows/info_windows.h"
#include "controls/drawn/logo_canvas.h"
#include "app/info_windows/startup_sequence.h"
#include "app/program.h"
#include "app/shell/app_shell.h"
#include "app/shell/single_instance.h"
#include "controls/drawn/text_fit.h"
#include "controls/listbox/listbox_plus.h"
#include "controls/widgets/widget_accessibility.h"
#include "core/engine_events.h"
#include "engine/mood_sound.h"
#include "engine/output/sound_output.h"
#include "engine/sound_engine.h"
#include "engine/soundfiles/soundfiles.h"
#include "engine/timing/timer_service.h"
#include "model/mood.h"
#include "platform/files/dialog_file_chooser.h"
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "services/desktop/desktop_services.h"
#include "services/desktop/glimwaver_application.h"
#include "services/desktop/window_placement.h"
#include "services/globals.h"
#include "services/heap_trim.h"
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
#include "windows/pictures/scene_list_window.h"
#include "windows/pictures/scene_window.h"
#include "windows/pictures/scene_window_slot.h"
#include "windows/prefs/prefs_window.h"
#include "windows/prefs/prefs_window_slot.h"
#include "windows/quick/quick_windows.h"
#include "windows/record/record_window.h"
#include "windows/record/record_window_slot.h"
#include "windows/sleepwake/sleep_wake_windows.h"
#include "windows/timers/timer_windows.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QItemSelectionModel>
#include <QStackedWidget>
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

// Start-up's last loading (the first blocks, the window's first paints) is
// over a few seconds after the sound starts.
constexpr int kTrimAfterStartMs = 3000;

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

    // The mood editor, made when first opened. It edits the mood of the main
    // list's highlighted row (else the playing mood) and follows that
    // highlight while it is open.
    std::unique_ptr<EditMoodsWindow> editor;
    WindowToggles::setEditorOpenSource([&program] { return program.core().editing().editorOpen(); });
    auto highlightedMood = [&window, &program] {
        const int row = window.MoodsListbox->ListIndex();
        const QList<int> moods = program.core().moods().themeMoods(program.core().moods().currentTheme());
        return row >= 0 && row < moods.size() ? moods.at(row) : -1;
    };
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::MoodEditor,
        { [&editor] { return static_cast<QWidget*>(editor.get()); },
            [&editor, &program, &shell, &window, &keyboard, highlightedMood] {
                if (!editor) {
                    editor = std::make_unique<EditMoodsWindow>(program.core());
                    editor->highlightedMood = highlightedMood;
                    editor->showHelp = [](int anchor) { WindowToggles::callForHelp(5, anchor); };
                    editor->mainWindowCommand
                        = [&window](const QString& name, int index) { return window.MenuAction(name, index); };
                    shell.actions().populate(editor->menuBar());
                    // The keyboard inserts into the scale highlighted on the editor's scales page.
                    QObject::connect(editor->PagePanel1, &QStackedWidget::currentChanged, &keyboard,
                        [&keyboard] { keyboard.UpdateInsertNotes(); });
                    if (QItemSelectionModel* scales = editor->sharedPage->ScalesListbox->selectionModel())
                        QObject::connect(
                            scales, &QItemSelectionModel::selectionChanged, &keyboard, [&keyboard, &editor] {
                                keyboard.updateScaleInfo(editor->sharedPage->ScalesListbox->ListIndex());
                            });
                }
                editor->Startup();
                if (keyboard.isVisible()) {
                    keyboard.updateScaleInfo(editor->sharedPage->ScalesListbox->ListIndex());
                    keyboard.UpdateInsertNotes();
                    if (keyboard.listsMoodInstruments())
                        keyboard.SetupInstMenu();
                }
            },
            {} });
    if (QItemSelectionModel* selection = window.MoodsListbox->selectionModel())
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, &window, [&editor, &keyboard] {
            if (editor && editor->FollowHighlight()) {
                if (keyboard.isVisible() && keyboard.listsMoodInstruments())
                    keyboard.SetupInstMenu();
            }
        });
    // What the keyboard asks of the editor, and the editor's button caption
    // following the keyboard.
    const auto editorOpen = [&editor, &program] { return editor && program.core().editing().editorOpen(); };
    keyboard.editorPage = [&editor, editorOpen] { return editorOpen() ? editor->PagePanel1->currentIndex() : -1; };
    keyboard.highlightedScale = [&editor, editorOpen] {
        return editorOpen() ? editor->sharedPage->ScalesListbox->ListIndex() : -1;
    };
    keyboard.editedMood = [&editor, editorOpen] { return editorOpen() ? editor->EditMoodNum : -1; };
    keyboard.showHelp = [] { WindowToggles::callForHelp(5, 4); };
    QObject::connect(&keyboard, &PianoKeyboardWindow::shownChanged, &keyboard, [&editor] {
        if (editor)
            editor->sharedPage->UpdateKeyboard(true);
    });

    // The chimes and the mood colours windows, made when first shown (the
    // chimes move on the program's window timers, made with the engine).
    std::unique_ptr<ChimeWindow> chimes;
    std::unique_ptr<ColorWindow> colours;
    // The preferences window shows an arrangement the chimes' menu chose (set below).
    std::function<void(int)> chimeArrangementChosen;
    const auto makeChimes = [&chimes, &program, &chimeArrangementChosen] {
        if (chimes)
            return;
        chimes = std::make_unique<ChimeWindow>(
            program.core().engineEvents(), program.core().soundSettings(), program.windowTimers());
        QObject::connect(chimes.get(), &ChimeWindow::arrangementChosen, chimes.get(),
            [&chimeArrangementChosen](int arrangement) {
                if (chimeArrangementChosen)
                    chimeArrangementChosen(arrangement);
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
    QObject::connect(&program.core().engineEvents(), &EngineEvents::noteSlotsChanged, &app,
        [] { WindowToggles::UpdateShowColors(); });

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
    pictures.setHelp([] { WindowToggles::callForHelp(8, 0); });
    pictures.setListHelp([] { WindowToggles::callForHelp(8, 1); });
    // The picture window has no menu bar of its own: the shared items whose
    // keys act on it are given to it, and its Set Picture Timer button
    // follows its item.
    pictures.prepare = [&shell](SceneWindow& w) {
        QList<QAction*> items;
        for (const char* name : { "TimersSceneTimer", "SceneAddScenes" })
            if (QAction* item = shell.actions().item(QString::fromLatin1(name)))
                items.append(item);
        w.takeMenuItems(items);
    };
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
    // The preferences window, made when first wanted.
    PrefsWindowSlot preferences(program.core());
    // The computer's own sleep and wake-up (systemd-logind and our wake-alarm
    // helper), and the "Sleep Timer" sheet with its message and permission windows.
    LogindPowerBackend power;
    ComputerSleepWake computer(power);
    sleepWakeComputer::install(&computer);
    const auto uninstallComputer = qScopeGuard([] { sleepWakeComputer::install(nullptr); });
    SleepWakeWindows sleepWakeWindows(
        computer, program.core().timedPlay(), [] { MoodSound::host().sleepWakeChanged(); });
    preferences.prepare = [&computer](PrefsWindow& prefs) { prefs.wakeCheck = [&computer](bool on) { computer.wakeCheck(on); }; };
    window.commands().setHandler(QStringLiteral("TimersSleepWakeTimers"), [&sleepWakeWindows, &window](int) {
        sleepWakeWindows.openTimerSheet(&window);
        return true;
    });
    chimeArrangementChosen = [&preferences](int arrangement) {
        if (PrefsWindow* prefs = preferences.existing())
            prefs->setChimeArrangementChecked(arrangement);
    };
    window.stepPicture = [&program](int step) { program.scenes().SelectSequentialScene(step); };
    // The volumes window, the mini controller and the "Create a Mood" sheet.
    QuickWindows quick(program.core());
    quick.setStepPicture([&program](int step) { program.scenes().SelectSequentialScene(step); });
    quick.setShowMainWindow([&shell] { shell.ShowMainWindow(); });
    // The mood and picture timers' sheets and the play schedule's window.
    TimerWindows timerWindows(program.core(), program.scenes());
    timerWindows.highlightedMoodRow = [&program] { return program.core().moods().highlightedRow(); };
    timerWindows.highlightedPictureRow = [&pictures] {
        SceneListWindow* list = pictures.listWindow();
        return list != nullptr && list->isVisible() ? list->ScenesListbox->ListIndex() : -1;
    };
    ProgramMenus menus(shell, program, hooks);
    menus.setUpdateWindowSmall([&window] { window.UpdateWindowSmall(); });
    menus.ShowTray(QIcon(QPixmap::fromImage(MoonpoolPicture())));
    QObject::connect(&instance, &SingleInstance::OpenFiles, &shell, [&shell](const QStringList& later) {
        for (const QString& file : later)
            shell.OpenDoc(file);
    });
    QObject::connect(&instance, &SingleInstance::Reopen, &shell, &AppShell::Reopen);

    // The sound starts silent and the live output takes over when it
    // answers, so a sound server that hangs never freezes the window. The
    // start is said once the first try has an answer (see firstSample); a
    // lost output is said once and tried again until it is back, the music
    // going on silently.
    bool announced = false;
    const auto announce = [&announced, &engine = program.core().engine()](bool audible) {
        if (announced)
            return;
        announced = true;
        std::printf("GlimWaver %s is playing \"%s\"%s with %d soundfile(s) from %s. Quit from the File menu "
                    "or press Ctrl+C to stop.\n",
            qPrintable(QCoreApplication::applicationVersion()), qPrintable(Mood::Name.value(Mood::Num)),
            audible ? "" : " (silently)", engine.soundfiles.NumSoundfiles,
            Mood::NumSoundfolderFiles > 0
                ? qPrintable(engine.soundfiles.GlimWaverSoundfilesPath.absoluteFilePath())
                : "nowhere (the soundfiles folder is empty)");
        std::fflush(stdout);
        // What start-up read and let go (the moods, the SoundFont's file
        // tables, the pictures) stays in the heap's free lists until given
        // back; once the sound runs, nothing that big comes again soon.
        HeapTrim::after(kTrimAfterStartMs);
    };
    const auto framesRendered = [&program] { return program.engine()->audio().framesRendered(); };
    // "is playing" is said when the live output's first rendered sample has
    // gone to the sound server, not when the output opens: until then
    // nothing can be heard. The silent output has stopped by then, so the
    // next frames rendered are the live output's.
    QTimer firstSample;
    firstSample.setInterval(5);
    long long framesBeforeLive = 0;
    QObject::connect(&firstSample, &QTimer::timeout, &app, [&firstSample, &framesRendered, &framesBeforeLive, &announce] {
        if (framesRendered() <= framesBeforeLive)
            return;
        firstSample.stop();
        announce(true);
    });
    SoundOutput::Reports reports;
    reports.sounding = [&announced, &firstSample, &framesBeforeLive, &framesRendered](bool again) {
        if (again)
            std::fprintf(stderr, "GlimWaver: the sound is back.\n");
        if (announced || firstSample.isActive())
            return;
        framesBeforeLive = framesRendered();
        firstSample.start();
    };
    reports.noOutput = [&announce, &firstSample](const std::string& reason) {
        std::fprintf(stderr, "GlimWaver: no audio device (%s); playing silently.\n", reason.c_str());
        firstSample.stop();
        announce(false);
    };
    reports.lost = [](const std::string& reason) {
        std::fprintf(stderr, "GlimWaver: %s; playing silently.\n", reason.c_str());
    };
    // The sound server is reached while start-up goes on, from the moment
    // the engine exists; the output takes the engine only once play has
    // started, and before the windows show, so the mood's first frames are
    // the first heard, as soon as can be.
    std::unique_ptr<SoundOutput> output;
    const auto makeOutput = [&output, &program, &reports] {
        if (output == nullptr && program.engine() != nullptr)
            output = std::make_unique<SoundOutput>(program.engine()->audio(), reports);
        return output.get();
    };
    QObject::connect(&shell, &AppShell::StartUpWindowDone, &app, [&makeOutput] {
        if (SoundOutput* made = makeOutput())
            made->connectEarly();
    });
    QObject::connect(&shell, &AppShell::SoundStarting, &app, [&makeOutput] {
        if (SoundOutput* made = makeOutput())
            made->start();
    });

    // The first file starts the program with it; the others switch to them in turn.
    const QString first = files.isEmpty() ? QString() : files.takeFirst();
    if (const int status = first.isEmpty() ? shell.NewDoc() : shell.OpenDoc(first); status != 0)
        return status;
    for (const QString& file : files)
        shell.OpenDoc(file);
    makeOutput()->start();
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
        if (editor && MainWindowSettings::WindowMinimized[4])
            editor->showMinimized();
    }
    // A picture window open at the last quit opens again.
    if (program.scenes().showWindow())
        pictures.startUp();
    // So do the volumes window and the mini controller.
    quick.reopen();
    // With the option on from the last run, permission is checked again.
    computer.startUp();

    // Ctrl+C and termination requests quit as the File menu's Quit does.
    // A request made during start-up is already in the pipe. Without a pipe
    // (no descriptors left) the request is looked for ten times a second.
    const auto stopIfRequested = [&shell] {
        if (stopRequested && !Quitting::ShutDown)
            shell.RequestQuit();
    };
    std::unique_ptr<QSocketNotifier> stopNotifier;
    QTimer watch;
    if (stopPipe[0] >= 0) {
        stopNotifier = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &app, [stopIfRequested] {
            char bytes[16];
            while (read(stopPipe[0], bytes, sizeof bytes) > 0) {
            }
            stopIfRequested();
        });
    } else {
        QObject::connect(&watch, &QTimer::timeout, &app, stopIfRequested);
        watch.start(100);
    }

    const int status = stopRequested != 0 ? 0 : QCoreApplication::exec();
    // Sustained notes of the keyboard end with the program.
    keyboard.StopAllNotes();
    // Both files are written before the sound stops, unless a failure ended the program.
    const int quitStatus = shell.EventClose();
    if (quitStatus == 0)
        updates->InstallAtQuit();
    output->stop();
    return status != 0 ? status : quitStatus;
}
