/*
 * Paints one line of text centred in a box, in layers: fill, optional border, text, then whatever
 * the owner adds through Paint. Each paint works out colour, font and shortened text afresh from
 * the public fields, so nothing is cached. Only setText asks for a repaint; after changing a field
 * directly, the caller must call update().
 */
#include "controls/widgets/text_canvas.h"

#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/globals.h"
#include "services/graphics/graphic_utils.h"
#include "services/graphics/text_fitting.h"
#include "state/win_schemes.h"
#include "state/window_colours.h"

#include <QPainter>

#include <algorithm>

namespace {

// Rows of c's hue and saturation whose brightness falls by amount from the
// top row to the bottom row (a dark colour first raised to amount);
// deltaHeight rows of the gradient are skipped at the top.
void shadeRows(QPainter& g, const QRect& rect, const QColor& c, double amount, int deltaHeight)
{
    const int h = rect.height();
    if (h <= 0 || rect.width() <= 0)
        return;
    const QColor hsv = c.toHsv();
    // Greys have no hue and Qt reports -1 for them, so it is raised to 0.
    const double hue = std::max(0.0, double(hsv.hsvHueF()));
    const double sat = hsv.hsvSaturationF();
    double top = double(hsv.valueF());
    if (top < amount)
        top += amount;
    for (int row = 0; row < h; ++row) {
        // With h 20, top 0.8, amount 0.1 and deltaHeight 1, the first row gets 0.795 and the last
        // exactly 0.7.
        const double v = top - amount * double(row + deltaHeight) / h;
        g.fillRect(rect.left(), rect.top() + row, rect.width(), 1, GraphicUtils::HSV(hue, sat, v));
    }
}

} // namespace

TextCanvas::TextCanvas(QWidget* parent)
    : QWidget(parent)
{
    ControlAccessibility::install();
}

void TextCanvas::setText(const QString& text)
{
    mText = text;
    update();
}

QColor TextCanvas::fillColor() const
{
    return useFillColor ? palette().color(QPalette::Button) : WinSchemes::CurrentColors[2];
}

QFont TextCanvas::textFont() const
{
    QFont f = font();
    if (TextSize > 0)
        f.setPixelSize(TextSize);
    // Overrides the widget font's weight both ways: false makes a bold font normal.
    f.setBold(Bold);
    return f;
}

QString TextCanvas::shownText() const
{
    const int margin = hasBorder ? std::max(1, borderThickness) : 1;
    return GlobalMethods::TruncMidToWidth(QFontMetrics(textFont()), mText, width() - 2 * margin);
}

void TextCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    const QColor fill = fillColor();
    const QRect all = rect();
    if (AutoShade) {
        shadeRows(g, all, fill, shadeAmount, 1);
    } else {
        g.setRenderHint(QPainter::Antialiasing, ovalWidth > 0);
        g.setPen(Qt::NoPen);
        g.setBrush(fill);
        g.drawRoundedRect(all, ovalWidth / 2.0, ovalHeight / 2.0);
    }
    if (hasBorder && borderThickness > 0) {
        g.setRenderHint(QPainter::Antialiasing, ovalWidth > 0);
        // A pen straddles its path, so insetting by half its width keeps the whole stroke inside
        // the widget.
        const double half = borderThickness / 2.0;
        g.setPen(QPen(borderColor, borderThickness));
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(QRectF(all).adjusted(half, half, -half, -half), ovalWidth / 2.0, ovalHeight / 2.0);
    }
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setFont(textFont());
    g.setPen(WinSchemes::ColorText(fill));
    const QFontMetrics metrics(g.font());
    const QString text = shownText();
    const int x = (width() - metrics.horizontalAdvance(text)) / 2;
    // drawText takes the baseline: height 20 and font height 14 give 17 - 3 = 14.
    const int y = (height() + metrics.height()) / 2 - 3;
    g.drawText(x, y, text);
    // The painter is local to this call, so slots must draw at once and not keep it.
    Q_EMIT Paint(g);
}
