#pragma once

#include <QColor>
#include <QPalette>

// The time-entry controls' own colours and text sizes, in one place.
namespace TimeLook {

inline constexpr int kFieldTextSize = 15; // pixels, digits and separators
inline constexpr int kUnitTextSize = 10; // "day", "hour", "min", "sec"

// The rounded background of the digits and the fields on it.
inline QColor fieldFill()
{
    return QColor(0xC7, 0xD5, 0xAF);
}
inline QColor digit()
{
    return QColor(0x00, 0x00, 0x00);
}
inline QColor editDigit()
{
    return QColor(0xFF, 0x00, 0x00);
}
inline QColor border()
{
    return QColor(0x00, 0x00, 0x00);
}
// Behind the red digit under edit: the scheme's selection, light enough for
// red to read on it.
inline QColor selection(const QPalette& palette)
{
    const QColor h = palette.color(QPalette::Highlight);
    return QColor((h.red() + 2 * 255) / 3, (h.green() + 2 * 255) / 3, (h.blue() + 2 * 255) / 3);
}

} // namespace TimeLook
