/*
 * Lets the user drag the seam between two sibling widgets and paints the grip on it. A left press
 * stores where inside the splitter it was grabbed; each move hands the distance from that point to
 * adjControl, which places control1 and the splitter and returns the limited length, and the move
 * handler then resizes control2 and raises Change. The drag direction is taken from the widget's
 * own shape at its first show, and cursors, dragging and painting follow it.
 */
#include "controls/drawn/divider_canvas.h"

#include "controls/drawn/drawn_accessibility.h"
#include "controls/drawn/drawn_look.h"
#include "controls/drawn/shader.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/graphics/graphic_utils.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr double kBarShade = 0.15;
} // namespace

void paintDividerGrip(QPainter& g, bool horizDrag, int grabAreaHeight, const QColor& background, const QColor& ink)
{
    const QSize area = DrawingArea(&g);
    if (area.isEmpty())
        return;
    const int w = area.width();
    const int h = area.height();
    if (horizDrag) {
        const int a = grabAreaHeight;
        // The lines start three quarters of the grab height above the bottom and end one quarter
        // above it, with 30 / 4 cut to 7: for h 400 they run from 377 to 393.
        const int from = h - (a - a / 4);
        const int to = h - a / 4;
        if (to < from)
            return;
        for (int i = 0; i < 3; ++i)
            g.fillRect((w + 4) / 2 + 1 - 4 * i, from, 1, to - from + 1, ink);
        return;
    }
    Shader::ShadeMe(&g, background, kBarShade);
    const int x = static_cast<int>(w / 2.0 - 6);
    const int y = static_cast<int>(h / 2.0 - 3);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(GraphicUtils::contrastColor(background, 0.45));
    g.drawEllipse(QRectF(x, y, 6, 6));
    // The second, smaller circle sits one pixel right and two down, so it meets the bottom of the
    // first and leaves a crescent of it showing above.
    g.setBrush(GraphicUtils::contrastColor(background, 0.05));
    g.drawEllipse(QRectF(x + 1, y + 2, 4, 4));
}

DividerCanvas::DividerCanvas(QWidget* parent, const DrawnLook* look)
    : QWidget(parent)
    , m_look(look)
{
    installDrawnAccessibility();
}

void DividerCanvas::setLook(const DrawnLook* look)
{
    m_look = look;
    update();
}

const DrawnLook& DividerCanvas::look() const
{
    return lookOf(m_look);
}

int DividerCanvas::windowMaxHeight() const
{
    if (maxHeight)
        return maxHeight();
    const QWidget* w = window();
    return w->maximumHeight() < QWIDGETSIZE_MAX ? w->maximumHeight() : w->height();
}

int DividerCanvas::adjControl(int length, int delta)
{
    int result = length;
    // result is replaced only in the last step, so an exception on the way returns the length that
    // came in.
    ErrorReporter::Guarded([&] {
        if (control1 == nullptr || control2 == nullptr)
            throw NilObjectException();
        // With length 200, delta 30 and adjMax 220 the new length is 220 and applied is 20, so a
        // sideways control1 gives up 20 pixels of width, not 30. Adding in double keeps the sum
        // from overflowing int.
        const int newLength = static_cast<int>(GlobalMethods::Limit(static_cast<double>(length) + delta, adjMin, adjMax));
        const int applied = newLength - length;
        QRect after = control1->geometry();
        if (HorizDrag) {
            after.moveLeft(control2->x() + newLength + theSpace);
            after.setWidth(std::max(0, after.width() - applied));
            control1->setGeometry(after);
            move(after.left() - width() + theMargin, y());
        } else {
            after.moveTop(control2->y() + newLength + height() + theSpace);
            // control1's geometry is relative to its parent but the height limit is the window's,
            // so the top is mapped first: top 250, limit 600 and margin 10 leave a height of 340.
            const int topInWindow = control1->parentWidget() != nullptr
                ? control1->parentWidget()->mapTo(window(), after.topLeft()).y()
                : after.top();
            after.setHeight(std::max(0, windowMaxHeight() - topInWindow - theMargin));
            control1->setGeometry(after);
            move(x(), after.top() - height());
        }
        result = newLength;
    });
    return result;
}

void DividerCanvas::forceChange()
{
    Q_EMIT Change();
}

Qt::CursorShape DividerCanvas::restingCursor() const
{
    return HorizDrag ? Qt::SplitHCursor : Qt::SplitVCursor;
}

void DividerCanvas::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // A later show keeps the direction even if the shape has changed. A square widget counts as
    // up-and-down.
    if (m_opened)
        return;
    m_opened = true;
    HorizDrag = width() < height();
    Q_EMIT Open();
}

void DividerCanvas::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    unsetCursor();
    setCursor(restingCursor());
}

void DividerCanvas::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (!m_dragging)
        setCursor(Qt::ArrowCursor);
}

void DividerCanvas::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPoint at = e->position().toPoint();
    m_dragging = true;
    if (HorizDrag) {
        DragStart = at.x();
    } else {
        DragStart = at.y();
        setCursor(Qt::ClosedHandCursor);
    }
    e->accept();
}

void DividerCanvas::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    // Coordinates are relative to the splitter, which each step moves along
    // with the mouse: the difference is the movement since the last step.
    const QPoint at = e->position().toPoint();
    if (control1 == nullptr || control2 == nullptr) {
        adjControl(0, 0); // reports the missing control
        return;
    }
    if (HorizDrag) {
        // DragStart stays fixed during the drag. Once a limit stops the splitter, the difference
        // keeps the overshoot, so the length changes again only after the pointer has come back
        // past the grabbed point.
        controlLength = adjControl(control2->width(), at.x() - DragStart);
        control2->resize(controlLength, control2->height());
    } else {
        controlLength = adjControl(control2->height(), at.y() - DragStart);
        control2->resize(control2->width(), controlLength);
    }
    Q_EMIT Change();
}

void DividerCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    if (!HorizDrag)
        setCursor(Qt::SplitVCursor);
    const QPoint at = e->position().toPoint();
    Q_EMIT MouseUp(at.x(), at.y());
}

void DividerCanvas::paintEvent(QPaintEvent*)
{
    if (!includeGrabMarkings)
        return;
    const QColor background = look().ifDeactivated(look().schemeColour(0));
    QPainter g(this);
    paintDividerGrip(g, HorizDrag, horizGrabMarkingsAreaHeight, background, look().textOn(background));
}
