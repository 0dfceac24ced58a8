#pragma once

#include "state/window_settings.h"
#include "windows/main_commands/main_context_menu.h"
#include "windows/main_commands/main_menu_enabling.h"
#include "windows/main_commands/main_toolbar.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class MenuItemStates;
class QAction;
class QContextMenuEvent;
class QMainWindow;
class QMenu;
class QPoint;
class QWidget;

// What the main window answers besides its own controls: the menu commands
// on its content, its part of the enabling pass, its toolbar and the context
// menu of its background. The window owns one and forwards to it; what only
// the window knows comes in through Hooks. A command whose work is not there
// yet (its list method or its window) has no handler: the pass disables it
// and it is not answered. Main thread only.
class MainWindowCommands : public QObject {
    Q_OBJECT

public:
    // The menu items the window answers, in the order of the menu bar.
    static const QStringList& windowItems();
    // Those of them, and of the items its enabling pass sets, that act on
    // the program and its library rather than on the focused list or the
    // window's own size: they stay on while another of the program's
    // windows is in front (MenuCommandTarget::AnswersFromBehind).
    static const QStringList& applicationWideItems();

    struct Hooks {
        // The window's state for the enabling pass; toolbarVisible is filled in here.
        std::function<MainMenuInputs()> inputs;
        // Applies MainWindowSettings::WindowSmall after it was inverted.
        std::function<void()> updateWindowSmall;
        // Gives the moods list these column widths.
        std::function<void(const std::vector<int>& widths)> setColumnWidths;
        // Redraws the window after its toolbar changed; none: it is repainted.
        std::function<void()> redraw;
        // Adds a copy of the highlighted mood (the core's newMood); none: the
        // command does nothing.
        std::function<void()> newMood;
        // Shows the "Create a Mood" sheet (the core's createMood); none: the
        // command is not answered.
        std::function<void()> createMood;
    };
    using Handler = std::function<bool(int index)>;

    MainWindowCommands(QMainWindow& window, Hooks hooks, QObject* parent = nullptr);
    ~MainWindowCommands() override;

    MainWindowToolbar& toolbar() { return m_toolbar; }

    // On the window's opening: creates the toolbar with its buttons.
    bool createToolbar();
    // Shows or hides the toolbar as MainWindowSettings::GlimWaverToolbarVisible says.
    void applyToolbarVisibility();
    // At quit: the toolbar's real state goes back to the preferences.
    void storeToolbarVisibility();

    // Installs the work of a menu item (a list command, a window that now
    // exists); an empty handler removes it. "EditClear" also drives the
    // toolbar's Delete button.
    void setHandler(const QString& name, Handler handler);
    bool hasHandler(const QString& name) const;

    bool MenuAction(const QString& name, int index);
    void EnableMenuItems(MenuItemStates& items);

    // Inverts the toolbar's visibility, keeps the preference equal to it and
    // redraws the window.
    void toggleToolbar();
    void showCustomizeSheet();
    // Moods list columns back to their designed widths, the first one from
    // the lists' font size.
    void resetColumnWidths();

    // A contextual click on the window: shows the background menu unless the
    // click lies on one of the widgets that have their own menu. True when shown.
    bool contextMenu(const QPoint& globalPos, const QList<QWidget*>& ownMenus);
    // The same for an event, which is accepted when the menu is shown.
    void contextMenu(QContextMenuEvent* event, const QList<QWidget*>& ownMenus);
    // The menu as built now; the caller owns it. Choosing an item performs it.
    QMenu* buildContextMenu(QWidget* parent);
    void performContextItem(const QString& text);
    MainContextMenu::Settings contextSettings() const;

private:
    void installToolbarHandlers();
    void redraw();
    static void setPrefsCheck(const char* objectName, bool checked);

    QMainWindow& m_window;
    Hooks m_hooks;
    MainWindowToolbar m_toolbar;
    std::map<QString, Handler> m_handlers;
};
