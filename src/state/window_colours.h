#pragma once

#include <QColor>

// The colours painted on top of the scheme's working colours (module
// WinSchemes): text on a background, the main window's bottom panel, and
// every scheme colour shown lighter while the program is in the background.
// The windows are recoloured with them in platform/window_recolouring.h.
// Colour values out of range are clamped (GraphicUtils::RGB and HSV).
// Main thread only.
namespace WinSchemes {

// Set by the application's activation changes, before every window is
// recoloured: true while the program is in the background.
inline bool deactivated = false;

// The colour itself while the program is active; in the background the
// colour with its HSV value raised by 0.2 (at most 1). Failures give black.
QColor getIfDeactivatedColor(const QColor& colour);

// The colour for text and symbols on background bg, by the text-colour mode:
// "Mono" black or white (GraphicUtils::ContrastBW); "User" the scheme's text
// colour CurrentColors[3] where it differs from bg by more than 0.15
// (GraphicUtils::compareColors), else as "Auto"; "Auto" the opposite hue
// with the saturation and value of bg set to the low luminance
// ContrastLuminance(Y), blended towards black or white where it would stand
// out less than 4.5 to 1 (GraphicUtils::Readable). Passed through
// getIfDeactivatedColor. Failures give black.
QColor ColorText(const QColor& bg);
// (Y + 64) mod 128: the luminance of derived text, always 0..127.
int ContrastLuminance(int y);
// hue + 0.5, less 1 when above 1 (1 itself stays).
double ContrastHue(double hue);

// The fill of the main window's bottom panel on background c: each channel
// X becomes X + 6 S / (X + 128), S = R + G + B + 384 (18 more on any grey).
QColor matchBackColor(const QColor& c);

// The lists' row height for a font size: the size times 1.8, rounded.
int ListRowHeight(int fontSize);
// The moods list's first column for a font size: the size times 2.5, fraction dropped.
int FirstColumnWidth(int fontSize);

} // namespace WinSchemes
