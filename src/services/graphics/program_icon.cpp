#include "services/graphics/program_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

#include <algorithm>

namespace {

// The drawing's own size: every length below is in its units.
constexpr double kDrawnSize = 256.0;

} // namespace

QImage MoonpoolAt(int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kDrawnSize, size / kDrawnSize);
    const QRectF whole(0, 0, kDrawnSize, kDrawnSize);
    QPainterPath disc;
    disc.addEllipse(whole.adjusted(4, 4, -4, -4));
    p.setClipPath(disc);
    QLinearGradient sky(0, 0, 0, kDrawnSize);
    sky.setColorAt(0.0, QColor(0x0b, 0x12, 0x3a));
    sky.setColorAt(0.55, QColor(0x23, 0x3f, 0x8c));
    sky.setColorAt(0.56, QColor(0x0f, 0x3d, 0x5c));
    sky.setColorAt(1.0, QColor(0x05, 0x1a, 0x2a));
    p.fillRect(whole, sky);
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
    // The frame stays a visible line at the smallest sizes.
    p.setPen(QPen(QColor(0xcf, 0xe8, 0xff), std::max(6.0, kDrawnSize / size)));
    p.drawEllipse(whole.adjusted(4, 4, -4, -4));
    return picture;
}

const QImage& MoonpoolPicture()
{
    static const QImage picture = MoonpoolAt(256);
    return picture;
}

const QList<int>& ProgramIconSizes()
{
    static const QList<int> sizes { 16, 22, 24, 32, 48, 64, 128, 256 };
    return sizes;
}

QIcon ProgramIcon()
{
    // Every size goes to the window manager with each window (_NET_WM_ICON):
    // up to 128 pixels, what a title bar or a task switcher draws; the
    // desktop's own larger views take the installed theme's icon.
    QIcon icon;
    for (const int size : ProgramIconSizes())
        if (size <= 128)
            icon.addPixmap(QPixmap::fromImage(MoonpoolAt(size)));
    return icon;
}
