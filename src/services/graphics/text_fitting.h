#pragma once

#include <QFont>
#include <QString>

class QPainter;

// Text measuring and truncation (module GlobalMethods). Main thread only.
//
// There is no drawing port in Qt: one current measuring font stands in for
// it. It starts as the application's font; TruncString makes its font the
// current one, and GetTextWidth measures in it.
namespace GlobalMethods {

// The ellipsis Truncate and TruncMid put where they cut.
inline const QString kEllipsis = QStringLiteral("...");

QFont CurrentMeasuringFont();
void SetCurrentMeasuringFont(const QFont& font);

// The application's default font size in points.
int GetSystemFontSize();

// The estimated width of text at the list font size listFontSize (the
// callers pass WinSchemes::globalFontSize): the width w measured in the
// current measuring font, times listFontSize / (sqrt(n) / 2 + 9), n the
// text's length in UTF-8 bytes, fraction dropped. A 16-byte text at size 11
// gives w; the empty text and size 0 give 0.
int GetTextWidth(const QString& text, int listFontSize);

// text shortened to at most width pixels in the named font family and size
// (points), by Qt's elision: in the middle when middle, else at the end. A
// text that fits comes back unchanged; an unknown family falls back to
// Qt's substitute. The font becomes the current measuring font.
QString TruncString(const QString& text, int width, bool middle, const QString& fontName, int size);

// The text, or its longest start followed by "..." that fits width pixels in
// the painter's font; "..." alone when not even one character fits (also for
// a width of 0 or less). Failures (no painter) go to the error handler and
// give the empty text.
QString Truncate(QPainter* painter, const QString& text, int width);
// The text, or its two ends of k characters each joined by "...", fitted to
// the painter device's width less margin on each side: k starts at
// length / 2 - 2 and drops by one until the candidate fits or k is below 1;
// "..." alone where nothing fits. Failures go to the error handler and give
// the empty text.
QString TruncMid(QPainter* painter, const QString& text, int margin);

// The same two searches on font metrics and a plain width, for drawing code
// that has no painter at hand.
QString Truncate(const QFontMetrics& metrics, const QString& text, int width);
QString TruncMidToWidth(const QFontMetrics& metrics, const QString& text, int available);

// Font families by number: 0 is the application's own font family, 1 upward
// the installed families in Qt's order. An unknown number gives the empty
// name, an unknown name -1.
QString GetFontNameFromID(int id);
int GetFontIDFromName(const QString& name);

} // namespace GlobalMethods
