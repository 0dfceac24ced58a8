/*
 * Measures and shortens text for drawing, and numbers the font families. One shared measuring font
 * links two functions: TruncString replaces it and GetTextWidth reads it, so an estimate depends
 * on which call came last. The painter versions only check the painter and pass its font metrics
 * to the plain searches, inside the error guard.
 */
#include "services/graphics/text_fitting.h"

#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/global_methods.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <optional>

namespace GlobalMethods {
namespace {

// Empty until first set; until then each read asks for the application's font anew.
std::optional<QFont> g_measuringFont;

QPainter& requirePainter(QPainter* painter)
{
    // A painter that is not active has no device, and TruncMid needs the device's width.
    if (painter == nullptr || painter->device() == nullptr)
        throw NilObjectException();
    return *painter;
}

} // namespace

QFont CurrentMeasuringFont()
{
    return g_measuringFont.value_or(QGuiApplication::font());
}

void SetCurrentMeasuringFont(const QFont& font)
{
    g_measuringFont = font;
}

int GetSystemFontSize()
{
    const QFont font = QGuiApplication::font();
    if (font.pointSize() > 0)
        return font.pointSize();
    // A font given in pixels: its size in points at the screen's resolution.
    return truncated(QFontInfo(font).pointSizeF());
}

int GetTextWidth(const QString& text, int listFontSize)
{
    // Bytes, not characters: an accented letter counts twice or more. 64 bytes at size 11 give w *
    // 11 / 13.
    const double n = static_cast<double>(text.toUtf8().size());
    const double w = QFontMetrics(CurrentMeasuringFont()).horizontalAdvance(text);
    return truncated(w * listFontSize / (std::sqrt(n) / 2 + 9));
}

QString TruncString(const QString& text, int width, bool middle, const QString& fontName, int size)
{
    QFont font(fontName);
    if (size > 0)
        font.setPointSize(size);
    // Set before the early return, so the font becomes current even when the text already fits.
    SetCurrentMeasuringFont(font);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, middle ? Qt::ElideMiddle : Qt::ElideRight, std::max(width, 0));
}

QString Truncate(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // The longest start whose form with "..." fits, by halving the range.
    qsizetype low = 1;
    // Starts of low - 1 characters are known to fit, or are empty. With 10 characters of which 4
    // fit, mid goes 5, 3, 4, low ends at 5 and 4 are kept.
    qsizetype high = text.size();
    while (high - low > 0) {
        const qsizetype mid = (low + high) / 2;
        if (metrics.horizontalAdvance(text.left(mid) + kEllipsis) > width)
            high = mid;
        else
            low = mid + 1;
    }
    return text.left(low - 1) + kEllipsis;
}

QString TruncMidToWidth(const QFontMetrics& metrics, const QString& text, int available)
{
    if (metrics.horizontalAdvance(text) <= available)
        return text;
    // The loop lowers k before its first try: 10 characters start at k = 3.
    qsizetype k = text.size() / 2 - 1;
    QString candidate;
    do {
        --k;
        // Short texts make k negative, and left() with a negative count would return the whole
        // text.
        const qsizetype keep = std::max<qsizetype>(k, 0);
        candidate = text.left(keep) + kEllipsis + text.right(keep);
    } while (metrics.horizontalAdvance(candidate) > available && k >= 1);
    return candidate;
}

QString Truncate(QPainter* painter, const QString& text, int width)
{
    return ErrorReporter::Guarded(
        [&] { return Truncate(requirePainter(painter).fontMetrics(), text, width); });
}

QString TruncMid(QPainter* painter, const QString& text, int margin)
{
    return ErrorReporter::Guarded([&] {
        QPainter& p = requirePainter(painter);
        return TruncMidToWidth(p.fontMetrics(), text, p.device()->width() - 2 * margin);
    });
}

QString GetFontNameFromID(int id)
{
    if (id == 0)
        return QGuiApplication::font().family();
    // The list is read at each call, so a number holds only while the installed families stay the
    // same.
    const QStringList families = QFontDatabase::families();
    if (id < 1 || id > families.size())
        return {};
    return families.at(id - 1);
}

int GetFontIDFromName(const QString& name)
{
    // Tested first, so the application's family gives 0 although the list may hold it too.
    if (name.compare(QGuiApplication::font().family(), Qt::CaseInsensitive) == 0)
        return 0;
    const QStringList families = QFontDatabase::families();
    for (qsizetype i = 0; i < families.size(); ++i) {
        if (families.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i + 1);
    }
    return -1;
}

} // namespace GlobalMethods
