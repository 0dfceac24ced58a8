#pragma once

#include "app/commands/application_commands.h"
#include "app/commands/menu_dispatcher.h"
#include "platform/menus/dock_menu.h"
#include "platform/menus/menu_command_handler.h"
#include "state/window_settings.h"

#include <QObject>

#include <functional>

class AppShell;
class GlimWaverProgram;
class PlayerState;
class SoundSettings;
class QIcon;

// The program's menus put together: the application's commands, the
// dispatcher over the shared actions of every window's bar, and the tray
// menu. Made once, after the application shell; lives as long as it.
//
// The tray menu's items keep their state from the program: "Pause" reads
// "Play" while paused, Shuffle and the four window items carry ticks that
// follow their switches. An item whose window is not part of the program
// (yet) is disabled. Without a tray on the desktop the menu is not shown;
// its commands are all in the menu bars. A click on the tray icon itself
// brings the main window back (the shell's reopen). Edit > Undo and Redo
// follow the front undo window's history. Main thread only.
class ProgramMenus : public QObject {
    Q_OBJECT
public:
    ProgramMenus(AppShell& shell, GlimWaverProgram& program, ApplicationCommands::Hooks hooks = {},
        QObject* parent = nullptr);
    ~ProgramMenus() override;

    ApplicationCommands& application() { return m_application; }
    MenuDispatcher& dispatcher() { return m_dispatcher; }
    DockMenu& trayMenu() { return m_tray; }

    // The main window's switch between normal and small mode, applying
    // MainWindowSettings::WindowSmall. Without it the tray's Zoom is the main window's
    // own Zoom command ("WindowZoom"), and disabled while the main window
    // answers no commands.
    void setUpdateWindowSmall(std::function<void()> update);

    // Puts the tray icon up when the desktop has a tray: true when it did.
    // Without one nothing is said; the menu bars hold every command.
    bool ShowTray(const QIcon& icon);

    // The tray items' captions, ticks and enabled states from the program,
    // and the Shuffle item's tick in the Controls menu.
    void UpdateTray();
    // "Pause" while playing, "Play" while paused, in the Controls menu and the tray.
    void ShowPlayState(bool playing);

private:
    void bindUndoItems();
    MenuCommandTarget* mainWindowTarget() const;

    AppShell& m_shell;
    PlayerState& m_player;
    SoundSettings& m_sound;
    ApplicationCommands m_application;
    MenuDispatcher m_dispatcher;
    DockMenu m_tray;
    ApplicationMenuHandler m_trayHandler;
    std::function<void()> m_updateWindowSmall;
};
