#pragma once

#include <QColor>

class QPainter;

// The vertical gradient of the program's drawn controls (module Shader):
// one-pixel-high rows of the base colour's hue and saturation whose value
// moves linearly from the first row of the gradient to its end. The module's
// working state is shared by every caller and overwritten by each call;
// finalColor afterwards holds the colour of the last row drawn, which some
// callers use as a matching highlight.
// Main thread only; two shadings never interleave.
namespace Shader {

inline QColor myColor { Qt::black }; // base colour
inline double ShadeAmount = 0.15; // value lost from the first row to the end; negative: gained
inline int myWidth = 0; // width of the band, centred in the area
inline int myHeight = 0; // rows the gradient spans, centred on the area's rows
inline int deltaHeight = 0; // gradient steps by which the first drawn row is offset
inline QColor finalColor { Qt::black }; // after a call: the colour of the last row

// Shades the whole area of g.
void ShadeMe(QPainter* g, const QColor& colour, double amount);
// Shades a band of the given width and gradient height, offset by
// deltaHeight steps.
void ShadeMe(QPainter* g, const QColor& colour, int width, int height, int deltaHeight, double amount);
// The drawing step alone, from the module's state as it stands.
// A failure inside (no painter) goes to the error handler; with a height of
// 0 or less nothing is drawn and finalColor is the painter's pen colour.
void ShadeMe(QPainter* g);

// The value (0..1 before clamping) of gradient row `row` (0 = the first row
// of the band) for a base value and amount, as the drawing step computes it.
double RowValue(double baseValue, double amount, int height, int deltaHeight, double row);

// Every property back to its initial value. For tests.
void resetModuleState();

} // namespace Shader
