/*
 * Draws a "+" and a "-" half in one widget and raises Add or Remove for the half that is pressed.
 * The mouse marks a half in mButton while the left button is down and raises the signal on
 * release; keys go through keyHalf() and press(), and screen readers reach the same signals by
 * action name or part index. The two enabled flags decide what each path may press, and mFocusHalf
 * holds the half the keys act on while the widget has the focus.
 */
#include "controls/widgets/add_remove_buttons.h"

#include "controls/widgets/control_keys.h"
#include "services/appearance.h"
#include "services/globals.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace {

// The "+" picture covers columns 0 to 22 and the "-" picture 23 to 44, which together fill the
// fixed width of 45.
constexpr int kRemoveLeft = 23;

// Artwork: a rounded face shaded top to bottom with the sign in the middle;
// pressed is darker, disabled is paler with a grey sign.
QPixmap drawHalf(bool add, int look)
{
    // Look 0 is the plain picture, 1 pressed, 2 disabled.
    const int w = add ? 23 : 22;
    QPixmap pixmap(w, 22);
    // A new pixmap's content is undefined; clearing it keeps the corners outside the rounded face
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient face(0, 0, 0, 22);
    const int top = look == 1 ? 190 : 250;
    const int bottom = look == 1 ? 150 : 215;
    face.setColorAt(0, QColor(top, top, top));
    face.setColorAt(1, QColor(bottom, bottom, bottom));
    p.setBrush(face);
    p.setPen(QPen(QColor(look == 2 ? 175 : 120, look == 2 ? 175 : 120, look == 2 ? 175 : 120), 1));
    // The half-pixel offset centres the 1 pixel pen on whole pixels, so the outline stays sharp
    // and inside the pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, 21), 3, 3);
    const QColor sign = look == 2 ? QColor(170, 170, 170) : QColor(40, 40, 40);
    p.setRenderHint(QPainter::Antialiasing, false);
    // 11 for both widths: the bar covers columns 7 to 15, the upright of the "+" columns 10 and
    // 11.
    const int cx = w / 2;
    p.fillRect(cx - 4, 10, 9, 2, sign);
    if (add)
        p.fillRect(cx - 1, 7, 2, 8, sign);
    return pixmap;
}

} // namespace

AddRemoveButtons::AddRemoveButtons(QWidget* parent)
    : QWidget(parent)
{
    ControlAccessibility::install();
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(45, 22);
}

const QPixmap& AddRemoveButtons::picture(Half half, int look)
{
    // Drawn once, at the first call, and shared by all pairs. The order matters to the index
    // below: "-" with look 2 is 3 + 2 = 5, the last entry.
    static const std::array<QPixmap, 6> pictures { drawHalf(true, 0), drawHalf(true, 1), drawHalf(true, 2),
        drawHalf(false, 0), drawHalf(false, 1), drawHalf(false, 2) };
    const int index = (half == Half::Remove ? 3 : 0) + std::clamp(look, 0, 2);
    return pictures[static_cast<size_t>(index)];
}

// Column 0 belongs to neither half, though the "+" picture is painted there.
AddRemoveButtons::Half AddRemoveButtons::halfAt(int x) const
{
    if (x >= 1 && x <= 22)
        return Half::Add;
    if (x >= kRemoveLeft && x < width())
        return Half::Remove;
    return Half::None;
}

AddRemoveButtons::Half AddRemoveButtons::enabledHalfAt(int x) const
{
    const Half half = halfAt(x);
    return halfEnabled(half) ? half : Half::None;
}

// With the focus, a half that is off gives None rather than the other half, so a key never presses
// a half the user is not on. Without the focus, the first half that is on is taken, "+" before
// "-".
AddRemoveButtons::Half AddRemoveButtons::keyHalf() const
{
    if (hasFocus())
        return halfEnabled(mFocusHalf) ? mFocusHalf : Half::None;
    if (mAddEnabled)
        return Half::Add;
    return mRemoveEnabled ? Half::Remove : Half::None;
}

// Does not check whether the half is on: callers must do so first. None raises nothing.
void AddRemoveButtons::press(Half half)
{
    if (half == Half::Add)
        Q_EMIT Add();
    else if (half == Half::Remove)
        Q_EMIT Remove();
}

void AddRemoveButtons::focusHalf(Half half)
{
    mFocusHalf = half;
    update();
    if (hasFocus())
        ControlAccessibility::announcePartFocus(this, accessibleFocusedPart());
}

void AddRemoveButtons::setAddEnabled(bool on)
{
    // Compared before the flag is stored, and halvesChanged() called after, because it reads both
    // new flags. Setting the same value again announces nothing.
    const bool changed = mAddEnabled != on;
    mAddEnabled = on;
    halvesChanged(changed ? Half::Add : Half::None);
}

void AddRemoveButtons::setRemoveEnabled(bool on)
{
    const bool changed = mRemoveEnabled != on;
    mRemoveEnabled = on;
    halvesChanged(changed ? Half::Remove : Half::None);
}

void AddRemoveButtons::halvesChanged(Half changed)
{
    // With both halves off there is nothing for the keys to press: Tab passes
    // it by. A focused half that turned off keeps the focus all the same.
    setFocusPolicy(mAddEnabled || mRemoveEnabled ? Qt::TabFocus : Qt::NoFocus);
    // Part numbers are those of accessiblePart(): 0 for "+", 1 for "-".
    if (changed != Half::None)
        ControlAccessibility::announcePartOnOff(this, changed == Half::Remove ? 1 : 0);
    update();
}

void AddRemoveButtons::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    const bool enabled = isEnabled();
    // The pressed look goes before the disabled one. Disabling the whole widget greys both halves
    // without touching their own flags.
    const int addLook = mButton == Half::Add ? 1 : (mAddEnabled && enabled ? 0 : 2);
    const int removeLook = mButton == Half::Remove ? 1 : (mRemoveEnabled && enabled ? 0 : 2);
    g.drawPixmap(0, 0, picture(Half::Add, addLook));
    g.drawPixmap(kRemoveLeft, 0, picture(Half::Remove, removeLook));
    // The mark stays on a focused half that is off: that is where the keys are.
    const QRectF half = mFocusHalf == Half::Add ? QRectF(0, 0, kRemoveLeft, height())
                                                : QRectF(kRemoveLeft, 0, width() - kRemoveLeft, height());
    ControlKeys::paintFocusMark(g, this, half);
}

void AddRemoveButtons::keyPressEvent(QKeyEvent* event)
{
    if (!ControlKeys::presses(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The key is accepted even when keyHalf() is None, so a press on a half that is off does not
    // go on to the parent.
    press(keyHalf());
    event->accept();
}

// Focus that comes in for another reason, such as a window becoming active again, keeps the half
// it had.
void AddRemoveButtons::focusInEvent(QFocusEvent* event)
{
    // Coming forward the "+" is the first stop, coming back the "-".
    if (event->reason() == Qt::TabFocusReason)
        mFocusHalf = mAddEnabled ? Half::Add : Half::Remove;
    else if (event->reason() == Qt::BacktabFocusReason)
        mFocusHalf = mRemoveEnabled ? Half::Remove : Half::Add;
    QWidget::focusInEvent(event);
    // Qt tells of the pair once this returns; a screen reader hears the half,
    // told after that.
    ControlAccessibility::announcePartFocus(this, accessibleFocusedPart());
}

bool AddRemoveButtons::focusNextPrevChild(bool next)
{
    // To the other half, when it is on, before leaving the pair: from a
    // focused half that turned off too.
    const Half other = next ? Half::Remove : Half::Add;
    // Returning true tells Qt the focus has been dealt with and stays in this widget. With both
    // halves on, the first Tab lands on "+", the second moves to "-" and the third leaves the
    // pair.
    if (hasFocus() && mFocusHalf != other && halfEnabled(other)) {
        focusHalf(other);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void AddRemoveButtons::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Only marks the half as pressed; the signal waits for the release.
    mButton = enabledHalfAt(event->position().toPoint().x());
    update();
    event->accept();
}

void AddRemoveButtons::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = event->position().toPoint();
    // The pressed look follows the pointer: dragging off a half clears it, and dragging onto the
    // other half presses that one.
    const Half now = rowCounts(p.y()) ? enabledHalfAt(p.x()) : Half::None;
    if (now != mButton) {
        mButton = now;
        update();
    }
}

void AddRemoveButtons::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // The half under the pointer at release counts, not the one first pressed: down on "+" and up
    // on "-" raises Remove.
    const Half at = rowCounts(p.y()) ? enabledHalfAt(p.x()) : Half::None;
    // Cleared before the signal, so a slot finds no half still pressed.
    mButton = Half::None;
    update();
    if (at == Half::Add)
        Q_EMIT Add();
    else if (at == Half::Remove)
        Q_EMIT Remove();
}

void AddRemoveButtons::enterEvent(QEnterEvent* event)
{
    if (Appearance::useTheFinger && isEnabled())
        setCursor(Qt::PointingHandCursor);
    Q_EMIT MouseEnter();
    QWidget::enterEvent(event);
}

void AddRemoveButtons::leaveEvent(QEvent* event)
{
    unsetCursor();
    Q_EMIT MouseExit();
    QWidget::leaveEvent(event);
}

// The list changes with the flags and the focus. With only "-" on and no focus it holds the press
// action and "Remove".
QStringList AddRemoveButtons::accessibleActions() const
{
    QStringList names;
    if (keyHalf() != Half::None)
        names << QAccessibleActionInterface::pressAction();
    if (mAddEnabled)
        names << QStringLiteral("Add");
    if (mRemoveEnabled)
        names << QStringLiteral("Remove");
    return names;
}

void AddRemoveButtons::doAccessibleAction(const QString& name)
{
    // The named actions check their flags again, since a half may have been turned off after the
    // list was read.
    if (name == QAccessibleActionInterface::pressAction())
        press(keyHalf());
    else if (name == QLatin1String("Add") && mAddEnabled)
        Q_EMIT Add();
    else if (name == QLatin1String("Remove") && mRemoveEnabled)
        Q_EMIT Remove();
}

void AddRemoveButtons::setHalfNames(const QString& add, const QString& remove)
{
    mAddName = add;
    mRemoveName = remove;
}

// Index 0 is "+", any other index "-". The two rectangles cover the widget without a gap, column 0
// included.
AccessibleWidgetInfo::AccessiblePart AddRemoveButtons::accessiblePart(int index) const
{
    if (index == 0)
        return { mAddName, QRect(0, 0, kRemoveLeft, height()), mAddEnabled };
    return { mRemoveName, QRect(kRemoveLeft, 0, width() - kRemoveLeft, height()), mRemoveEnabled };
}

void AddRemoveButtons::pressAccessiblePart(int index)
{
    const Half half = index == 0 ? Half::Add : Half::Remove;
    // A request for a half that is off does nothing.
    if (halfEnabled(half))
        press(half);
}
