/*
 * Paints the controls' thumb and knob pictures in code and derives the measures and fonts they
 * need. The thumb and the shaped knob both start as a square filled by one vertical shading
 * routine; a rounded clip path then shapes the thumb, while both knobs are cut to a disc by a
 * shared mask as their last step. Only the fixed knob is kept between calls; the other pictures
 * are built anew each time.
 */
#include "controls/sliders/control_drawing.h"

#include "services/global_methods.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

using GlobalMethods::truncated;

namespace ControlDrawing {

// Brightness falls by amount from the top row to the bottom one, while hue and saturation stay.
// The colour's alpha is dropped, so the fill is opaque.
void shade(QPainter& p, const QRect& rect, const QColor& c, double amount)
{
    const QColor hsv = c.toHsv();
    double top = hsv.valueF();
    // Lifts a dark colour so that the fall cannot run below black: value 0.3 with amount 0.4 runs
    // from 0.7 down to 0.3.
    if (top < amount)
        top += amount;
    const int rows = rect.height();
    for (int row = 0; row < rows; ++row) {
        const double fall = rows > 1 ? amount * row / (rows - 1) : 0.0;
        const double v = std::clamp(top - fall, 0.0, 1.0);
        // An achromatic colour reports hue -1, which fromHsvF rejects, hence the floor at 0.
        p.fillRect(QRect(rect.left(), rect.top() + row, rect.width(), 1),
            QColor::fromHsvF(std::max(0.0f, hsv.hueF()), hsv.saturationF(), float(v)));
    }
}

QPixmap thumbPicture(qreal dpr)
{
    // Rounds up to whole device pixels: a ratio of 1.5 gives 17, and the ratio 17/11 set at the
    // end keeps the logical size at 11.
    const int device = std::max(11, qCeil(11 * dpr));
    QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(device / 11.0, device / 11.0);
        QImage shaded(11, 11, QImage::Format_ARGB32_Premultiplied);
        shaded.fill(Qt::transparent);
        {
            QPainter s(&shaded);
            shade(s, QRect(0, 0, 11, 11), kThumbColour, 0.6);
        }
        QPainterPath round;
        round.addRoundedRect(QRectF(0.5, 0.5, 10, 10), 3, 3);
        p.setClipPath(round);
        p.drawImage(QPointF(0, 0), shaded);
        p.setClipping(false);
        p.setPen(QPen(QColor(0, 0, 0, 160), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(round);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(device / 11.0);
    return pixmap;
}

namespace {

// DestinationIn scales each pixel by the mask's alpha, clearing the corners and smoothing the
// edge. The caller's painter on the image must have ended first.
void maskRound(QImage& image)
{
    QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.setPen(Qt::NoPen);
        m.setBrush(Qt::black);
        m.drawEllipse(QRectF(0, 0, image.width(), image.height()));
    }
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
}

} // namespace

const QImage& knobPicture()
{
    // Built on the first call and shared by later ones.
    static const QImage picture = [] {
        const int size = 66;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // Lit from straight above the face, so turning the knob moves only its mark.
            QRadialGradient body(QPointF(size / 2.0, size / 2.0), size * 0.55);
            body.setColorAt(0, QColor(0xc8, 0xc8, 0xc8));
            body.setColorAt(0.6, QColor(0x8c, 0x8c, 0x8c));
            body.setColorAt(1, QColor(0x50, 0x50, 0x50));
            p.setPen(QPen(QColor(0x3c, 0x3c, 0x3c), 2));
            p.setBrush(body);
            p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
            // The mark, pointing straight down.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x20, 0x20, 0x20));
            p.drawRoundedRect(QRectF(size / 2.0 - 2.5, size / 2.0 + 8, 5, size / 2.0 - 12), 2, 2);
        }
        maskRound(image);
        return image;
    }();
    return picture;
}

int rimWidth(int d)
{
    return truncated(d * 0.12);
}

// A strip below the centre, ending 2 pixels short of the edge: d = 40 gives x 19, y 24, width 2,
// height 14.
QRect pointerRect(int d)
{
    return QRect(truncated(d / 2.0 - 1), truncated(d / 2.0 + 4), 2, truncated(d / 2.0 - 4 - 2));
}

QImage shapeKnob(int d, const QColor& colour, const QColor& pointer)
{
    d = std::max(d, 1);
    QImage image(d, d, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        shade(p, QRect(0, 0, d, d), colour, 0.4);
        const int rim = rimWidth(d);
        if (rim > 0) {
            p.setPen(QPen(colour, rim));
            p.setBrush(Qt::NoBrush);
            // A pen straddles its outline, so insetting by half the rim keeps the whole stroke
            // inside the image.
            const double half = rim / 2.0;
            p.drawEllipse(QRectF(half, half, d - rim, d - rim));
        }
        p.fillRect(pointerRect(d), pointer);
    }
    maskRound(image);
    return image;
}

QFont pixelFont(const QFont& base, int pixelSize, bool bold)
{
    QFont font = base;
    // Qt refuses pixel sizes of zero or less.
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(bold);
    return font;
}

} // namespace ControlDrawing
