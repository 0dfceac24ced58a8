/*
 * Answers the drawn controls' questions about colours, fonts and sizes from the program's global
 * state. The values are read at each call and not cached, so a control sees a changed scheme or
 * preference when it next asks, usually while painting.
 */
#include "controls/drawn/drawn_look.h"

#include "services/appearance.h"
#include "services/globals.h"
#include "services/graphics/text_fitting.h"
#include "state/win_schemes.h"
#include "state/window_colours.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QSize>

namespace {

// The marquee scroll timer ticks ten times a second (controls/window_timers).
constexpr double kMarqueePeriodSeconds = 0.1;

class ProgramLook final : public DrawnLook {
public:
    QColor schemeColour(int index) const override
    {
        // An index outside the scheme's colours gives black instead of reading past the array.
        if (index < 0 || index >= static_cast<int>(WinSchemes::CurrentColors.size()))
            return QColor(Qt::black);
        return WinSchemes::CurrentColors[static_cast<size_t>(index)];
    }
    QColor ifDeactivated(const QColor& colour) const override { return WinSchemes::getIfDeactivatedColor(colour); }
    QColor textOn(const QColor& background) const override { return WinSchemes::ColorText(background); }
    QColor disabledText() const override
    {
        return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    }
    int listFontSize() const override { return WinSchemes::globalFontSize; }
    bool useTheFinger() const override { return Appearance::useTheFinger; }
    double marqueePeriod() const override { return kMarqueePeriodSeconds; }
    int estimatedTextWidth(const QString& text) const override
    {
        return GlobalMethods::GetTextWidth(text, WinSchemes::globalFontSize);
    }
};

} // namespace

const DrawnLook& DrawnLook::program()
{
    // One object without state of its own, made at the first call and shared by all controls that
    // have no look set.
    static const ProgramLook look;
    return look;
}

QSize DrawingArea(const QPainter* painter)
{
    if (painter == nullptr || painter->device() == nullptr)
        return {};
    const QPaintDevice* device = painter->device();
    const int type = device->devType();
    // Images and pixmaps report their size in device pixels, unlike widgets. At a ratio of 1.5 a
    // 200 pixel wide image gives 133, the fraction being cut off.
    if (type == QInternal::Image || type == QInternal::Pixmap) {
        const double ratio = device->devicePixelRatioF() > 0 ? device->devicePixelRatioF() : 1.0;
        return QSize(static_cast<int>(device->width() / ratio), static_cast<int>(device->height() / ratio));
    }
    return QSize(device->width(), device->height());
}

QFont PixelFont(int pixelSize, bool bold)
{
    QFont font = QApplication::font();
    // The else branch also fixes the size in pixels, because an application font set in points has
    // no pixel size of its own; QFontInfo supplies the resolved one.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    else
        font.setPixelSize(QFontInfo(font).pixelSize());
    font.setBold(bold);
    return font;
}
