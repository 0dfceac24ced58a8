#include "controls/swatch/color_select_canvas.h"

#include "services/appearance.h"
#include "services/globals.h"

#include <QAccessible>
#include <QAccessibleWidget>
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

class SwatchAccessible : public QAccessibleWidget {
public:
    explicit SwatchAccessible(colorSelectCanvas* swatch)
        : QAccessibleWidget(swatch, QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("Action()"));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? QStringLiteral("Colour swatch") : name;
        }
        if (t == QAccessible::Value)
            return swatch()->myColor.name();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = swatch()->IsSelected();
        s.disabled = !swatch()->IsEnabled();
        return s;
    }

    QStringList actionNames() const override { return { pressAction() }; }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && swatch()->IsEnabled())
            swatch()->Click(swatch()->rect().center());
    }

private:
    colorSelectCanvas* swatch() const { return static_cast<colorSelectCanvas*>(widget()); }
};

QAccessibleInterface* swatchFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("colorSelectCanvas") && object != nullptr && object->isWidgetType())
        return new SwatchAccessible(static_cast<colorSelectCanvas*>(object));
    return nullptr;
}

} // namespace

int colorSelectCanvas::whoIsClicked = -1;

QImage renderColorSwatch(QSize size, qreal dpr, const QColor& color, bool enabled, bool selected)
{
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
    if (w > 2 * kInset && h > 2 * kInset)
        p.fillRect(QRect(kInset, kInset, w - 2 * kInset, h - 2 * kInset), color);
    return image;
}

colorSelectCanvas::colorSelectCanvas(QWidget* parent)
    : QWidget(parent)
{
    installAccessibleFactory();
    liveSwatches().insert(this);
}

colorSelectCanvas::~colorSelectCanvas()
{
    liveSwatches().remove(this);
}

void colorSelectCanvas::installAccessibleFactory()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(swatchFactory);
        installed = true;
    }
}

void colorSelectCanvas::SetIsEnabled(bool enabled)
{
    m_isEnabled = enabled;
    setEnabled(enabled);
    repaint();
}

void colorSelectCanvas::CancelClick()
{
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
    if (m_myHandle != -999)
        return;
    m_myHandle = g_nextIdentity++;
    Q_EMIT Open();
}

void colorSelectCanvas::paintEvent(QPaintEvent*)
{
    Q_EMIT Paint();
    QPainter p(this);
    p.drawImage(0, 0, renderColorSwatch(size(), devicePixelRatioF(), myColor, m_isEnabled, IsSelected()));
}

void colorSelectCanvas::Click(QPoint at)
{
    m_imClicked = m_myHandle;
    whoIsClicked = m_myHandle;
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
