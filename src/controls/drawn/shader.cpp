#include "controls/drawn/shader.h"

#include "controls/drawn/drawn_look.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/graphics/graphic_utils.h"

#include <QPainter>

#include <algorithm>

namespace Shader {

namespace {

// The value the first row of the gradient starts at: a dark base (below the
// amount) or a negative amount starts from base + amount, never below 0.
double startValue(double baseValue, double amount)
{
    if (baseValue < amount || amount < 0)
        return std::max(0.0, baseValue + amount);
    return baseValue;
}

} // namespace

double RowValue(double baseValue, double amount, int height, int delta, double row)
{
    const double start = startValue(baseValue, amount);
    const double step = ((start - amount) - start) / height;
    return start + step * (static_cast<double>(delta) + row);
}

void ShadeMe(QPainter* g)
{
    ErrorReporter::Guarded([g] {
        if (g == nullptr || g->device() == nullptr)
            throw NilObjectException();
        const QSize area = DrawingArea(g);
        // 64 bits: the module's sizes may come from anywhere.
        const qint64 firstRow64 = qint64(area.height()) - myHeight;
        if (myHeight <= 0 || firstRow64 > myHeight - 1) {
            finalColor = g->pen().color();
            return;
        }
        const int x = static_cast<int>((qint64(area.width()) - myWidth) / 2);
        const int firstRow = static_cast<int>(firstRow64);
        const int lastRow = myHeight - 1;
        const double hue = GraphicUtils::Hue(myColor);
        const double saturation = myColor.hsvSaturationF();
        const double base = myColor.valueF();
        // Rows outside the picture are not filled, but they count: the value
        // of each row follows from its distance to the first row, and the
        // last row's colour is finalColor whether it is visible or not.
        const int from = std::max(firstRow, 0);
        const int to = std::min(lastRow, area.height() - 1);
        if (myWidth > 0) {
            for (int y = from; y <= to; ++y) {
                const double v = RowValue(base, ShadeAmount, myHeight, deltaHeight, y - firstRow);
                g->fillRect(x, y, myWidth, 1, GraphicUtils::HSV(hue, saturation, v));
            }
        }
        finalColor = GraphicUtils::HSV(
            hue, saturation, RowValue(base, ShadeAmount, myHeight, deltaHeight, static_cast<double>(qint64(lastRow) - firstRow)));
        QPen pen = g->pen();
        pen.setColor(finalColor);
        g->setPen(pen);
    });
}

void ShadeMe(QPainter* g, const QColor& colour, int width, int height, int delta, double amount)
{
    myColor = colour;
    ShadeAmount = amount;
    myHeight = height;
    myWidth = width;
    deltaHeight = delta;
    ShadeMe(g);
}

void ShadeMe(QPainter* g, const QColor& colour, double amount)
{
    const QSize area = DrawingArea(g);
    ShadeMe(g, colour, area.width(), area.height(), 0, amount);
}

void resetModuleState()
{
    myColor = QColor(Qt::black);
    ShadeAmount = 0.15;
    myWidth = 0;
    myHeight = 0;
    deltaHeight = 0;
    finalColor = QColor(Qt::black);
}

} // namespace Shader
