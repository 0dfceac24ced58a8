/*
 * Draws the ring that marks keyboard focus and decides which keys act on a control. Once
 * keepOwnKeysFromShortcuts has installed the application-wide filter, each ShortcutOverride for
 * the focused widget is put to ownsKey, and a yes turns the key into an ordinary key press. A
 * control's key handling can then test that press with presses or valueSteps. ownsKey also claims
 * a repeating Space, which presses refuses, so holding Space down neither fires a shortcut nor
 * presses again.
 */
#include "controls/widgets/control_keys.h"

#include "state/window_colours.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace ControlKeys {

namespace {

constexpr qreal kMarkWidth = 2;
constexpr int kPageSteps = 10;

// Shift and the keypad flag pass, so Shift+Right still counts as one step.
bool plain(const QKeyEvent* event)
{
    return (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

// Answers Qt's question to the focused widget, before any shortcut sees the
// key, whether the widget takes the key itself.
class OwnKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees events of all the application's objects; matching the focus widget also
        // makes the cast to QWidget valid.
        if (event->type() == QEvent::ShortcutOverride && watched == QApplication::focusWidget()
            && ownsKey(static_cast<QWidget*>(watched), *static_cast<QKeyEvent*>(event))) {
            // An accepted override sends the key to the control as a key
            // press, and no shortcut sees it.
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QColor focusMarkColour(const QWidget* control)
{
    return WinSchemes::ColorText(control->palette().color(QPalette::Window));
}

void paintFocusMark(QPainter& p, const QWidget* control, const QRectF& area, qreal radius)
{
    if (!control->hasFocus())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(focusMarkColour(control), kMarkWidth));
    // The pen is centred on its path, so an inset of 1 keeps the 2-pixel stroke inside area.
    const qreal in = kMarkWidth / 2;
    p.drawRoundedRect(area.adjusted(in, in, -in, -in), radius, radius);
    // A line of the window's own colour inside the ring keeps it apart from
    // a face as dark as the ring (a lamp, a thumb's rim).
    p.setPen(QPen(control->palette().color(QPalette::Window), 1));
    // At 2.5 in, the 1-pixel line covers 2 to 3 from the edge, touching the ring's inner side; a
    // radius of 3 becomes 1 here.
    const qreal inner = kMarkWidth + 0.5;
    p.drawRoundedRect(area.adjusted(inner, inner, -inner, -inner), std::max(radius - kMarkWidth, 0.0),
        std::max(radius - kMarkWidth, 0.0));
    p.restore();
}

void paintFocusMark(QPainter& p, const QWidget* control)
{
    paintFocusMark(p, control, QRectF(control->rect()));
}

bool presses(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Space && !event->isAutoRepeat()
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

int valueSteps(const QKeyEvent* event, int span)
{
    if (!plain(event))
        return 0;
    // A span of 0 still gives -1 or 1, since 0 would mean the key is not a value key.
    const int whole = std::max(span, 1);
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Left:
    case Qt::Key_Down:
        return -1;
    case Qt::Key_PageUp:
        return kPageSteps;
    case Qt::Key_PageDown:
        return -kPageSteps;
    case Qt::Key_Home:
        return -whole;
    case Qt::Key_End:
        return whole;
    default:
        return 0;
    }
}

bool ownsKey(const QWidget* focus, const QKeyEvent& key)
{
    if (focus == nullptr || key.key() != Qt::Key_Space
        || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // The focus widget can stay set behind an open pop-up, so both the active pop-up and the
    // widget's own window are checked.
    if (QApplication::activePopupWidget() != nullptr || focus->window()->windowType() == Qt::Popup)
        return false;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(focus));
    QAccessibleActionInterface* actions = accessible != nullptr ? accessible->actionInterface() : nullptr;
    if (actions == nullptr)
        return false;
    const QStringList names = actions->actionNames();
    return names.contains(QAccessibleActionInterface::pressAction())
        || names.contains(QAccessibleActionInterface::toggleAction())
        || names.contains(QAccessibleActionInterface::showMenuAction());
}

void keepOwnKeysFromShortcuts()
{
    // The application owns the filter; the QPointer empties when it is deleted, so repeated calls
    // install one filter and a later application gets its own.
    static QPointer<OwnKeys> filter;
    if (filter.isNull() && QCoreApplication::instance() != nullptr) {
        filter = new OwnKeys(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}

} // namespace ControlKeys
