/*
 * Stands in for the real menus and keeps what an enabling pass sets, so that a test can read it
 * back by item name and index.
 */
#pragma once

#include "platform/menus/menu_commands.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>

// The menu items' states as an enabling pass leaves them; an item the pass
// never touched has no entry.
class RecordedMenuStates : public MenuItemStates {
public:
    // An empty field means the pass never set it, which is not the same as false.
    struct State {
        std::optional<bool> enabled;
        std::optional<bool> visible;
        std::optional<bool> checked;
        std::optional<QString> text;
    };

    // The first setter for a name and index creates the entry; the others add their field to it.
    void setEnabled(const QString& name, bool on, int index) override { items[{ name, index }].enabled = on; }
    void setChecked(const QString& name, bool on, int index) override { items[{ name, index }].checked = on; }
    void setVisible(const QString& name, bool on, int index) override { items[{ name, index }].visible = on; }
    void setText(const QString& name, const QString& text, int index) override
    {
        items[{ name, index }].text = text;
    }

    // Looks up without creating an entry.
    State at(const QString& name, int index = -1) const
    {
        const auto it = items.find({ name, index });
        return it == items.end() ? State {} : it->second;
    }

    std::map<std::pair<QString, int>, State> items;
};
