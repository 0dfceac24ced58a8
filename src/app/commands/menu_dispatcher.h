#pragma once

#include "app/commands/menu_item_states.h"
#include "platform/menus/menu_commands.h"

#include <QObject>

#include <vector>

class QMenu;
class QWidget;

namespace MenuBars {
class SharedActions;
}

// The one way a menu command reaches the code that answers it, and the one
// enabling pass over the menu bars.
//
// A chosen item (from a menu, its shortcut, a toolbar or anything else that
// triggers the shared action) is offered to the control with the keyboard
// focus when it is a MenuCommandTarget (or its nearest ancestor below the
// window that is one), then to the front window when it is one, then to the
// visible windows behind it that answer the item from behind
// (MenuCommandTarget::AnswersFromBehind), front to back, then to the
// application; the first that answers true has carried it out. So the
// main window's and the picture windows' commands on the program as a whole
// stay on while one of the program's small windows, a sheet or another
// document window is in front.
//
// The enabling pass runs in the opposite order: the bars' automatic enabling
// (SharedActions::refreshEnabling), then the application, then each window
// behind for the items it would be the one to answer, then the front
// window, then the focused control, each later one free to change what an
// earlier one set. Qt asks nobody before a menu opens or a shortcut matches,
// so the pass runs when a bar's menu is about to open, when a key reaches
// the focused widget before shortcuts are matched (the ShortcutOverride
// event), and soon after anything it reads changes (focus, window activation,
// windows shown or hidden, clicks and keys in the windows, the clipboard,
// and whatever the program reports through scheduleRefresh); a screen
// reader reading a shut menu's item meanwhile has that pass run first
// (MenuAccessibility), so a shut menu reads as it would open.
//
// The typing guard needs one fact only the dispatcher knows: whether the
// menu being looked at was opened with the mouse. mouseInMenu() says so
// while such a menu is open. Main thread only.
class MenuDispatcher : public QObject {
    Q_OBJECT
public:
    MenuDispatcher(
        MenuBars::SharedActions& actions, MenuCommandTarget& application, QObject* parent = nullptr);
    ~MenuDispatcher() override;

    // Offers the command down the chain; true when one of them carried it out.
    bool dispatch(const QString& name, int index = -1);

    // The enabling pass, now.
    void refresh();
    // The enabling pass, once, when the event loop next runs: many changes
    // in a row give one pass.
    void scheduleRefresh();

    // The focused control's target (the focus widget or its nearest ancestor
    // below its window that answers commands), and the front window's.
    static MenuCommandTarget* focusedTarget();
    static MenuCommandTarget* windowTarget();
    // The visible windows that answer commands, other than front, front to back.
    static std::vector<MenuCommandTarget*> windowsBehind(const MenuCommandTarget* front);
    // The window commands go to: the active window when it is a document
    // window or a sheet, else the front-most visible one; nullptr for none.
    static QWidget* commandWindow();

    // True while a menu that was opened with the mouse is open: the items
    // the typing guard holds back are then offered all the same.
    bool mouseInMenu() const;

    // A menu outside the bars (the tray's, a context menu) whose opening is
    // to run the pass as a bar's menu does.
    void watchMenu(QMenu* menu);

    MenuItemStates& states() { return m_states; }

Q_SIGNALS:
    // After every enabling pass.
    void Refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void menuAboutToShow();
    void runPending();
    // The pass on its way, at once.
    void runPendingNow();

    MenuBars::SharedActions& m_actions;
    MenuCommandTarget& m_application;
    SharedActionStates m_states;
    bool m_pending = false; // a pass is on its way
    bool m_mouseMenu = false;
    bool m_opening = false;
    int m_refreshDepth = 0;
};
