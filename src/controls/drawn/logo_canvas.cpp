#include "controls/drawn/logo_canvas.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

QImage drawMoonpool()
{
    constexpr int size = 256;
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(QRectF(4, 4, size - 8, size - 8));
    p.setClipPath(disc);
    QLinearGradient sky(0, 0, 0, size);
    sky.setColorAt(0.0, QColor(0x0b, 0x12, 0x3a));
    sky.setColorAt(0.55, QColor(0x23, 0x3f, 0x8c));
    sky.setColorAt(0.56, QColor(0x0f, 0x3d, 0x5c));
    sky.setColorAt(1.0, QColor(0x05, 0x1a, 0x2a));
    p.fillRect(picture.rect(), sky);
    QRadialGradient glow(QPointF(128, 92), 70);
    glow.setColorAt(0.0, QColor(255, 250, 220, 200));
    glow.setColorAt(1.0, QColor(255, 250, 220, 0));
    p.setBrush(glow);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(128, 92), 70, 70);
    p.setBrush(QColor(0xfb, 0xf3, 0xd0));
    p.drawEllipse(QPointF(128, 92), 38, 38);
    // The moon's reflection: broken bands on the water.
    p.setBrush(QColor(0xfb, 0xf3, 0xd0, 170));
    for (int i = 0; i < 6; ++i) {
        const double width = 70.0 - i * 9.0;
        p.drawRoundedRect(QRectF(128 - width / 2, 150 + i * 14, width, 5), 2.5, 2.5);
    }
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xcf, 0xe8, 0xff), 6));
    p.drawEllipse(QRectF(4, 4, size - 8, size - 8));
    return picture;
}

class LogoAccessible : public QAccessibleWidget {
public:
    explicit LogoAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return QStringLiteral("GlimWaver logo");
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* infoWindowsFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LogoCanvas") && object != nullptr && object->isWidgetType())
        return new LogoAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

const QImage& MoonpoolPicture()
{
    static const QImage picture = drawMoonpool();
    return picture;
}

LogoCanvas::LogoCanvas(QWidget* parent)
    : QWidget(parent)
{
    InstallInfoWindowsAccessibility();
    setFocusPolicy(Qt::NoFocus);
}

void LogoCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), MoonpoolPicture());
}

void InstallInfoWindowsAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(infoWindowsFactory);
}

QFont PixelFont(const QFont& base, int pixels, bool bold, bool italic)
{
    QFont font(base);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
