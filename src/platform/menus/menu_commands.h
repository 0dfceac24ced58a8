#pragma once

#include <QString>

// How a menu command finds the code that answers it. A command goes first to
// the control with the keyboard focus, then to the front window, then to the
// open windows behind it that answer it from behind (AnswersFromBehind),
// then to the application; the first that answers true has carried it out.
// The enabling pass runs in the opposite order, the application first: each
// later step may enable, tick, rename or hide what an earlier one set.
//
// Items are named as in the main menu bar's table ("FileClose",
// "EditCopyMoods", …); index is the member's index within an item array and -1
// for a plain item.

namespace MenuCommands {
// True while one of the program's text fields has the keyboard focus
// (AppShell::EditControls); the menu enabling reads it.
inline bool DisableMenuItems = false;
} // namespace MenuCommands

// The state of the menu items, as the enabling pass sets it. The application
// implements it over its shared actions; tests over a plain table.
class MenuItemStates {
public:
    virtual ~MenuItemStates() = default;

    virtual void setEnabled(const QString& name, bool enabled, int index = -1) = 0;
    virtual void setChecked(const QString& name, bool checked, int index = -1) = 0;
    virtual void setVisible(const QString& name, bool visible, int index = -1) = 0;
    virtual void setText(const QString& name, const QString& text, int index = -1) = 0;
};

// A window or a control that answers menu commands before the application does.
class MenuCommandTarget {
public:
    virtual ~MenuCommandTarget() = default;

    // Carries the command out; true when it did, false to pass it on.
    virtual bool MenuAction(const QString& name, int index) = 0;
    // This target's part of the enabling pass.
    virtual void EnableMenuItems(MenuItemStates& items) = 0;
    // Whether this target has a handler for the item. The automatic enabling
    // before the passes enables an item with AutoEnable on when the
    // application or the front window or focused control answers it, so a
    // target may leave such items alone in its own pass.
    virtual bool HasMenuHandler(const QString& name) const
    {
        (void)name;
        return false;
    }
    // Whether this window keeps the item while another of the program's
    // windows is in front: a command on the program as a whole (a sheet or
    // dialog of its own, the library, the pictures), not on its focused
    // control. While the window is open behind the front one and neither the
    // front window nor the focused control answers the item, the item
    // reaches this window when it has a handler for it (else the
    // application's), and this window's part of the enabling pass decides
    // the item's state; so a command stays on wherever it can act.
    virtual bool AnswersFromBehind(const QString& name) const
    {
        (void)name;
        return false;
    }
};
