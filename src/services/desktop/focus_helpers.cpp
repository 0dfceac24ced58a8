#include "services/desktop/focus_helpers.h"

#include "services/desktop/require_window.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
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

bool takesFocus(const QWidget* w)
{
    return qobject_cast<const QAbstractItemView*>(w) != nullptr
        || qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QTextEdit*>(w) != nullptr
        || qobject_cast<const QPlainTextEdit*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr;
}

bool isListButton(const QWidget* w)
{
    return w->inherits("ListButton");
}

bool onPage(const QWidget* control, int page)
{
    const int p = PanelIndex(control);
    return p == page || p == -1;
}

// The focused widget, or the control that holds it (the line edit inside an
// editable combo box has the focus for its box).
QWidget* focusedControl(QWidget* window, const QList<QWidget*>& controls)
{
    QWidget* focus = window->focusWidget();
    for (QWidget* w = focus; w != nullptr && w != window; w = w->parentWidget()) {
        if (controls.contains(w))
            return w;
    }
    return nullptr;
}

// Sees every key press of the program first, so Tab reaches the helpers
// before the focused control; owned by its window.
class PageTabKeys : public QObject {
public:
    PageTabKeys(QWidget* window, std::function<int()> page)
        : QObject(window)
        , m_window(window)
        , m_page(std::move(page))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != m_window)
            return false;
        const bool back = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
        SetNextRectControlFocus(m_window, m_page ? m_page() : -1, back ? -1 : 1);
        return true;
    }

private:
    QWidget* m_window;
    std::function<int()> m_page;
};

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

// Each radio button is a stop of its own. Qt takes the TabFocus flag from
// the other buttons of a group that chooses one whenever one of them gets
// the focus (so that Tab goes to that one alone), and which of them that is
// follows what the user does: for them only NoFocus counts, and Tab reaches
// every button of the group the same way whatever is chosen.
bool isTabStop(const QWidget* w, bool enabledOnly = true)
{
    if ((enabledOnly && !w->isEnabled()) || w->focusProxy() != nullptr)
        return false;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w); button != nullptr && choosesOne(button))
        return w->focusPolicy() != Qt::NoFocus;
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

// A child widget where it stands among its siblings, with the stops it holds.
struct Placed {
    QRect place;
    QList<QWidget*> stops;
};

// The stops inside parent, in reading order. The focused widget counts as a
// stop where it stands even when it takes no focus from Tab (a clicked
// canvas, a list's cell editor), so that Tab goes on from its place. With
// enabledOnly false, the controls that are off now count too.
QList<QWidget*> stopsWithin(const QWidget* parent, const QWidget* focused, bool enabledOnly = true)
{
    std::vector<Placed> items;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w == nullptr || w->isWindow() || w->isHidden())
            continue;
        Placed item { w->geometry(), {} };
        if (isTabStop(w, enabledOnly)) {
            item.stops.append(w);
        } else {
            if (w == focused)
                item.stops.append(w);
            item.stops += stopsWithin(w, focused, enabledOnly);
        }
        if (!item.stops.isEmpty())
            items.push_back(std::move(item));
    }
    std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
        return a.place.y() != b.place.y() ? a.place.y() < b.place.y() : a.place.x() < b.place.x();
    });
    // A line takes the next widget while it overlaps, from top to bottom,
    // every widget already on it; each line is read from left to right.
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

// Qt's own dialogs keep the order Qt gives them.
bool isToolkitDialog(const QWidget* window)
{
    return qobject_cast<const QMessageBox*>(window) != nullptr || qobject_cast<const QFileDialog*>(window) != nullptr
        || qobject_cast<const QColorDialog*>(window) != nullptr || qobject_cast<const QInputDialog*>(window) != nullptr
        || qobject_cast<const QFontDialog*>(window) != nullptr
        || qobject_cast<const QProgressDialog*>(window) != nullptr;
}

// Sets the focus chain of each window of the program that shows, where Tab
// is Qt's own, in reading order.
class ReadingOrderChains : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (followsQtsTab(window))
                ErrorReporter::Guarded([window] { chainInReadingOrder(window); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static bool followsQtsTab(const QWidget* window)
    {
        return WindowRegistry::isWindow(window) && !window->property(kOwnTabOrderProperty).toBool()
            && !isToolkitDialog(window);
    }

    // Every stop, those off for now too: Qt skips a control that is off or
    // hidden when Tab comes to it, and finds it in its place once it is on.
    static void chainInReadingOrder(QWidget* window)
    {
        const QList<QWidget*> stops = stopsWithin(window, nullptr, false);
        for (qsizetype i = 1; i < stops.size(); ++i)
            QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
    }
};

} // namespace

void installReadingTabChains()
{
    static QPointer<ReadingOrderChains> chains;
    if (chains.isNull() && QCoreApplication::instance() != nullptr) {
        chains = new ReadingOrderChains(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(chains);
    }
}

void TabIntoToolbar(QToolBar* toolbar)
{
    if (toolbar != nullptr)
        new ToolbarTabStops(toolbar);
}

bool FocusNextInReadingOrder(QWidget* window, bool next)
{
    return ErrorReporter::Guarded([&] {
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
            if (i == at || !isTabStop(candidate))
                continue;
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        // The only stop keeps the focus.
        return at >= 0 && isTabStop(stops.at(at));
    });
}

void InstallPageTabKeys(QWidget* window, std::function<int()> page)
{
    new PageTabKeys(requireWindow(window), std::move(page));
}

QList<QWidget*> WindowControls(QWidget* window)
{
    QList<QWidget*> found;
    collect(requireWindow(window), found);
    // In creation order: the window's focus chain keeps it (a stacked page
    // raised to the top moves in the list of children, not in the chain),
    // and follows any tab order the window sets.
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

int PanelIndex(const QWidget* control)
{
    const QVariant fixed = control->property(kPanelIndexProperty);
    if (fixed.isValid())
        return fixed.toInt();
    const QWidget* page = control;
    for (const QWidget* w = control->parentWidget(); w != nullptr && !page->isWindow();
         w = w->parentWidget()) {
        if (auto* stack = qobject_cast<const QStackedWidget*>(w))
            return stack->indexOf(const_cast<QWidget*>(page));
        page = w;
    }
    return -1;
}

int GetControlNumWithFocus(QWidget* window)
{
    const QList<QWidget*> controls = WindowControls(window);
    return static_cast<int>(controls.indexOf(focusedControl(window, controls)));
}

bool SetControlFocus(QWidget* window, int index, int page)
{
    return ErrorReporter::Guarded([&] {
        const QList<QWidget*> controls = WindowControls(window);
        if (index < 0 || index >= controls.size())
            throw OutOfBoundsException();
        QWidget* control = controls.at(index);
        if (!onPage(control, page) || !takesFocus(control) || !control->isEnabled())
            return false;
        control->setFocus(Qt::TabFocusReason);
        return true;
    });
}

void SetNextRectControlFocus(QWidget* window, int page, int step)
{
    ErrorReporter::Guarded([&] {
        const int last = static_cast<int>(WindowControls(window).size()) - 1;
        if (last < 0)
            return;
        const int focused = GetControlNumWithFocus(window);
        const int start = focused < 0 ? 0 : focused;
        int i = start;
        do {
            i -= step;
            if (i > last)
                i = 0;
            else if (i < 0)
                i = last;
            if (SetControlFocus(window, i, page))
                return;
        } while (i != start);
    });
}

QWidget* GetRectControlWithFocus(QWidget* window, int page)
{
    return ErrorReporter::Guarded([&]() -> QWidget* {
        const QList<QWidget*> controls = WindowControls(window);
        QWidget* focused = focusedControl(window, controls);
        if (focused == nullptr || !onPage(focused, page))
            return nullptr;
        return takesFocus(focused) || isListButton(focused) ? focused : nullptr;
    });
}

int Ubound(QWidget* control)
{
    if (control == nullptr)
        return -1;
    QWidget* window = control->window();
    if (window == control)
        throw NilObjectException();
    int count = 0;
    for (QWidget* w : WindowControls(window)) {
        if (w->objectName() == control->objectName())
            ++count;
    }
    return count - 1;
}

} // namespace GlobalMethods
