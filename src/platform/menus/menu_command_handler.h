#pragma once

#include "platform/menus/carbon_events.h"

#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <functional>

class MacMenu;

// A menu command on its way to a handler: its four-character code, the menu
// and the item (from 1) it was chosen from. Sent to the application object;
// accepted afterwards when a handler carried it out.
class CommandEvent : public QEvent {
public:
    enum Kind { ProcessCommand = 1, UpdateStatus = 2 };
    // Menu context bit: the item is being asked about for a menu being opened.
    static constexpr quint32 kMenuContextMenuEnabling = 256;

    static QEvent::Type typeFor(Kind kind);

    CommandEvent(Kind kind, QString command, QMenu* menu, int item, quint32 menuContext = 0);

    Kind kind() const { return m_kind; }
    const QString& command() const { return m_command; }
    QMenu* menu() const { return m_menu; }
    int item() const { return m_item; }
    quint32 menuContext() const { return m_menuContext; }

private:
    Kind m_kind;
    QString m_command;
    QPointer<QMenu> m_menu;
    int m_item;
    quint32 m_menuContext;
};

// Turns command events into Action (carry the command out) and Enable (the
// command's state is asked for). Without an override both answer false, so
// the command goes on to its other receivers.
class CarbonEventMenuHandler : public CarbonEventHandler {
public:
    bool HandleCarbonEvent(QObject* target, QEvent* event) override;

protected:
    virtual bool Action(const QString& command, MacMenu& menu, int item);
    virtual bool Enable(const QString& command, MacMenu& menu, int item);
};

// What the tray menu's commands call in the rest of the program; the
// application shell fills them in. A hook left empty does nothing.
struct DockMenuCommands {
    std::function<void()> ShuffleMood;
    // Toggles between playing and paused, keeping the pause flag the opposite
    // of the play flag and showing the new state in menus and buttons.
    std::function<void()> TogglePause;
    std::function<void(int step, int mode)> selectMood;
    std::function<void()> UpdateWindowSmall;
    std::function<void(bool toggle)> UpdateShowScene;
    // Switch the chimes or the note colours window the other way (its switch
    // has an owner above this layer) and let the window follow.
    std::function<void()> ToggleChimes;
    std::function<void()> ToggleColors;
    std::function<void()> UpdateRecordWindow;
};

// Carries out the tray menu's nine commands. Install it on the application
// with CarbonEvents::AddAhandler(handler) and add
// CommandEvent::typeFor(CommandEvent::ProcessCommand).
class ApplicationMenuHandler : public CarbonEventMenuHandler {
public:
    explicit ApplicationMenuHandler(DockMenuCommands commands = {});

    void setCommands(DockMenuCommands commands) { m_commands = std::move(commands); }

protected:
    // True for one of the nine codes; anything else ("----" too) does nothing
    // and answers false. A failure inside a command goes to the error handler
    // and answers false.
    bool Action(const QString& command, MacMenu& menu, int item) override;
    bool Enable(const QString& command, MacMenu& menu, int item) override;

private:
    DockMenuCommands m_commands;
};
