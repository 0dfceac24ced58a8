#pragma once

#include <QColor>
#include <QString>

class QFont;
class QPainter;
class QSize;
class QWidget;

// What the drawn controls read of the program's state: the colour scheme's
// working colours and text colours, the list font size, the finger-cursor
// preference and the marquee timer's tick. The controls never read those
// globals themselves; they ask a DrawnLook, so tests can hand them a fake.
// Main thread only.
class DrawnLook {
public:
    virtual ~DrawnLook() = default;

    // The scheme's working colour: 0 window background, 1 status display,
    // 2 buttons, 3 text and symbols (WinSchemes::CurrentColors).
    virtual QColor schemeColour(int index) const = 0;
    // The colour lightened while the program is in the background.
    virtual QColor ifDeactivated(const QColor& colour) const = 0;
    // The colour for text and symbols on a background (WinSchemes::ColorText).
    virtual QColor textOn(const QColor& background) const = 0;
    // The system's colour for disabled text.
    virtual QColor disabledText() const = 0;
    // The list and information-line font size, in pixels.
    virtual int listFontSize() const = 0;
    // The preference: the pointing-finger cursor over enabled controls.
    virtual bool useTheFinger() const = 0;
    // The period of the marquee scroll timer, in seconds.
    virtual double marqueePeriod() const = 0;
    // The estimated width of a text in pixels (GlobalMethods::GetTextWidth
    // at the list font size).
    virtual int estimatedTextWidth(const QString& text) const = 0;

    // The look of the running program: the current colour scheme.
    static const DrawnLook& program();
};

// The control's look when it has one, else the program's.
inline const DrawnLook& lookOf(const DrawnLook* look)
{
    return look != nullptr ? *look : DrawnLook::program();
}

// The size in layout pixels of what the painter draws on: a widget's own
// size, an image's or pixmap's pixels divided by its device pixel ratio.
// Empty for no painter or device.
QSize DrawingArea(const QPainter* painter);

// A font of the application's family at a size in pixels (0 or less: the
// application font's own size), bold or not.
class QFont;
QFont PixelFont(int pixelSize, bool bold);
