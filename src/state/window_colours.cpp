/*
 * Derives the colours and sizes the windows paint with. ColorText picks or computes a text colour
 * for a background and passes it through getIfDeactivatedColor last, so the lightening for the
 * background state applies in every text mode.
 */
#include "state/window_colours.h"

#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/graphics/graphic_utils.h"
#include "state/win_schemes.h"

namespace WinSchemes {

using namespace GraphicUtils;

QColor getIfDeactivatedColor(const QColor& colour)
{
    return ErrorReporter::Guarded([&] {
        if (!WinSchemes::deactivated)
            return colour;
        return HSV(Hue(colour), colour.hsvSaturationF(), colour.valueF() + 0.2);
    });
}

int ContrastLuminance(int y)
{
    // A luminance of 200 gives 264 mod 128, which is 8; 0 gives 64.
    return (y + 64) % 128;
}

double ContrastHue(double hue)
{
    const double h = hue + 0.5;
    return h > 1 ? h - 1 : h;
}

QColor ColorText(const QColor& bg)
{
    return ErrorReporter::Guarded([&] {
        QColor text;
        if (useBWtextOnly) {
            text = ContrastBW(bg);
        } else if (useUserTextColorOnly && compareColors(CurrentColors[3], bg) > 0.15) {
            text = CurrentColors[3];
        } else {
            // Only saturation and value come from this copy; the hue is the background's own,
            // turned by half a circle.
            QColor derived = bg;
            SetLuminance(derived, ContrastLuminance(Luminance(bg)));
            text = HSV(ContrastHue(Hue(bg)), derived.hsvSaturationF(), derived.valueF());
            // The derivation gives dark text whatever the background, which
            // dark backgrounds cannot show: the colour the scheme leaves to
            // the background must be readable on it.
            text = Readable(text, bg);
        }
        return getIfDeactivatedColor(text);
    });
}

QColor matchBackColor(const QColor& c)
{
    const double s = c.red() + c.green() + c.blue() + 384;
    // On a grey x, s is 3 * (x + 128), so the division cancels and 18 is added whatever x is.
    auto tint = [s](int x) { return GlobalMethods::truncated(x + 6 * s / (x + 128)); };
    return RGB(tint(c.red()), tint(c.green()), tint(c.blue()));
}

int ListRowHeight(int fontSize)
{
    return GlobalMethods::rounded(fontSize * 1.8);
}

int FirstColumnWidth(int fontSize)
{
    // Font size 11 gives 27.5, so 27 pixels.
    return GlobalMethods::truncated(fontSize * 2.5);
}

} // namespace WinSchemes
