/*
 * Draws a clickable colour field and keeps track of which one was clicked last. Mouse, key and
 * screen reader presses all end in Click(), which stores the swatch's identity in the shared
 * whoIsClicked and then schedules a repaint of each live swatch. The identity is given at the
 * first show, so a swatch has to be shown before clicks can tell it from the others.
 */
#include "controls/swatch/color_select_canvas.h"

#include "controls/widgets/control_keys.h"
#include "services/appearance.h"
#include "services/globals.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QtMath>

namespace {

const QColor kBackground(0xFF, 0xFF, 0xFF);
const QColor kDisabledBackground(0x80, 0x80, 0x80);
const QColor kFrame(0, 0, 0);
constexpr int kInset = 3;

// Identities are serial numbers from 1: never -1, -2 or -999.
int g_nextIdentity = 1;

QSet<colorSelectCanvas*>& liveSwatches()
{
    static QSet<colorSelectCanvas*> swatches;
    return swatches;
}

} // namespace

// Starts at -1 while m_imClicked starts at 0, so no swatch looks selected before the first click.
int colorSelectCanvas::whoIsClicked = -1;

QImage renderColorSwatch(QSize size, qreal dpr, const QColor& color, bool enabled, bool selected)
{
    // Sizes round up to whole device pixels: 21 at a dpr of 1.5 gives 31.5, so 32. With the ratio
    // set on the image, the painting below stays in logical pixels.
    QImage image(qCeil(size.width() * dpr), qCeil(size.height() * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    const int w = size.width();
    const int h = size.height();
    p.fillRect(QRect(0, 0, w, h), enabled ? kBackground : kDisabledBackground);
    const int frame = enabled ? (selected ? 2 : 1) : 0;
    // The frame lies inside the rectangle, as the pen of the old drawing layer did.
    for (int i = 0; i < frame; ++i) {
        p.fillRect(QRect(i, i, w - 2 * i, 1), kFrame);
        p.fillRect(QRect(i, h - 1 - i, w - 2 * i, 1), kFrame);
        p.fillRect(QRect(i, i, 1, h - 2 * i), kFrame);
        p.fillRect(QRect(w - 1 - i, i, 1, h - 2 * i), kFrame);
    }
    // A 20 pixel side leaves 14 for the colour; at 6 or less nothing would be left, so only
    // background and frame show.
    if (w > 2 * kInset && h > 2 * kInset)
        p.fillRect(QRect(kInset, kInset, w - 2 * kInset, h - 2 * kInset), color);
    return image;
}

colorSelectCanvas::colorSelectCanvas(QWidget* parent)
    : QWidget(parent)
{
    ControlAccessibility::install();
    setFocusPolicy(Qt::TabFocus);
    liveSwatches().insert(this);
}

colorSelectCanvas::~colorSelectCanvas()
{
    // Click() walks this set, so a destroyed swatch must not stay in it.
    liveSwatches().remove(this);
}

void colorSelectCanvas::addAccessibleState(QAccessible::State& state) const
{
    state.disabled = state.disabled || !IsEnabled();
}

QStringList colorSelectCanvas::accessibleActions() const
{
    return { QAccessibleActionInterface::pressAction() };
}

void colorSelectCanvas::doAccessibleAction(const QString& name)
{
    if (name == QAccessibleActionInterface::pressAction() && IsEnabled())
        Click(rect().center());
}

void colorSelectCanvas::SetIsEnabled(bool enabled)
{
    m_isEnabled = enabled;
    setEnabled(enabled);
    repaint();
}

void colorSelectCanvas::CancelClick()
{
    // No identity is -2, so the match in IsSelected() fails; whoIsClicked stays, and no other
    // swatch becomes selected.
    m_imClicked = -2;
    repaint();
}

bool colorSelectCanvas::IsSelected() const
{
    return m_imClicked == whoIsClicked;
}

void colorSelectCanvas::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows stop here: the identity stays the same and Open is raised once.
    if (m_myHandle != -999)
        return;
    m_myHandle = g_nextIdentity++;
    Q_EMIT Open();
}

void colorSelectCanvas::paintEvent(QPaintEvent*)
{
    // Comes before the drawing, so a directly connected slot can still change myColor for this
    // paint.
    Q_EMIT Paint();
    QPainter p(this);
    p.drawImage(0, 0, renderColorSwatch(size(), devicePixelRatioF(), myColor, m_isEnabled, IsSelected()));
    // Inside the frame, over the colour's edge: the frame itself shows the
    // swatch clicked last.
    ControlKeys::paintFocusMark(p, this, QRectF(rect()).adjusted(3, 3, -3, -3), 2);
}

void colorSelectCanvas::Click(QPoint at)
{
    m_imClicked = m_myHandle;
    whoIsClicked = m_myHandle;
    // The selection is already set here, so a slot that calls CancelClick() leaves this swatch
    // unselected.
    Q_EMIT Action();
    // The swatch selected before loses its thick frame.
    for (colorSelectCanvas* swatch : liveSwatches())
        swatch->update();
    Q_EMIT MouseDown(at.x(), at.y());
}

void colorSelectCanvas::mousePressEvent(QMouseEvent* event)
{
    Click(event->position().toPoint());
}

void colorSelectCanvas::keyPressEvent(QKeyEvent* event)
{
    if (!ControlKeys::presses(event) || !IsEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    Click(rect().center());
    event->accept();
}

void colorSelectCanvas::enterEvent(QEnterEvent*)
{
    if (Appearance::useTheFinger && isEnabled())
        setCursor(Qt::PointingHandCursor);
    Q_EMIT MouseEnter();
}

void colorSelectCanvas::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
    Q_EMIT MouseExit();
}
