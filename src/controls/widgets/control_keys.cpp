#include "controls/widgets/control_keys.h"

#include "state/window_colours.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace ControlKeys {

namespace {

constexpr qreal kMarkWidth = 2;
constexpr int kPageSteps = 10;

bool plain(const QKeyEvent* event)
{
    return (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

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
    const qreal in = kMarkWidth / 2;
    p.drawRoundedRect(area.adjusted(in, in, -in, -in), radius, radius);
    // A line of the window's own colour inside the ring keeps it apart from
    // a face as dark as the ring (a lamp, a thumb's rim).
    p.setPen(QPen(control->palette().color(QPalette::Window), 1));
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

} // namespace ControlKeys
