#include "services/desktop/focus_helpers.h"

#include "services/desktop/require_window.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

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

} // namespace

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
