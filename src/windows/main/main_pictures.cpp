/*
 * Draws the button faces in code and keeps them as small images, which paint stretches over the
 * caller's rectangle. makePicture lays an opaque rounded face first and then the symbol for the
 * kind; paint picks the finished image by the enum's value. SpeakerCanvas has no drawing of its
 * own and hands a fresh painter to its callback on each paint event.
 */
#include "windows/main/main_pictures.h"

#include "services/graphics/graphic_utils.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace MainPictures {
namespace {

// Each picture is drawn on a 27 x 24 design grid.
QImage makePicture(Kind kind)
{
    QImage img(27, 24, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // An opaque face: the picture covers the whole button.
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(QColor(250, 250, 250));
    // The half-unit inset lets the 1-wide outline fill whole pixels: 0.5 to 26.5 across, plus half
    // the pen on each side, covers exactly 0 to 27.
    p.drawRoundedRect(QRectF(0.5, 0.5, 26, 23), 4, 4);
    switch (kind) {
    case Kind::Mix: {
        // Three mixer faders.
        p.setPen(QPen(QColor(60, 60, 60), 1.2));
        // Top edges of the knobs; x runs 7.5, 13.5, 19.5, so they span 5 to 22.
        const int knobs[3] = { 9, 14, 7 };
        for (int i = 0; i < 3; ++i) {
            const double x = 7.5 + i * 6;
            p.drawLine(QPointF(x, 4), QPointF(x, 20));
            p.setBrush(QColor(40, 110, 200));
            p.drawRoundedRect(QRectF(x - 2.5, knobs[i], 5, 3.5), 1, 1);
        }
        break;
    }
    case Kind::Recording:
        // The red record light.
        p.setPen(QPen(QColor(120, 0, 0), 1));
        p.setBrush(QColor(220, 30, 30));
        p.drawEllipse(QRectF(7.5, 6, 12, 12));
        break;
    case Kind::Scene: {
        // A framed landscape.
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(170, 210, 250));
        p.drawRect(QRectF(4.5, 5.5, 18, 13));
        QPainterPath hill;
        hill.moveTo(5, 18);
        hill.lineTo(11, 11);
        hill.lineTo(15, 15);
        hill.lineTo(18, 12);
        hill.lineTo(22, 18);
        hill.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 150, 60));
        p.drawPath(hill);
        p.setBrush(QColor(250, 210, 40));
        p.drawEllipse(QRectF(16, 7, 3.5, 3.5));
        break;
    }
    }
    return img;
}

} // namespace

void paint(QPainter& g, Kind kind, const QRect& rect, bool pressed)
{
    // Built once, on the first call. The order must follow Kind, whose value is the index below.
    static const QImage pictures[3]
        = { makePicture(Kind::Mix), makePicture(Kind::Recording), makePicture(Kind::Scene) };
    const QImage& picture = pictures[static_cast<int>(kind)];
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(rect, pressed ? GraphicUtils::Darken(picture, 0.4) : picture);
    g.restore();
}

SpeakerCanvas::SpeakerCanvas(QWidget* parent)
    : QWidget(parent)
{
    ControlAccessibility::install();
}

void SpeakerCanvas::paintEvent(QPaintEvent*)
{
    // Calling an empty std::function would throw, so the canvas stays blank until a painter is
    // set.
    if (!painter)
        return;
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    painter(g);
}

} // namespace MainPictures
