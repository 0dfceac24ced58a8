#include "controls/drawn/button_canvas.h"

#include "controls/drawn/drawn_accessibility.h"
#include "controls/drawn/drawn_look.h"
#include "controls/widgets/control_keys.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {
const QColor kCloseBoxRed(0xAA, 0x01, 0x01);
const QColor kCloseBoxHoverRed(0xFF, 0x00, 0x00);
} // namespace

ButtonCanvas::ButtonCanvas(QWidget* parent, const DrawnLook* look)
    : QWidget(parent)
    , m_look(look)
{
    installDrawnAccessibility();
    setFocusPolicy(Qt::TabFocus);
    SetUp();
}

void ButtonCanvas::setLook(const DrawnLook* look)
{
    m_look = look;
    update();
}

const DrawnLook& ButtonCanvas::look() const
{
    return lookOf(m_look);
}

void ButtonCanvas::SetUp()
{
    const double ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    if (width() <= 0 || height() <= 0) {
        Pic = QImage();
        return;
    }
    Pic = QImage(qCeil(width() * ratio), qCeil(height() * ratio), QImage::Format_ARGB32_Premultiplied);
    Pic.setDevicePixelRatio(ratio);
}

QImage ButtonCanvas::makeButton()
{
    const QColor background = window()->palette().color(QPalette::Active, QPalette::Window);
    const ButtonFaceResult result = drawButtonFace(
        Pic, size(), *this, ButtonFaceState { pressed, mIsenabled, mValue }, look(), background);
    if (!result.drawn)
        return {};
    myMask = result.mask;
    m_finalButtonColor = result.finalButtonColor;
    return Pic;
}

QImage ButtonCanvas::makeButton(
    const QString& label, const QString& text, const QColor& colour, bool pressedNow)
{
    TextLabel = label;
    Text = text;
    ButtonColor = colour;
    pressed = pressedNow;
    return makeButton();
}

void ButtonCanvas::setAccessibleChecked(std::optional<bool> checked)
{
    if (checked == m_accessibleChecked)
        return;
    m_accessibleChecked = checked;
    // Told to screen readers once, by the accessibility layer's comparison
    // after the next paint, with whatever else changed with it.
    update();
}

void ButtonCanvas::setIsEnabled(bool enabled)
{
    mIsenabled = enabled;
    setEnabled(enabled);
    // update(), not repaint(): a repaint draws every pending part of the
    // window at once, and a handler that greys a button in the middle of
    // refilling a list would have the half-built list drawn (and scrolled)
    // empty.
    update();
}

void ButtonCanvas::setValue(bool value)
{
    mValue = value;
    update();
}

void ButtonCanvas::click()
{
    mouseDown();
    mouseUp(width() / 2, height() / 2);
}

void ButtonCanvas::onOpen()
{
    Q_EMIT Open();
}

void ButtonCanvas::onMouseEnter()
{
    Q_EMIT MouseEnter();
}

void ButtonCanvas::onMouseExit()
{
    Q_EMIT MouseExit();
}

void ButtonCanvas::onMouseUp(int x, int y)
{
    Q_EMIT MouseUp(x, y);
}

bool ButtonCanvas::event(QEvent* e)
{
    // Qt drops mouse events on a disabled widget. A button disabled while it
    // is held still ends its click: MouseUp, but no Action.
    if (e->type() == QEvent::MouseButtonRelease && !isEnabled()) {
        mouseReleaseEvent(static_cast<QMouseEvent*>(e));
        return true;
    }
    if (e->type() == QEvent::EnabledChange)
        mIsenabled = isEnabled();
    return QWidget::event(e);
}

void ButtonCanvas::paintEvent(QPaintEvent*)
{
    mIsenabled = isEnabled();
    const QImage face = makeButton();
    QPainter g(this);
    if (!face.isNull())
        g.drawImage(QPoint(0, 0), face);
    Q_EMIT Paint(&g);
    // The ring follows the face's outline: round for an oval, the face's
    // corners for a rounded rectangle.
    const qreal corner = btnShape == 0 ? std::min(width(), height()) / 2.0
        : btnShape == 1                ? RectButtonRadius / 2.0 + 1
                                       : 3;
    ControlKeys::paintFocusMark(g, this, QRectF(rect()), corner);
}

void ButtonCanvas::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    SetUp();
}

void ButtonCanvas::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_opened) {
        m_opened = true;
        onOpen();
    }
}

void ButtonCanvas::mouseDown()
{
    userClicked = true;
    pressed = mIsenabled;
    update();
}

void ButtonCanvas::mouseUp(int x, int y)
{
    pressed = false;
    if (mIsenabled) {
        if (ButtonType == 1)
            mValue = !mValue;
        else if (ButtonType == 2 && !mValue)
            mValue = true;
        Q_EMIT Action();
    }
    userClicked = false;
    update();
    onMouseUp(x, y);
}

void ButtonCanvas::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        // The contextual click is declined: the owner may show its menu.
        e->ignore();
        return;
    }
    m_mouseHeld = true;
    m_mouseInside = true;
    mouseDown();
    e->accept();
}

void ButtonCanvas::mouseMoveEvent(QMouseEvent* e)
{
    // Qt holds enter and leave back while a button is held; the mouse
    // leaving the pressed button must still clear userClicked.
    if (!m_mouseHeld)
        return;
    const bool inside = rect().contains(e->position().toPoint());
    if (inside && !m_mouseInside)
        entered();
    else if (!inside && m_mouseInside)
        exited();
}

void ButtonCanvas::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_mouseHeld)
        return;
    m_mouseHeld = false;
    const QPoint at = e->position().toPoint();
    mouseUp(at.x(), at.y());
}

void ButtonCanvas::keyPressEvent(QKeyEvent* e)
{
    if (!ControlKeys::presses(e)) {
        QWidget::keyPressEvent(e);
        return;
    }
    click();
    e->accept();
}

void ButtonCanvas::entered()
{
    m_mouseInside = true;
    if (look().useTheFinger() && mIsenabled) {
        unsetCursor();
        setCursor(Qt::PointingHandCursor);
    }
    onMouseEnter();
}

void ButtonCanvas::exited()
{
    m_mouseInside = false;
    setCursor(Qt::ArrowCursor);
    userClicked = false;
    onMouseExit();
}

void ButtonCanvas::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    if (!m_mouseInside)
        entered();
}

void ButtonCanvas::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    if (m_mouseInside)
        exited();
}

CloseButtonClass::CloseButtonClass(QWidget* parent, const DrawnLook* look)
    : ButtonCanvas(parent, look)
{
    ShowIcon = false;
    btnType = 105;
    btnShape = 0;
    textOffsetY = -3;
    TextFontSize = 10;
    TextLabelFontSize = 11;
    ButtonColor = kCloseBoxRed;
    TextColor = QColor(Qt::black);
    setToolTip(QStringLiteral("Click to close window"));
    // The "x" shown under the mouse is the close sign, heard as its word.
    setAccessibleLines(QStringLiteral("Close"));
}

void CloseButtonClass::onMouseEnter()
{
    Text = QStringLiteral("x");
    ButtonColor = kCloseBoxHoverRed;
    repaint();
    ButtonCanvas::onMouseEnter();
}

void CloseButtonClass::onMouseExit()
{
    Text.clear();
    ButtonColor = kCloseBoxRed;
    repaint();
    ButtonCanvas::onMouseExit();
}

void CloseButtonClass::onMouseUp(int x, int y)
{
    ButtonCanvas::onMouseUp(x, y);
    window()->close();
}
