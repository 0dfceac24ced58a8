/*
 * Gives tests of drawn controls a look whose answers they set through public fields, so colours,
 * text widths and timing need no real scheme or font measurement. The overrides read those fields
 * when called, so a changed field counts from the next call on. The free functions build blank
 * images and expected shades, and compare rendered pixels with them within a tolerance that
 * absorbs rounding.
 */
#pragma once

#include "controls/drawn/drawn_look.h"
#include "services/graphics/graphic_utils.h"

#include <QColor>
#include <QImage>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

// A colour scheme and preferences of the test's own choosing.
class FakeLook : public DrawnLook {
public:
    std::array<QColor, 4> colours { QColor(0x33, 0x66, 0x99), QColor(0x20, 0x40, 0x80), QColor(0x40, 0x70, 0xC0),
        QColor(Qt::white) };
    bool deactivated = false;
    QColor text { Qt::white };
    QColor disabled { 0x80, 0x80, 0x80 };
    int fontSize = 11;
    bool finger = true;
    double period = 0.1;
    std::function<int(const QString&)> estimate = [](const QString& t) { return static_cast<int>(t.size()) * 6; };

    // An index outside 0 to 3 throws std::out_of_range; a negative one turns into a huge size_t
    // and throws too.
    QColor schemeColour(int index) const override { return colours.at(static_cast<size_t>(index)); }
    QColor ifDeactivated(const QColor& c) const override
    {
        if (!deactivated)
            return c;
        // Value rises by 0.2 and stops at 1.0: 0.6 gives 0.8, while 0.9 gives 1.0.
        return GraphicUtils::HSV(GraphicUtils::Hue(c), c.hsvSaturationF(), std::min(1.0, c.valueF() + 0.2));
    }
    QColor textOn(const QColor&) const override { return text; }
    QColor disabledText() const override { return disabled; }
    int listFontSize() const override { return fontSize; }
    bool useTheFinger() const override { return finger; }
    double marqueePeriod() const override { return period; }
    int estimatedTextWidth(const QString& t) const override { return estimate(t); }
};

// Colour helpers for pixel checks.
inline bool closeTo(const QColor& a, const QColor& b, int tolerance = 2)
{
    // Alpha is not compared, so check it separately where transparency matters.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QColor pixel(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

// The colour the shader gives a value, in the hue and saturation of base.
inline QColor shaded(const QColor& base, double value)
{
    return GraphicUtils::HSV(GraphicUtils::Hue(base), base.hsvSaturationF(), value);
}

inline QImage blankImage(int w, int h, const QColor& fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}
