#pragma once

#include <QColor>
#include <QImage>

class QPainter;

// Colour measures and the small picture operations the program draws with
// (module GraphicUtils), and the speaker symbol (GlobalMethods::drawSpeaker).
//
// Colours are QColor values built from 24-bit RGB. Every result that goes
// through RGB() or HSV() is brought into range first: channels are clamped
// to 0..255 and hue, saturation and value to 0..1, one rule for the whole
// program (QColor refuses values outside those ranges).
//
// A picture is a QImage. Its mask is its alpha channel: the old convention's
// black mask pixel is alpha 255 (opaque), a white one alpha 0, a grey g alpha
// 255 - g. A null QImage stands for no picture. The picture's transparency
// setting travels as its text "Transparent".
//
// Main thread only (the pictures are often the ones being painted).
namespace GraphicUtils {

// ---- Colours ---------------------------------------------------------------

// A colour of three channels, each clamped to 0..255.
QColor RGB(int red, int green, int blue);
// A colour of hue, saturation and value, each clamped to 0..1 (NaN reads as 0).
QColor HSV(double hue, double saturation, double value);
// The hue of a colour, 0..1; greys, which have none, give 0.
double Hue(const QColor& colour);

// The grey whose three channels are g.
QColor Gray(int g);
// Y = 0.299 R + 0.587 G + 0.114 B, fraction dropped: 0..255.
int Luminance(const QColor& colour);
// The luminance setter: each channel is recomputed from the target and the
// other two channels as they were (so the result's luminance is 3Y - 2L
// before clamping, Y only when the colour already had it).
void SetLuminance(QColor& colour, int y);
// Blue-difference and red-difference chroma, 0..255.
int ChromaU(const QColor& colour);
int ChromaV(const QColor& colour);
// ((0.5 |Ya - Yb|) + (0.25 (|Ua - Ub| + |Va - Vb|))) / 256: 0 for equal colours, below 1.
double compareColors(const QColor& a, const QColor& b);
// White on a colour of luminance below 128, black otherwise.
QColor ContrastBW(const QColor& colour);
// The colour's hue and saturation, its value moved by amount away from the
// middle (up when below 0.5, down otherwise). Failures give black.
QColor contrastColor(const QColor& colour, double amount);
// The grey of that moved value. Failures give black.
QColor contrastColorBW(const QColor& colour, double amount);

// Readable text (WCAG 2): the contrast ratio of two colours, (L1 + 0.05) /
// (L2 + 0.05) of their relative luminances, the lighter one first: 1 for
// equal colours, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);
// The smallest ratio text should have on its background.
inline constexpr double kReadableContrast = 4.5;
// Black or white, whichever stands out more on the background (at least
// 4.58 to 1 on any colour).
QColor ReadableOn(const QColor& background);
// The text colour itself when it reaches ratio on the background; else the
// least blend of it towards ReadableOn(background) that does (its hue
// stays). The colour's alpha is kept.
QColor Readable(const QColor& text, const QColor& background, double ratio = kReadableContrast);
// The face of buttons drawn on background with captions in text (a chosen
// page's highlight, a pressed or hovered toolbar button): set apart from the
// background, moved away from the text where the background leaves room and
// else towards it, never so far that the text reads below 7 to 1 on it (the
// room a style's shading of the face needs to stay above kReadableContrast).
// The background itself where neither way keeps the text readable.
QColor ButtonFace(const QColor& text, const QColor& background);

// ---- Pictures ------------------------------------------------------------------

// True for every picture: every QImage can carry a mask.
bool itHasMask(const QImage& picture);
// A copy with the mask, the resolution and the transparency setting; 32-bit
// ARGB when fullDepth, else in the source's own format. The source is not
// changed. Null for null.
QImage Copy(const QImage& picture, bool fullDepth);
// The mask grey of the darkening overlay for an amount (clamped to 0..1):
// (1 - amount) * 255, fraction dropped; 0.4 gives 153.
int DarkenOverlayGrey(double amount);
// A full-depth copy under a black overlay of opacity (255 - grey) / 255,
// mask kept: amount 0 copies unchanged, 1 makes every pixel black. Null for null.
QImage Darken(const QImage& picture, double amount);
// Changes the picture in place into its black-and-white negative (every
// channel inverted, then white where the inverted luminance is 128 or more,
// black below; the mask is kept) and returns it. Null stays null.
QImage& BlackAndWhite(QImage& picture);

// ---- The speaker symbol --------------------------------------------------------

// Draws the speaker at x, y on the painter's device, scaled by
// (device height + device width / 2) / 18: a box and cone filled with colour
// at 75 % opacity, and with waves on, min(count, 3) sound-wave arcs of
// 4.2 * i units across, spanning -1..+1 radian to the right. A count of 0 or
// less draws only the speaker. Raises NilObjectException for no painter.
void drawSpeaker(QPainter* painter, int x, int y, const QColor& colour, bool waves, int count);

} // namespace GraphicUtils

namespace GlobalMethods {
using GraphicUtils::drawSpeaker;
} // namespace GlobalMethods
