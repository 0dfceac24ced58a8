/*
 * Puts an accessibility tree of its own behind each QMenu. The factory gives Qt an AccessibleMenu
 * for a menu, which makes an AccessibleMenuItem the first time one of its actions is asked for,
 * registers it with Qt and finds it again by id. Items store no text or state: each query reads
 * the live QAction and QMenu, and for a shut menu text, place and state first run a shared hook
 * that may bring the actions up to date. An item's action is carried out later, from the event
 * loop.
 */
#include "platform/menus/menu_accessibility.h"

#include "controls/widgets/widget_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <map>
#include <utility>

namespace MenuAccessibility {

namespace {

// The hook lives in a function-local static, so it exists from the first call whatever the
// start-up order, and it is empty until one is set.
std::function<void()>& beforeShutRead()
{
    static std::function<void()> hook;
    return hook;
}

// One action as one menu shows it. It answers for no object: the action may
// sit in other menus, each with an item of its own.
class AccessibleMenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleMenuItem(QMenu* menu, QAction* action)
        : m_menu(menu)
        , m_action(action)
    {
    }

    QAction* action() const { return m_action; }

    // Turns false as soon as the menu or the action is deleted, even if a screen reader still
    // holds this interface.
    bool isValid() const override { return m_menu != nullptr && m_action != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_menu != nullptr ? m_menu->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_menu.data());
    }

    // A submenu's item holds the submenu.
    QAccessibleInterface* child(int index) const override
    {
        QMenu* submenu = m_action != nullptr ? m_action->menu() : nullptr;
        return index == 0 && submenu != nullptr ? QAccessible::queryAccessibleInterface(submenu) : nullptr;
    }
    // Counts the submenu only when child(0) can answer an interface for it, so the count and
    // child() agree.
    int childCount() const override { return child(0) != nullptr ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* other) const override
    {
        // Comparing pointers is enough, because Qt caches one interface per object and child(0)
        // gives the same one each time.
        return other != nullptr && other == child(0) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAccessibleInterface* submenu = child(0);
        return submenu != nullptr && submenu->rect().contains(x, y) ? submenu : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        // The hook runs before the action is looked at: it may rename the action, and the null
        // check after it also covers an action that went away meanwhile.
        readingShut();
        if (m_action == nullptr || m_action->isSeparator())
            return {};
        if (t == QAccessible::Name)
            return ControlAccessibility::asDrawn(m_action->text());
        if (t == QAccessible::Accelerator)
            return m_action->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        readingShut();
        if (!drawn())
            return {};
        // actionGeometry is in the menu's own coordinates while screen readers want the screen's.
        // An item at (0, 44) in a menu whose top left is at (100, 200) answers (100, 244) with its
        // size unchanged.
        const QRect at = m_menu->actionGeometry(m_action);
        return { m_menu->mapToGlobal(at.topLeft()), at.size() };
    }

    QAccessible::Role role() const override
    {
        return m_action != nullptr && m_action->isSeparator() ? QAccessible::Separator
                                                              : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        readingShut();
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool shown = drawn();
        s.invisible = !shown;
        s.disabled = m_action->isSeparator() || !m_action->isEnabled();
        // The menu's highlighted item counts as focused, but only while it is drawn, so a shut
        // menu reports no focus.
        s.focused = shown && m_menu->activeAction() == m_action;
        s.checkable = m_action->isCheckable();
        s.checked = m_action->isChecked();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        // A separator offers no action; any other item offers exactly one, which doAction and
        // keyBindingsForAction check names against.
        if (m_action == nullptr || m_action->isSeparator())
            return {};
        return { m_action->menu() != nullptr ? showMenuAction() : pressAction() };
    }

    // Done once the accessibility call has returned, as a click comes from
    // the event loop: a command that opens a modal window does not hold the
    // screen reader's call until that window closes.
    void doAction(const QString& name) override
    {
        if (m_menu == nullptr || !actionNames().contains(name))
            return;
        // With the menu as context, the timer is dropped if the menu is deleted first. The guarded
        // pointers and the enabled state are tested again inside, since either may have changed
        // before the event loop gets here.
        QTimer::singleShot(0, m_menu, [menu = m_menu, action = m_action] {
            if (menu == nullptr || action == nullptr || !action->isEnabled())
                return;
            if (action->menu() != nullptr)
                menu->setActiveAction(action);
            else
                action->trigger();
        });
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (m_action == nullptr || m_action->shortcut().isEmpty() || !actionNames().contains(name))
            return {};
        return { m_action->shortcut().toString(QKeySequence::NativeText) };
    }

private:
    // Whether the item is drawn: its menu is open and holds it, shown.
    bool drawn() const
    {
        // The last test matters for an action that has been taken out of this menu but lives on
        // elsewhere: its item must not claim a place here.
        return isValid() && m_menu->isVisible() && m_action->isVisible()
            && m_menu->actions().contains(m_action);
    }

    void readingShut() const
    {
        // Open menus skip the hook, so reading them does not disturb what is on the screen.
        if (m_menu != nullptr && !m_menu->isVisible() && beforeShutRead())
            beforeShutRead()();
    }

    // Guarded pointers, because this item owns neither object and both can be deleted before it.
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

// A menu whose items are its own (above). It keeps them, one per action,
// for as long as the action is in the menu, and lets them go with it.
class AccessibleMenu final : public QAccessibleWidget {
public:
    explicit AccessibleMenu(QMenu* menu)
        : QAccessibleWidget(menu, QAccessible::PopupMenu)
    {
    }
    ~AccessibleMenu() override
    {
        // The items answer no object, so Qt cannot tie their lifetime to one; they stay registered
        // until deleted by id here or in letGoOfRemovedActions.
        for (const auto& [action, id] : m_items)
            QAccessible::deleteAccessibleInterface(id);
    }

    QMenu* menu() const { return static_cast<QMenu*>(object()); }

    // Separators and hidden actions count too, so that an index here is the same as the index in
    // actions().
    int childCount() const override { return int(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QAction*> actions = menu()->actions();
        return index >= 0 && index < actions.size() ? itemFor(actions.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The pointer is matched against the registered items first; only a match proves it is an
        // AccessibleMenuItem and makes the cast below valid. An item whose action has left the
        // menu gives -1 through indexOf.
        for (const auto& [action, id] : m_items) {
            if (child != nullptr && QAccessible::accessibleInterface(id) == child)
                return int(
                    menu()->actions().indexOf(static_cast<const AccessibleMenuItem*>(child)->action()));
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return action != nullptr && !action->isSeparator() ? itemFor(action) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (text.isEmpty() && t == QAccessible::Name)
            text = ControlAccessibility::asDrawn(menu()->title());
        return text;
    }

    // The title the menu opens from, in its bar or in the menu above.
    QAccessibleInterface* parent() const override
    {
        // A menu's title is its menuAction, which can also sit in widgets that are neither bars
        // nor menus; those are passed over. The first remaining holder with an interface answers
        // its child at the title's index. A menu with no such holder, such as a context menu,
        // falls back to the widget's parent.
        QAction* title = menu()->menuAction();
        for (QObject* holder : title->associatedObjects()) {
            auto* widget = qobject_cast<QWidget*>(holder);
            if (qobject_cast<QMenuBar*>(widget) == nullptr && qobject_cast<QMenu*>(widget) == nullptr)
                continue;
            const qsizetype at = widget->actions().indexOf(title);
            QAccessibleInterface* above = QAccessible::queryAccessibleInterface(widget);
            if (at >= 0 && above != nullptr)
                return above->child(int(at));
        }
        return QAccessibleWidget::parent();
    }

private:
    // Answers the one item for this action, making it on first use, so repeated reads get the same
    // interface.
    QAccessibleInterface* itemFor(QAction* action) const
    {
        letGoOfRemovedActions();
        if (const auto found = m_items.find(action); found != m_items.end()) {
            // An action deleted since may have left its address to this one.
            auto* item = dynamic_cast<AccessibleMenuItem*>(QAccessible::accessibleInterface(found->second));
            // The item's guarded pointer goes null when its action is deleted, so a new action at
            // the same address compares unequal. The stale item is then deleted and replaced.
            if (item != nullptr && item->action() == action)
                return item;
            if (item != nullptr)
                QAccessible::deleteAccessibleInterface(found->second);
            m_items.erase(found);
        }
        auto* item = new AccessibleMenuItem(menu(), action);
        // Registering hands the item to Qt's cache, which is why only the id is kept here and why
        // deletion goes through the id.
        m_items.emplace(action, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    // Only the addresses are compared: a removed action may be gone.
    void letGoOfRemovedActions() const
    {
        const QList<QAction*> actions = menu()->actions();
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (actions.contains(it->first)) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it->second);
            // erase answers the next entry, so the loop must not step forward again after a
            // removal.
            it = m_items.erase(it);
        }
    }

    // Mutable because the const queries fill and prune it. The keys serve as addresses only and
    // are not dereferenced.
    mutable std::map<QAction*, QAccessible::Id> m_items;
};

// Goes by the object's type, so QMenu subclasses are covered as well; null lets Qt try its other
// factories.
QAccessibleInterface* factory(const QString& /*className*/, QObject* object)
{
    auto* menu = qobject_cast<QMenu*>(object);
    return menu != nullptr ? new AccessibleMenu(menu) : nullptr;
}

} // namespace

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Qt asks the factory installed last first, so this one takes precedence over the built-in
    // menu interface.
    QAccessible::installFactory(factory);
}

// Replaces any earlier hook; an empty function switches the call off, as readingShut tests for it.
void setBeforeShutMenuRead(std::function<void()> hook)
{
    beforeShutRead() = std::move(hook);
}

} // namespace MenuAccessibility
