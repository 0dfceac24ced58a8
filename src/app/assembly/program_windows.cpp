#include "app/assembly/program_windows.h"

#include "app/commands/program_menus.h"
#include "app/info_windows/info_windows.h"
#include "app/info_windows/startup_sequence.h"
#include "app/program.h"
#include "app/program_sound.h"
#include "app/shell/app_shell.h"
#include "app/shell/single_instance.h"
#include "controls/drawn/logo_canvas.h"
#include "core/engine_events.h"
#include "core/state_events.h"
#include "engine/sound_engine.h"
#include "platform/window_recolouring.h"
#include "platform/window_toggles.h"
#include "sleepwake/power/computer_sleep_wake.h"
#include "sleepwake/power/logind_power_backend.h"
#include "state/window_settings.h"
#include "visual/chime_window.h"
#include "visual/color_window.h"
#include "visual/piano_keyboard_window.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/shared_page.h"
#include "windows/main/glimwaver_window.h"
#include "windows/main_commands/main_window_commands.h"
#include "windows/pictures/scene_window_slot.h"
#include "windows/prefs/prefs_window.h"
#include "windows/prefs/prefs_window_slot.h"
#include "windows/quick/quick_windows.h"
#include "windows/record/record_window_slot.h"
#include "windows/sleepwake/sleep_wake_windows.h"
#include "windows/timers/timer_windows.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

#include <array>

namespace {

// The shared items of the application's menus with these names, those the
// menus have.
QList<QAction*> menuItems(AppShell& shell, std::initializer_list<const char*> names)
{
    QList<QAction*> items;
    for (const char* name : names)
        if (QAction* item = shell.actions().item(QString::fromLatin1(name)))
            items.append(item);
    return items;
}

} // namespace

ProgramWindows::ComputerInstalled::ComputerInstalled(ComputerSleepWake& computer)
{
    sleepWakeComputer::install(&computer);
}

ProgramWindows::ComputerInstalled::~ComputerInstalled()
{
    sleepWakeComputer::install(nullptr);
}

ProgramWindows::ProgramWindows(GlimWaverProgram& program, SingleInstance& instance, bool resetKeyDown)
    : m_program(program)
{
    followLook(program.core().stateEvents(), this);
    m_shell = std::make_unique<AppShell>(program);
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_shell->EventOpen(resetKeyDown, screen != nullptr ? screen->geometry().size() : QSize());
    makeMainWindow();
    makeKeyboard();
    // The mood editor and the windows that follow the notes, each made when
    // first shown.
    makeEditorOnDemand();
    // The preferences window, made when first wanted; it shows an
    // arrangement the chimes' menu chose.
    m_preferences = std::make_unique<PrefsWindowSlot>(program.core());
    makeVisualWindowsOnDemand();
    makeUpdates();
    makePictures();
    makeRecordWindow();
    makeSleepWake();
    // The volumes window, the mini controller and the "Create a Mood" sheet.
    m_quick = std::make_unique<QuickWindows>(program.core());
    connect(&program.core().requests(), &WindowRequests::mainWindowAsked, m_shell.get(), &AppShell::ShowMainWindow);
    // The mood and picture timers' sheets and the play schedule's window.
    m_timerWindows = std::make_unique<TimerWindows>(program.core(), program.scenes());
    makeMenus(instance);
    makeSound();
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::followLook(StateEvents& events, QObject* context)
{
    connect(&events, &StateEvents::fontSizeChanged, context, &WindowRecolouring::UpdateFontSize);
    connect(&events, &StateEvents::coloursChanged, context, &WindowRecolouring::RefreshAllWindows);
}

void ProgramWindows::makeMainWindow()
{
    m_window = std::make_unique<GlimWaver>(m_program.core());
    // The app layer gives the window its bar: the shared actions in the main bar's menus.
    m_shell->actions().populate(m_window->menuBar());
    m_shell->setMainWindow(m_window.get());
    // Showing the main window (start of play, reopen, Window > GlimWaver)
    // sets it up in its current state first; its ticker runs on the
    // program's window timers once the engine has made them.
    connect(m_shell.get(), &AppShell::MainWindowWanted, m_window.get(), [this] {
        if (m_program.windowTimers() != nullptr)
            m_window->setWindowTimers(m_program.windowTimers());
        m_window->SetUp();
    });
}

// The piano keyboard opens below the main window the first time.
void ProgramWindows::makeKeyboard()
{
    m_keyboard = std::make_unique<PianoKeyboardWindow>(m_program.core());
    PianoKeyboardWindow& keyboard = *m_keyboard;
    keyboard.setAttribute(Qt::WA_QuitOnClose, false);
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::PianoKeyboard,
        { [&keyboard]() -> QWidget* { return &keyboard; },
            [&keyboard, this] { keyboard.StartUp(m_window.get()); }, [&keyboard] { keyboard.close(); } });
}

// The mood editor, made when first opened. It edits the mood of the main
// list's highlighted row (else the playing mood) and follows that highlight
// while it is open; the keyboard follows the editor's page, scale and mood
// through the core, and the editor's keyboard button the keyboard.
void ProgramWindows::makeEditorOnDemand()
{
    WindowToggles::setEditorOpenSource([this] { return m_program.core().editing().editorOpen(); });
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::MoodEditor,
        { [this] { return static_cast<QWidget*>(m_editor.get()); },
            [this] {
                if (!m_editor) {
                    m_editor = std::make_unique<EditMoodsWindow>(m_program.core());
                    m_editor->passCommandsTo(m_window.get());
                    m_shell->actions().populate(m_editor->menuBar());
                }
                m_editor->Startup();
            },
            {} });
    connect(m_keyboard.get(), &PianoKeyboardWindow::shownChanged, m_keyboard.get(), [this] {
        if (m_editor)
            m_editor->sharedPage->UpdateKeyboard(true);
    });
}

// The chimes and the mood colours windows, made when first shown (the
// chimes move on the program's window timers, made with the engine). The
// preferences window shows an arrangement the chimes' menu chose.
void ProgramWindows::makeVisualWindowsOnDemand()
{
    const auto makeChimes = [this] {
        if (m_chimes)
            return;
        m_chimes = std::make_unique<ChimeWindow>(
            m_program.core().engineEvents(), m_program.core().soundSettings(), m_program.windowTimers());
        connect(m_chimes.get(), &ChimeWindow::arrangementChosen, m_preferences.get(), [this](int arrangement) {
            if (PrefsWindow* prefs = m_preferences->existing())
                prefs->setChimeArrangementChecked(arrangement);
        });
    };
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Chimes,
        { [this] { return static_cast<QWidget*>(m_chimes.get()); },
            [this, makeChimes] {
                makeChimes();
                m_chimes->Startup();
            },
            [this] {
                if (m_chimes)
                    m_chimes->ShutDown();
            },
            makeChimes });
    const auto makeColours = [this] {
        if (!m_colours)
            m_colours = std::make_unique<ColorWindow>(m_program.core().engineEvents(),
                m_program.core().soundSettings(), [&engine = m_program.core().engine()] {
                    return std::array<int, 3> { engine.notes.MaxNotes[0], engine.notes.MaxNotes[1],
                        engine.notes.MaxNotes[2] };
                });
    };
    WindowToggles::setWindowSlot(WindowToggles::ProgramWindow::Colors,
        { [this] { return static_cast<QWidget*>(m_colours.get()); },
            [this, makeColours] {
                makeColours();
                m_colours->StartUp();
            },
            {}, makeColours });
    connect(&m_program.core().engineEvents(), &EngineEvents::noteSlotsChanged, m_preferences.get(),
        &WindowToggles::UpdateShowColors);
}

// The update check, its windows and the tray menu's part in start-up: the
// tray goes up before start-up, which shows a hidden main window when there
// is no tray to bring it back from.
void ProgramWindows::makeUpdates()
{
    m_updates = InfoWindows::MakeUpdateFlow(m_program.core().options());
    connect(m_updates.get(), &UpdateFlow::quitRequested, m_shell.get(), &AppShell::RequestQuit);
    InfoWindows::JoinStartUp(*m_shell, *m_updates);
}

// The picture window, made when it is first shown. It has no menu bar of its
// own: the shared items whose keys act on it are given to it, and its Set
// Picture Timer button follows its item.
void ProgramWindows::makePictures()
{
    m_pictures = std::make_unique<SceneWindowSlot>(
        m_program.scenes(), m_program.core(), [this] { return m_program.windowTimers(); });
    m_pictures->setMenuItems(menuItems(*m_shell, { "TimersSceneTimer", "SceneAddScenes" }));
}

// The recording window, made when first shown over the core's recording. It
// has no menu bar of its own: the shared items whose keys act on it are
// given to it.
void ProgramWindows::makeRecordWindow()
{
    m_recordWindow = std::make_unique<RecordWindowSlot>(m_program.core().recording());
    m_recordWindow->setMenuItems(
        menuItems(*m_shell, { "EditUndo", "EditRedo", "MoodAudioRecording", "WindowRecordWindow" }));
}

// The computer's own sleep and wake-up (systemd-logind and our wake-alarm
// helper), and the "Sleep Timer" sheet with its message and permission
// windows, opened from the main window's Timers menu.
void ProgramWindows::makeSleepWake()
{
    m_power = std::make_unique<LogindPowerBackend>();
    m_computer = std::make_unique<ComputerSleepWake>(*m_power);
    m_computerInstalled = std::make_unique<ComputerInstalled>(*m_computer);
    m_sleepWakeWindows = std::make_unique<SleepWakeWindows>(*m_computer, m_program.core().timedPlay());
    connect(m_preferences.get(), &PrefsWindowSlot::wakeCheckAsked, m_computer.get(), &ComputerSleepWake::wakeCheck);
    m_window->commands().setHandler(QStringLiteral("TimersSleepWakeTimers"), [this](int) {
        m_sleepWakeWindows->openTimerSheet(m_window.get());
        return true;
    });
}

// The menu commands, the About box and the manual update check, and the
// tray menu where the desktop has a tray. The tray's Zoom item is the main
// window's own Zoom command. Later launches hand their files and their
// requests to show the program over to it.
void ProgramWindows::makeMenus(SingleInstance& instance)
{
    ApplicationCommands::Hooks hooks;
    hooks.showAbout = [] { InfoWindows::showAbout(); };
    hooks.checkForUpdates = [this] { m_updates->DoCheck(true); };
    // "Save Selected Moods..." and "Show Current Mood" work on the main
    // window's moods list; the main window answers the core's request to
    // show the playing mood's row.
    hooks.selectedMoodRows = [this] { return m_window->selectedMoodRows(); };
    hooks.showCurrentMood = [&requests = m_program.core().requests()] { requests.showCurrentMood(); };
    hooks.audioRecording = [this] { m_recordWindow->audioRecording(); };
    m_menus = std::make_unique<ProgramMenus>(*m_shell, m_program, hooks);
    m_menus->ShowTray(QIcon(QPixmap::fromImage(MoonpoolPicture())));
    connect(&instance, &SingleInstance::OpenFiles, m_shell.get(), [this](const QStringList& later) {
        for (const QString& file : later)
            m_shell->OpenDoc(file);
    });
    connect(&instance, &SingleInstance::Reopen, m_shell.get(), &AppShell::Reopen);
}

// The live sound: the sound server is reached while start-up goes on, and
// the output takes the engine once play has started.
void ProgramWindows::makeSound()
{
    m_sound = std::make_unique<ProgramSound>(m_program);
    connect(m_shell.get(), &AppShell::StartUpWindowDone, m_sound.get(), &ProgramSound::connectEarly);
    connect(m_shell.get(), &AppShell::SoundStarting, m_sound.get(), &ProgramSound::start);
}

int ProgramWindows::start(QStringList files)
{
    // The first file starts the program with it; the others switch to them in turn.
    const QString first = files.isEmpty() ? QString() : files.takeFirst();
    if (const int status = first.isEmpty() ? m_shell->NewDoc() : m_shell->OpenDoc(first); status != 0)
        return status;
    // A stop request left a start-up question unanswered: the start ended
    // before play, and nothing more is started.
    if (!m_shell->Playing())
        return 0;
    for (const QString& file : files)
        m_shell->OpenDoc(file);
    m_sound->start();
    reopenWindows();
    // With the option on from the last run, permission is checked again.
    m_computer->startUp();
    return 0;
}

void ProgramWindows::reopenWindows()
{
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
        if (m_editor && MainWindowSettings::WindowMinimized[4])
            m_editor->showMinimized();
    }
    // A picture window open at the last quit opens again.
    if (m_program.scenes().showWindow())
        m_pictures->startUp();
    // So do the volumes window and the mini controller.
    m_quick->reopen();
}

int ProgramWindows::close()
{
    // Sustained notes of the keyboard end with the program.
    m_keyboard->StopAllNotes();
    // Both files are written before the sound stops, unless a failure ended the program.
    const int quitStatus = m_shell->EventClose();
    if (quitStatus == 0)
        m_updates->InstallAtQuit();
    m_sound->stop();
    return quitStatus;
}
