#include "app/commands/program_menus.h"

#include "app/program.h"
#include "app/shell/app_shell.h"
#include "controls/play_texts.h"
#include "core/glimwaver_core.h"
#include "core/sound_settings.h"
#include "platform/menus/carbon_events.h"
#include "platform/window_toggles.h"
#include "services/globals.h"
#include "state/window_settings.h"
#include "undo/edit_menu_items.h"
#include "undo/widgets/undo_window.h"

#include <QAction>
#include <QMenu>

ProgramMenus::ProgramMenus(
    AppShell& shell, GlimWaverProgram& program, ApplicationCommands::Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_shell(shell)
    , m_player(program.core().player())
    , m_sound(program.core().soundSettings())
    , m_application(shell, program,
          [this, hooks]() mutable {
              if (!hooks.mouseInMenu)
                  hooks.mouseInMenu = [this] { return m_dispatcher.mouseInMenu(); };
              return hooks;
          }())
    , m_dispatcher(shell.actions(), m_application)
{
    DockMenuCommands tray;
    tray.ShuffleMood = [this] { m_application.ShuffleMood(); };
    tray.TogglePause = [this] { m_application.TogglePause(); };
    tray.selectMood = [this](int step, int mode) { m_application.SelectMood(step, mode); };
    tray.UpdateWindowSmall = [this] {
        if (m_updateWindowSmall) {
            m_updateWindowSmall();
            return;
        }
        // The main window's own Zoom command switches the mode: the switch
        // goes back to where it was and the window flips it.
        MainWindowSettings::WindowSmall = !MainWindowSettings::WindowSmall;
        if (MenuCommandTarget* main = mainWindowTarget())
            main->MenuAction(QStringLiteral("WindowZoom"), -1);
    };
    tray.UpdateShowScene = [](bool bringToFront) { UpdateShowScene(bringToFront); };
    tray.ToggleChimes = [this] {
        m_sound.setChimesShown(!m_sound.chimesShown());
        WindowToggles::UpdateShowChimes();
    };
    tray.ToggleColors = [this] {
        m_sound.setColoursShown(!m_sound.coloursShown());
        WindowToggles::UpdateShowColors();
    };
    tray.UpdateRecordWindow = [] { WindowToggles::UpdateRecordWindow(); };
    m_trayHandler.setCommands(std::move(tray));
    CarbonEvents::AddAhandler(&m_trayHandler);
    CarbonEvents::AddEvent(&m_trayHandler, CommandEvent::typeFor(CommandEvent::ProcessCommand));

    // A click on the tray icon is the way back to a hidden main window.
    connect(&m_tray, &DockMenu::Activated, &m_shell, &AppShell::Reopen);
    bindUndoItems();

    m_dispatcher.watchMenu(m_tray.menu().Ref());
    connect(m_tray.menu().Ref(), &QMenu::triggered, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    connect(&m_dispatcher, &MenuDispatcher::Refreshed, this, &ProgramMenus::UpdateTray);
    // The shell's own refresh (a text field taking or leaving the focus)
    // runs the whole pass.
    connect(&m_shell, &AppShell::MenusRefreshed, &m_dispatcher, &MenuDispatcher::refresh);

    // Anything the items show that the program reports.
    GlimWaverCore& core = program.core();
    connect(&core.player(), &PlayerState::playingChanged, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    connect(&core.player(), &PlayerState::levelChanged, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    connect(&core.player(), &PlayerState::moodTimerChanged, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    connect(&core.moods(), &MoodStore::currentMoodChanged, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    connect(&core.moods(), &MoodStore::moodChanged, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    connect(&core.moods(), &MoodStore::themeShown, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    connect(&program.scenes(), &SceneState::showWindowChanged, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    connect(&program.scenes(), &SceneState::showListWindowChanged, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    connect(&program.scenes(), &SceneState::timerChanged, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    // Picture Timer... needs a picture.
    connect(&program.scenes(), &SceneState::storeChanged, &m_dispatcher, &MenuDispatcher::scheduleRefresh);
    // The play state shows at once on the Pause items of the menus and the tray.
    connect(&core.player(), &PlayerState::playingChanged, this, &ProgramMenus::ShowPlayState);
    ShowPlayState(core.player().playing());
    WindowToggles::setDockMenuCheck([this](int item, bool checked) { m_tray.SetCheck(item, checked); });

    m_dispatcher.refresh();
}

ProgramMenus::~ProgramMenus()
{
    WindowToggles::setDockMenuCheck({});
    CarbonEvents::RemoveAhandler(&m_trayHandler);
}

void ProgramMenus::bindUndoItems()
{
    QAction* undo = m_shell.actions().item(QStringLiteral("EditUndo"));
    QAction* redo = m_shell.actions().item(QStringLiteral("EditRedo"));
    if (undo == nullptr || redo == nullptr)
        return;
    // Edit > Undo and Redo show the front undo window's texts; the
    // application's handlers carry them out on that window.
    UndoTools::followEditItems(undo, redo);
    // The automatic enabling switches off every item no handler answers;
    // the undo pair answers to the front window's history instead, so it is
    // set again from that history at the end of every pass, before a menu
    // shows or a shortcut is matched.
    connect(&m_dispatcher, &MenuDispatcher::Refreshed, undo, [undo, redo] {
        undo->setEnabled(UndoTools::editItems().undoEnabled());
        redo->setEnabled(UndoTools::editItems().redoEnabled());
    });
}

MenuCommandTarget* ProgramMenus::mainWindowTarget() const
{
    return dynamic_cast<MenuCommandTarget*>(m_shell.mainWindow());
}

void ProgramMenus::setUpdateWindowSmall(std::function<void()> update)
{
    m_updateWindowSmall = std::move(update);
    UpdateTray();
}

bool ProgramMenus::ShowTray(const QIcon& icon)
{
    const bool shown = m_tray.ShowInTray(icon);
    m_shell.setTrayPresent(shown);
    return shown;
}

void ProgramMenus::ShowPlayState(bool playing)
{
    const QString caption = PlayTexts::PauseItemText(playing);
    if (QAction* pause = m_shell.actions().item(QStringLiteral("ControlsPause")))
        pause->setText(caption);
    m_tray.UpdatePlayIt(playing);
}

void ProgramMenus::UpdateTray()
{
    MacMenu& menu = m_tray.menu();
    const PlayerState& player = m_player;
    m_tray.UpdatePlayIt(player.playing());
    // The Shuffle items tick while the mood timer's order is random.
    m_tray.SetCheck(DockMenu::kShuffleItem, player.shuffle());
    SharedActionStates(m_shell.actions()).setChecked(QStringLiteral("ControlsShuffle"), player.shuffle());
    m_tray.SetCheck(DockMenu::kPictureItem, PictureWindowSettings::ShowScene);
    m_tray.SetCheck(DockMenu::kChimesItem, m_sound.chimesShown());
    m_tray.SetCheck(DockMenu::kColorsItem, m_sound.coloursShown());
    m_tray.SetCheck(DockMenu::kRecordItem, RecordWindowSettings::ShowRecordWindow);
    constexpr int kZoomItem = 7;
    menu.SetEnabled(kZoomItem, m_updateWindowSmall || mainWindowTarget() != nullptr);
    menu.SetEnabled(DockMenu::kPictureItem, WindowToggles::hasWindowSlot(WindowToggles::ProgramWindow::PictureWindow));
    menu.SetEnabled(DockMenu::kChimesItem, WindowToggles::hasWindowSlot(WindowToggles::ProgramWindow::Chimes));
    menu.SetEnabled(DockMenu::kColorsItem, WindowToggles::hasWindowSlot(WindowToggles::ProgramWindow::Colors));
    menu.SetEnabled(DockMenu::kRecordItem, WindowToggles::hasWindowSlot(WindowToggles::ProgramWindow::RecordWindow));
}
