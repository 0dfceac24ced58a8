/*
 * Carries out what an enabling pass says of menu items, in two ways. One finds the matching shared
 * actions and changes them directly; the other records the values in a map, keyed by name and
 * index, to be read back afterwards.
 */
#include "app/commands/menu_item_states.h"

#include "app/shell/menu_bars.h"

#include <QAction>

SharedActionStates::SharedActionStates(MenuBars::SharedActions& actions)
    : m_actions(actions)
{
}

template <class F> void SharedActionStates::forEach(const QString& name, int index, F apply)
{
    if (QAction* action = m_actions.item(name, index)) {
        apply(action);
        return;
    }
    // Only -1 stands for a whole array. A given index that has no action, say 3, ends here and its
    // siblings stay untouched.
    if (index != -1)
        return;
    for (QAction* action : m_actions.all()) {
        if (action->objectName() == name)
            apply(action);
    }
}

void SharedActionStates::setEnabled(const QString& name, bool enabled, int index)
{
    forEach(name, index, [enabled](QAction* a) { a->setEnabled(enabled); });
}

void SharedActionStates::setChecked(const QString& name, bool checked, int index)
{
    forEach(name, index, [checked](QAction* a) {
        // An item that can carry a tick shows its box ticked or empty.
        a->setCheckable(true);
        // Emits toggled when the tick changes, but not triggered, which QAction keeps for
        // activation.
        a->setChecked(checked);
    });
}

void SharedActionStates::setVisible(const QString& name, bool visible, int index)
{
    forEach(name, index, [visible](QAction* a) { a->setVisible(visible); });
}

void SharedActionStates::setText(const QString& name, const QString& text, int index)
{
    forEach(name, index, [&text](QAction* a) { a->setText(text); });
}

void MenuItemTable::setEnabled(const QString& name, bool enabled, int index)
{
    // The first set creates the entry with its other fields empty, so a reader can tell "set to
    // false" from "never set". An index of -1 is a key of its own here: state(name, 2) doesn't see
    // it.
    m_items[{ name, index }].enabled = enabled;
}

void MenuItemTable::setChecked(const QString& name, bool checked, int index)
{
    m_items[{ name, index }].checked = checked;
}

void MenuItemTable::setVisible(const QString& name, bool visible, int index)
{
    m_items[{ name, index }].visible = visible;
}

void MenuItemTable::setText(const QString& name, const QString& text, int index)
{
    m_items[{ name, index }].text = text;
}

MenuItemTable::State MenuItemTable::state(const QString& name, int index) const
{
    const auto found = m_items.find({ name, index });
    return found == m_items.end() ? State() : found->second;
}
