#pragma once

#include "platform/menus/menu_commands.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace MenuBars {
class SharedActions;
}

// The menu items' state on the shared actions of the menu bars: what an
// enabling pass sets shows in every window's bar at once. An index of -1 on
// an item array sets every member; a name the bar does not have is ignored.
class SharedActionStates : public MenuItemStates {
public:
    explicit SharedActionStates(MenuBars::SharedActions& actions);

    void setEnabled(const QString& name, bool enabled, int index = -1) override;
    void setChecked(const QString& name, bool checked, int index = -1) override;
    void setVisible(const QString& name, bool visible, int index = -1) override;
    void setText(const QString& name, const QString& text, int index = -1) override;

private:
    template <class F> void forEach(const QString& name, int index, F apply);

    MenuBars::SharedActions& m_actions;
};

// The same as a plain table, for checking an enabling pass on its own: it
// holds what the pass set, item by item, and nothing else.
class MenuItemTable : public MenuItemStates {
public:
    struct State {
        std::optional<bool> enabled;
        std::optional<bool> checked;
        std::optional<bool> visible;
        std::optional<QString> text;
    };

    void setEnabled(const QString& name, bool enabled, int index = -1) override;
    void setChecked(const QString& name, bool checked, int index = -1) override;
    void setVisible(const QString& name, bool visible, int index = -1) override;
    void setText(const QString& name, const QString& text, int index = -1) override;

    // What the pass set on the item; all empty for an item it left alone.
    State state(const QString& name, int index = -1) const;
    void clear() { m_items.clear(); }

private:
    std::map<std::pair<QString, int>, State> m_items;
};
