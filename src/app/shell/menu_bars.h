#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The main menu bar as data, and the one set of actions that every document
// window's menu bar shares. (The error report window builds its own small bar.)
//
// Shortcuts are written with the modifier names "Cmd", "Shift", "Option" and
// "Control" and are mapped to this desktop's keys: Cmd is Ctrl, Option is Alt,
// Shift is Shift and Control is Meta (the Super or Windows key), so that every
// combination of the table stays distinct. Main thread only.
namespace MenuBars {

enum class Kind { Plain, ApplicationMenu, Preferences, Quit };

struct Item {
    const char* name;
    int index; // the member's index within an item array; -1 for a plain item
    const char* caption; // "-" makes a separator; "&&" shows as "&"
    const char* shortcut; // "" for none
    bool autoEnable;
    Kind kind = Kind::Plain;

    bool isSeparator() const;
};

struct Menu {
    const char* name;
    const char* caption;
    std::vector<Item> items;
};

// The main bar: File, Edit, Controls, Timers, Mood, Pictures, Window, Help.
// Without an application menu on this desktop, the About, Check for Updates,
// Preferences and Quit items end the File menu in their table order.
const std::vector<Menu>& MainBar();

// A table shortcut ("Cmd+Shift+N", "Option++", "Del") as this desktop's keys;
// an empty sequence for an empty or unreadable text.
QKeySequence Keys(const QString& shortcut);
// The caption as the menu shows it: "&&" becomes "&", a single "&" (an
// access key) is not shown.
QString ShownCaption(const QString& caption);

// The shared actions of the main bar, one per table item, and the menu bars
// built from them. A caption, tick, visibility or enabled state set on an
// action shows in every window's bar at once.
//
// The keys work in every window that asks for them where it is made
// (WindowKeyboard::Plan::menuKeys), with or without a bar: the actions with
// shortcuts are handed to WindowKeyboard, since Qt matches a shortcut only
// in the active window holding its action. A key the focused control claims
// (a text field's typing and editing keys, ControlKeys::ownsKey) stays with
// the control, and a disabled item takes no key, so the enabling pass for
// the front window, run as the key arrives, decides which command a key may
// reach. A key held down acts once, but for the items that step a volume
// and Undo and Redo, which repeat as the key does.
//
// Enabling follows AutoEnable: refreshEnabling() enables an item whose
// AutoEnable is on and that has a handler, and disables every other one; a
// command whose window does not exist yet therefore stays visible and disabled.
// The enabling passes of windows come after refreshEnabling().
class SharedActions : public QObject {
    Q_OBJECT
public:
    explicit SharedActions(QObject* parent = nullptr);
    ~SharedActions() override;

    // The action of an item, by name and, for an array member, index; nullptr
    // for a name the main bar does not have.
    QAction* item(const QString& name, int index = -1) const;
    // Every item's action (separators included) in menu and table order.
    const std::vector<QAction*>& all() const { return m_actions; }

    // Gives a window its menu bar: the eight menus with the shared actions.
    // The menus belong to the bar, the actions stay shared.
    void populate(QMenuBar* bar) const;

    // The application's handler for an item (every member of an array gets
    // the member's index). A handler answers true when it handled the command.
    using Handler = std::function<bool(int index)>;
    void setHandler(const QString& name, Handler handler);
    bool hasHandler(const QString& name) const;
    // Runs the item's handler; false when there is none or it declined.
    bool trigger(const QString& name, int index = -1);

    // Where a chosen item or its shortcut goes. Without a router it goes
    // straight to the item's handler (trigger); the program sets one that
    // offers it to the focused control and the front window first.
    using Router = std::function<bool(const QString& name, int index)>;
    void setRouter(Router router) { m_router = std::move(router); }
    // Sends the item on as if it had been chosen: to the router, else to trigger.
    bool choose(const QString& name, int index = -1);

    // alsoAnswered names items that someone other than the application (the
    // front window, the focused control) answers: they count as handled.
    void refreshEnabling(const std::function<bool(const QString& name)>& alsoAnswered = {});

Q_SIGNALS:
    // After an item's handler ran (or declined).
    void Triggered(const QString& name, int index, bool handled);
    // One of the menus of a bar given by populate() is about to open.
    void MenuAboutToShow(QMenu* menu);

private:
    std::vector<QAction*> m_actions;
    std::map<std::pair<QString, int>, QAction*> m_byName;
    std::map<QString, Handler> m_handlers;
    Router m_router;
};

} // namespace MenuBars
