#pragma once

#include "platform/menus/mac_menu.h"

#include <QObject>

#include <memory>

class QIcon;
class QSystemTrayIcon;

// The tray menu: twelve items in a fixed order, each carrying its command
// code. The name is the old platform's Dock tile menu's; here it is the
// menu of a QSystemTrayIcon, shown where the desktop has a tray. Choosing an item sends its command to the application object as a
// CommandEvent, where the ApplicationMenuHandler carries it out. Every one of
// these commands is also in the menu bar, since not every desktop has a tray.
// Main thread only.
class DockMenu : public QObject {
    Q_OBJECT

public:
    // Item numbers of the items whose state the program shows.
    static constexpr int kShuffleItem = 1;
    static constexpr int kPauseItem = 3;
    static constexpr int kPictureItem = 9;
    static constexpr int kChimesItem = 10;
    static constexpr int kColorsItem = 11;
    static constexpr int kRecordItem = 12;

    explicit DockMenu(QObject* parent = nullptr);
    ~DockMenu() override;

    MacMenu& menu() { return m_menu; }

    // Puts the menu on a tray icon when the desktop has a tray; answers
    // whether it did. Without a tray the menu exists all the same; on X11
    // the icon is shown all the same, and Qt docks it when a tray takes the
    // tray selection later (a program started with the session may come
    // before the desktop's panel).
    bool ShowInTray(const QIcon& icon);
    // The tray icon carrying this menu, made once and not yet shown; clicks
    // on it raise Activated. ShowInTray makes it (where it shows it).
    QSystemTrayIcon* makeTrayIcon(const QIcon& icon);
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }

    // Item 3 reads "Pause" while playing and "Play" while paused.
    void UpdatePlayIt(bool playing);
    void SetCheck(int item, bool checked);

Q_SIGNALS:
    // The tray icon itself was clicked or double-clicked (not its menu).
    void Activated();

private:
    MacMenu m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};
