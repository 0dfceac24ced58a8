#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>

class QPainter;
class QRect;

// Drawing helpers shared by the slider and the knob.
namespace ControlDrawing {

// The colours of the drawn controls' own parts (the scheme gives the text).
inline const QColor kTrackFill(0xc4, 0xc4, 0xc4);
inline const QColor kTrackBorder(0x6a, 0x6a, 0x6a);
inline const QColor kTrackFillDisabled(0xe2, 0xe2, 0xe2);
inline const QColor kTrackBorderDisabled(0xb0, 0xb0, 0xb0);
inline const QColor kThumbColour(0x10, 0x10, 0x10);
inline const QColor kValueBox(0xd0, 0xd0, 0xd0);
inline const QColor kValueBoxAlert(0xff, 0x00, 0x00);
inline const QColor kKnobGrey(64, 64, 64);

// A vertical gradient of one-pixel rows in c's hue and saturation over rect:
// the brightness starts at c's (raised by amount when lower than amount) and
// falls by amount from the top row to the bottom row.
void shade(QPainter& p, const QRect& rect, const QColor& c, double amount);

// The slider's thumb: a shaded 11-by-11 button, for the device pixel ratio.
QPixmap thumbPicture(qreal dpr);

// The program's knob picture: a grey knob whose mark points straight down,
// with a round mask; made once and shared.
const QImage& knobPicture();
// A knob drawn from shapes, d by d pixels: shaded in colour, a rim of
// rimWidth(d) pixels and the pointer rectangle pointerRect(d) in pointer
// colour, masked round.
QImage shapeKnob(int d, const QColor& colour, const QColor& pointer);
int rimWidth(int d);
QRect pointerRect(int d);

// A font of the given pixel size (the geometry is in pixels, so point sizes
// would move everything with the screen's resolution).
QFont pixelFont(const QFont& base, int pixelSize, bool bold);

} // namespace ControlDrawing
