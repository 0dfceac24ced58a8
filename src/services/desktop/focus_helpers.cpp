#include "services/desktop/focus_helpers.h"

#include "services/desktop/require_window.h"
#include "services/error_reporter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace GlobalMethods {
namespace {

bool isExactly(const QWidget* w, const QMetaObject& meta)
{
    return w->metaObject() == &meta;
}

bool isContainer(const QWidget* w)
{
    if (isExactly(w, QWidget::staticMetaObject) || isExactly(w, QFrame::staticMetaObject)
        || isExactly(w, QGroupBox::staticMetaObject) || isExactly(w, QStackedWidget::staticMetaObject)
        || isExactly(w, QTabWidget::staticMetaObject) || isExactly(w, QScrollArea::staticMetaObject)
        || isExactly(w, QSplitter::staticMetaObject))
        return true;
    // A scroll area's viewport holds the scrolled page.
    auto* area = qobject_cast<QScrollArea*>(w->parentWidget());
    return area != nullptr && area->viewport() == w;
}

void collect(QWidget* parent, QList<QWidget*>& list)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w->isWindow())
            continue;
        if (isContainer(w)) {
            collect(w, list);
        } else {
            // The tab bar of a tab widget is the panel's own, not a control.
            if (qobject_cast<QTabWidget*>(parent) != nullptr && qobject_cast<QStackedWidget*>(w) == nullptr)
                continue;
            list.append(w);
        }
    }
}

// Whether w is one of checkable buttons that choose one among them (an
// exclusive button group, or auto-exclusive buttons side by side).
bool choosesOne(const QAbstractButton* w)
{
    if (!w->isCheckable())
        return false;
    if (const QButtonGroup* buttons = w->group())
        return buttons->exclusive();
    return w->autoExclusive();
}

// The buttons Qt counts as the group of a button that chooses one
// (QAbstractButton's own rule): the group's, or the auto-exclusive ones
// beside it that belong to no group.
QList<QAbstractButton*> groupOf(const QAbstractButton* button)
{
    if (button->group() != nullptr)
        return button->group()->buttons();
    QList<QAbstractButton*> mates;
    if (QWidget* parent = button->parentWidget()) {
        for (QAbstractButton* b : parent->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
            if (b->autoExclusive() && b->group() == nullptr)
                mates.append(b);
        }
    }
    return mates;
}

// The drawn controls made a group that chooses one (SetChoiceGroup), each
// with its group's members.
using DrawnGroup = std::shared_ptr<QList<QPointer<QWidget>>>;
QHash<const QWidget*, DrawnGroup>& drawnGroups()
{
    static QHash<const QWidget*, DrawnGroup> groups;
    return groups;
}

// The members of w's group that chooses one: radio buttons (Qt's rule), or
// drawn controls made one; none for any other control.
QList<QWidget*> choiceMembers(const QWidget* w)
{
    QList<QWidget*> members;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (choosesOne(button))
            for (QAbstractButton* b : groupOf(button))
                if (b->isCheckable())
                    members.append(b);
        return members;
    }
    if (const auto found = drawnGroups().constFind(w); found != drawnGroups().constEnd())
        for (const QPointer<QWidget>& m : std::as_const(**found))
            if (m)
                members.append(m);
    return members;
}

bool inChoiceGroup(const QWidget* w)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return choosesOne(button);
    return drawnGroups().contains(w);
}

// The member chosen: a radio button checked, a drawn control heard as
// checked (as a screen reader hears it).
bool isChosen(const QWidget* w)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->isChecked();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
    return iface != nullptr && iface->state().checked;
}

// Where a reader meets a control in its window: from the top, then from the left.
bool readFirst(const QWidget* a, const QWidget* b)
{
    const QPoint pa = a->mapTo(a->window(), QPoint(0, 0));
    const QPoint pb = b->mapTo(b->window(), QPoint(0, 0));
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
}

// The members of the group that can take the focus, in reading order: on,
// shown, in the control's window and taking some focus (Qt takes the
// TabFocus flag from the other buttons of a group whenever one of them gets
// the focus, so only NoFocus counts).
QList<QWidget*> reachable(const QWidget* member)
{
    QList<QWidget*> found;
    for (QWidget* m : choiceMembers(member)) {
        if (m->isEnabled() && !m->isHidden() && m->focusPolicy() != Qt::NoFocus
            && m->window() == member->window())
            found.append(m);
    }
    std::stable_sort(found.begin(), found.end(), readFirst);
    return found;
}

// Where the group stands in reading order: at its member a reader meets
// first, whichever is chosen, so that a choice made on the way (a field
// that chooses its mode as it gets the focus) moves no stop.
const QWidget* groupPlace(const QWidget* member)
{
    const QList<QWidget*> members = reachable(member);
    return members.isEmpty() ? nullptr : members.first();
}

// The one member by which Tab enters the group that chooses one: the
// focused one while the focus is in the group, else the chosen one, else
// the first a reader meets.
const QWidget* groupEntry(const QWidget* member, const QWidget* focus)
{
    const QList<QWidget*> members = reachable(member);
    if (members.contains(focus))
        return focus;
    for (const QWidget* m : members)
        if (isChosen(m))
            return m;
    return members.isEmpty() ? nullptr : members.first();
}

// A group that chooses one is one stop, its entry (the arrows move within
// it).
bool isTabStop(const QWidget* w, const QWidget* focus)
{
    if (!w->isEnabled() || w->focusProxy() != nullptr)
        return false;
    if (inChoiceGroup(w))
        return w->focusPolicy() != Qt::NoFocus && groupEntry(w, focus) == w;
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// A child widget where it stands among its siblings, with the stops it holds.
struct Placed {
    QRect place;
    QList<QWidget*> stops;
};

// The stops of items in reading order. A line takes the next item while it
// overlaps, from top to bottom, every item already on it; each line is read
// from left to right.
QList<QWidget*> inLines(std::vector<Placed> items)
{
    std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
        return a.place.y() != b.place.y() ? a.place.y() < b.place.y() : a.place.x() < b.place.x();
    });
    QList<QWidget*> order;
    size_t first = 0;
    while (first < items.size()) {
        int lineBottom = items[first].place.y() + items[first].place.height();
        size_t end = first + 1;
        while (end < items.size() && items[end].place.y() < lineBottom) {
            lineBottom = std::min(lineBottom, items[end].place.y() + items[end].place.height());
            ++end;
        }
        const auto from = items.begin() + static_cast<std::ptrdiff_t>(first);
        const auto to = items.begin() + static_cast<std::ptrdiff_t>(end);
        std::stable_sort(
            from, to, [](const Placed& a, const Placed& b) { return a.place.x() < b.place.x(); });
        for (auto it = from; it != to; ++it)
            order += it->stops;
        first = end;
    }
    return order;
}

qint64 area(const QRect& r)
{
    return qint64(r.width()) * r.height();
}

// The stops inside parent, in reading order. The focused widget counts as a
// stop where it stands even when it takes no focus from Tab (a clicked
// canvas, a list's cell editor), so that Tab goes on from its place.
//
// A form may draw a group as a backdrop (a framed or shaded panel with its
// caption) with the group's controls laid over it as its siblings, not its
// children: a sibling that holds no stop is such a backdrop for the
// siblings lying wholly within it, and they are read whole where it stands,
// as the controls of a group box are. Backdrops nest, each control going to
// the smallest one around it.
QList<QWidget*> stopsWithin(const QWidget* parent, const QWidget* focused)
{
    std::vector<Placed> items;
    std::vector<Placed> backdrops;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w->isWindow() || w->isHidden())
            continue;
        Placed item { w->geometry(), {} };
        if (inChoiceGroup(w)) {
            // The group's one stop, where it stands; its other members are
            // neither stops nor backdrops.
            if (groupPlace(w) != w)
                continue;
            if (const QWidget* entry = groupEntry(w, focused); entry != nullptr && isTabStop(entry, focused))
                item.stops.append(const_cast<QWidget*>(entry));
        } else if (isTabStop(w, focused)) {
            item.stops.append(w);
        } else {
            if (w == focused)
                item.stops.append(w);
            item.stops += stopsWithin(w, focused);
        }
        if (!item.stops.isEmpty())
            items.push_back(std::move(item));
        else if (!item.place.isEmpty())
            backdrops.push_back(std::move(item));
    }
    if (items.empty())
        return {};
    // The smallest backdrop wholly around a place; -1 for none.
    const auto around = [&backdrops](const QRect& place, qint64 larger) {
        std::ptrdiff_t best = -1;
        for (size_t b = 0; b < backdrops.size(); ++b) {
            const QRect& r = backdrops[b].place;
            if (area(r) > larger && r.contains(place)
                && (best < 0 || area(r) < area(backdrops[size_t(best)].place)))
                best = std::ptrdiff_t(b);
        }
        return best;
    };
    // From the smallest backdrop to the largest: each gathers the items
    // around which it is the smallest, read in lines, and becomes an item
    // of its own in its place.
    std::vector<size_t> bySize(backdrops.size());
    std::iota(bySize.begin(), bySize.end(), size_t(0));
    std::stable_sort(bySize.begin(), bySize.end(),
        [&backdrops](size_t a, size_t b) { return area(backdrops[a].place) < area(backdrops[b].place); });
    for (const size_t b : bySize) {
        std::vector<Placed> members;
        std::vector<Placed> others;
        for (Placed& item : items) {
            if (around(item.place, area(item.place)) == std::ptrdiff_t(b))
                members.push_back(std::move(item));
            else
                others.push_back(std::move(item));
        }
        items = std::move(others);
        if (members.empty())
            continue;
        // A backdrop within a larger one is one of its members from now on.
        items.push_back({ backdrops[b].place, inLines(std::move(members)) });
    }
    return inLines(std::move(items));
}

// Where Tab (next) or Shift+Tab takes the focus from the window's focused
// widget: the next stop round in reading order, from no focus the first (the
// last). stays: the focused control is the only stop and keeps the focus.
// No stop: nullptr.
struct NextStop {
    QWidget* stop = nullptr;
    bool stays = false;
};

NextStop nextStop(QWidget* window, bool next)
{
    QWidget* focus = requireWindow(window)->focusWidget();
    const QList<QWidget*> stops = stopsWithin(window, focus);
    const auto n = stops.size();
    qsizetype at = -1;
    for (qsizetype i = 0; i < n && at < 0; ++i) {
        if (focus != nullptr && (stops.at(i) == focus || stops.at(i)->isAncestorOf(focus)))
            at = i;
    }
    for (qsizetype step = 1; step <= n; ++step) {
        const qsizetype i = at < 0 ? (next ? step - 1 : n - step) : (at + (next ? step : n - step)) % n;
        QWidget* candidate = stops.at(i);
        if (i != at && isTabStop(candidate, focus))
            return { candidate, false };
    }
    if (at >= 0 && isTabStop(stops.at(at), focus))
        return { stops.at(at), true };
    return {};
}

void tabIntoButton(QObject* child)
{
    auto* button = qobject_cast<QToolButton*>(child);
    if (button != nullptr && button->focusPolicy() == Qt::NoFocus)
        button->setFocusPolicy(Qt::TabFocus);
}

// Qt sets a toolbar button's policy when it makes the button; the button is
// polished (and its toolbar told) only after that.
class ToolbarTabStops : public QObject {
public:
    explicit ToolbarTabStops(QToolBar* toolbar)
        : QObject(toolbar)
    {
        toolbar->installEventFilter(this);
        for (QObject* child : toolbar->children())
            tabIntoButton(child);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished)
            tabIntoButton(static_cast<QChildEvent*>(event)->child());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void KeepGroupTabStops(QWidget* focused)
{
    auto* button = qobject_cast<QAbstractButton*>(focused);
    if (button == nullptr || !choosesOne(button))
        return;
    for (QAbstractButton* mate : groupOf(button)) {
        if (mate != button && mate->isCheckable() && (mate->focusPolicy() & Qt::TabFocus) == 0)
            mate->setFocusPolicy(Qt::FocusPolicy(mate->focusPolicy() | Qt::TabFocus));
    }
}

void SetChoiceGroup(const QList<QWidget*>& members)
{
    auto group = std::make_shared<QList<QPointer<QWidget>>>();
    for (QWidget* m : members) {
        if (m == nullptr || qobject_cast<QAbstractButton*>(m) != nullptr)
            continue;
        group->append(m);
        drawnGroups().insert(m, group);
        QObject::connect(m, &QObject::destroyed, [m] { drawnGroups().remove(m); });
    }
}

bool MoveWithinChoiceGroup(QWidget* focused, int key)
{
    return ErrorReporter::Guarded([&] {
        if (focused == nullptr || qobject_cast<QAbstractButton*>(focused) != nullptr
            || !drawnGroups().contains(focused))
            return false;
        bool next = true;
        switch (key) {
        case Qt::Key_Down:
            break;
        case Qt::Key_Up:
            next = false;
            break;
        case Qt::Key_Right:
        case Qt::Key_Left: {
            const QWidget* side = focused->parentWidget() != nullptr ? focused->parentWidget() : focused;
            next = (key == Qt::Key_Right) != (side->layoutDirection() == Qt::RightToLeft);
            break;
        }
        default:
            return false;
        }
        const QList<QWidget*> members = reachable(focused);
        const qsizetype at = members.indexOf(focused) + (next ? 1 : -1);
        if (members.indexOf(focused) < 0 || at < 0 || at >= members.size())
            return false;
        QWidget* to = members.at(at);
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Chosen as a screen reader chooses it, by the code of its click.
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(to)) {
            if (QAccessibleActionInterface* actions = iface->actionInterface()) {
                const QStringList names = actions->actionNames();
                if (names.contains(QAccessibleActionInterface::toggleAction()))
                    actions->doAction(QAccessibleActionInterface::toggleAction());
                else if (names.contains(QAccessibleActionInterface::pressAction()))
                    actions->doAction(QAccessibleActionInterface::pressAction());
            }
        }
        return true;
    });
}

void TabIntoToolbar(QToolBar* toolbar, const QString& overflowName)
{
    if (toolbar == nullptr)
        return;
    new ToolbarTabStops(toolbar);
    // Made with the toolbar, by the name Qt gives it.
    if (auto* overflow = toolbar->findChild<QToolButton*>(
            QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly))
        overflow->setAccessibleName(overflowName);
}

bool FocusNextInReadingOrder(QWidget* window, bool next)
{
    return ErrorReporter::Guarded([&] {
        const NextStop step = nextStop(window, next);
        if (step.stop == nullptr)
            return false;
        if (!step.stays)
            step.stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    });
}

void PrepareTabInReadingOrder(QWidget* window, bool next)
{
    ErrorReporter::Guarded([&] {
        const NextStop step = nextStop(window, next);
        if (step.stop == nullptr || step.stays)
            return;
        QWidget* stop = step.stop;
        // Qt passes over a widget without Qt::TabFocus, and takes the flag
        // from the other buttons of a group that chooses one whenever one of
        // them gets the focus, the one Tab enters the group by among them.
        if ((stop->focusPolicy() & Qt::TabFocus) == 0)
            stop->setFocusPolicy(Qt::FocusPolicy(stop->focusPolicy() | Qt::TabFocus));
        // Qt goes from the focused widget (the window itself where no
        // control has the focus) to the first widget after it in the chain
        // that takes the focus from Tab, and back to the last one before it.
        QWidget* focus = window->focusWidget() != nullptr ? window->focusWidget() : window;
        // setTabOrder moves nothing beside a widget that takes no focus (the
        // window, a control given the focus by the program): such a widget
        // takes some for the move. Not through a focus proxy, which would
        // keep it.
        const bool lend = focus->focusPolicy() == Qt::NoFocus;
        if (lend && focus->focusProxy() != nullptr)
            return;
        if (lend)
            focus->setFocusPolicy(Qt::TabFocus);
        if (next)
            QWidget::setTabOrder(focus, stop);
        else
            QWidget::setTabOrder(stop, focus);
        if (lend)
            focus->setFocusPolicy(Qt::NoFocus);
    });
}

QList<QWidget*> WindowControls(QWidget* window)
{
    QList<QWidget*> found;
    collect(requireWindow(window), found);
    // In the focus chain's order: creation order unless a control was moved
    // in it (a stacked page raised to the top moves in the list of children,
    // not in the chain).
    QList<QWidget*> ordered;
    ordered.reserve(found.size());
    qsizetype guard = 0;
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window && guard < 100000;
         w = w->nextInFocusChain(), ++guard) {
        if (found.contains(w) && !ordered.contains(w))
            ordered.append(w);
    }
    for (QWidget* w : found) {
        if (!ordered.contains(w))
            ordered.append(w);
    }
    return ordered;
}

namespace {

// A bar takes the keyboard only when reached by keys (Alt), and gives it
// back as it leaves: the focus coming to a bar from a control of its window
// is the moment to note that control.
class MenuBarFocus : public QObject {
public:
    static MenuBarFocus& instance()
    {
        static QPointer<MenuBarFocus> follower;
        if (follower.isNull())
            follower = new MenuBarFocus;
        return *follower;
    }

    QWidget* before(const QMenuBar* bar) const { return bar == m_bar ? m_before.data() : nullptr; }

private:
    // Gone with the application.
    MenuBarFocus()
        : QObject(QCoreApplication::instance())
    {
        connect(qApp, &QApplication::focusChanged, this, &MenuBarFocus::changed);
    }

    void changed(QWidget* old, QWidget* now)
    {
        auto* bar = qobject_cast<QMenuBar*>(now);
        if (bar == nullptr) {
            m_bar = nullptr;
            m_before = nullptr;
            return;
        }
        if (qobject_cast<QMenuBar*>(old) != nullptr)
            return;
        m_bar = bar;
        m_before = old != nullptr && old->window() == bar->window() ? old : nullptr;
    }

    QPointer<QMenuBar> m_bar;
    QPointer<QWidget> m_before;
};

} // namespace

void FollowMenuBarFocus()
{
    if (QCoreApplication::instance() != nullptr)
        MenuBarFocus::instance();
}

QWidget* MenuFocusWidget()
{
    QWidget* focus = QApplication::focusWidget();
    auto* bar = qobject_cast<QMenuBar*>(focus);
    if (bar == nullptr) {
        FollowMenuBarFocus();
        return focus;
    }
    return MenuBarFocus::instance().before(bar);
}

bool HoldsMenuFocus(const QWidget* control)
{
    const QWidget* focus = MenuFocusWidget();
    return control != nullptr && focus != nullptr && (focus == control || control->isAncestorOf(focus));
}

} // namespace GlobalMethods
