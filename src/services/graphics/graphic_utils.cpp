/*
 * Measures and derives colours, reworks the pixels of QImages and paints the speaker symbol. Two
 * brightness scales live side by side: the weighted Luminance serves compareColors, ContrastBW and
 * BlackAndWhite, while Readable, ReadableOn and ButtonFace rest on ContrastRatio and its
 * linearised luminance, so thresholds of one mean nothing on the other. Copy, Darken,
 * BlackAndWhite and the contrastColor pair do their work inside ErrorReporter::Guarded;
 * drawSpeaker raises its exception to the caller.
 */
#include "services/graphics/graphic_utils.h"

#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/global_methods.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GraphicUtils {
namespace {

using GlobalMethods::truncated;

int clampChannel(int v)
{
    return std::clamp(v, 0, 255);
}

double clampUnit(double v)
{
    // std::clamp would hand NaN straight back, since its comparisons all fail.
    if (std::isnan(v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}

// The transparency setting is part of the picture; QImage keeps it as text,
// which copies travel with.
const QString kTransparentKey = QStringLiteral("Transparent");

} // namespace

QColor RGB(int red, int green, int blue)
{
    return QColor(clampChannel(red), clampChannel(green), clampChannel(blue));
}

QColor HSV(double hue, double saturation, double value)
{
    // Colours are 24-bit RGB values throughout the program.
    return QColor::fromHsvF(static_cast<float>(clampUnit(hue)), static_cast<float>(clampUnit(saturation)),
        static_cast<float>(clampUnit(value)))
        .toRgb();
}

double Hue(const QColor& colour)
{
    // Qt reports the hue of a colour without one as -1.
    const double h = colour.hsvHueF();
    return h < 0 ? 0.0 : h;
}

QColor Gray(int g)
{
    return RGB(g, g, g);
}

// The sums are written in the order the program has always evaluated them:
// the grey 128 must give 127 (127.99999999999999), not 128.
int Luminance(const QColor& colour)
{
    const double r = colour.red(), g = colour.green(), b = colour.blue();
    return truncated(((r * 0.299) + (g * 0.587)) + (b * 0.114));
}

void SetLuminance(QColor& colour, int y)
{
    // All three old channels are read before the colour is overwritten, since each new channel is
    // solved from the other two old ones. Grey 100 with a target of 130 gives red 200, green 151
    // and blue 363, which RGB cuts to 255.
    const double r = colour.red(), g = colour.green(), b = colour.blue();
    const int r2 = truncated(((y - g * 0.587) - b * 0.114) / 0.299);
    const int g2 = truncated(((y - r * 0.299) - b * 0.114) / 0.587);
    const int b2 = truncated(((y - r * 0.299) - g * 0.587) / 0.114);
    colour = RGB(r2, g2, b2);
}

int ChromaU(const QColor& colour)
{
    const double r = colour.red(), g = colour.green(), b = colour.blue();
    // The offset of 128 puts colourless near the middle of the range. The weights add up to
    // -0.001, so grey 100 gives 127.9, cut to 127, while black gives 128.
    return truncated((((r * -0.169) + (g * -0.332)) + (b * 0.5)) + 128);
}

int ChromaV(const QColor& colour)
{
    const double r = colour.red(), g = colour.green(), b = colour.blue();
    return truncated((((r * 0.5) + (g * -0.419)) + (b * -0.0813)) + 128);
}

double compareColors(const QColor& a, const QColor& b)
{
    const int dy = std::abs(Luminance(a) - Luminance(b));
    const int du = std::abs(ChromaU(a) - ChromaU(b));
    const int dv = std::abs(ChromaV(a) - ChromaV(b));
    // Luminance counts for half and each chroma for a quarter: differences of 100, 20 and 60 give
    // (50 + 20) / 256, about 0.27.
    return ((0.5 * dy) + (0.25 * (du + dv))) / 256;
}

namespace {

// sRGB's relative luminance, 0 (black) to 1 (white).
double relativeLuminance(const QColor& colour)
{
    // Undoes the sRGB transfer curve, which is a straight line near black and a power curve above
    // it. The weights below apply to linear light, not to the stored channel values.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero for black, and taking the larger luminance first makes
    // the order of the arguments irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

QColor Readable(const QColor& text, const QColor& background, double ratio)
{
    if (ContrastRatio(text, background) >= ratio)
        return text;
    // Blending runs towards whichever of black and white contrasts more, so a text too close to
    // its background moves away from it.
    const QColor end = ReadableOn(background);
    // Twenty steps of a twentieth: the last is the end colour itself, which
    // is as readable as any colour gets on that background.
    QColor blend = end;
    // Starts at 1 because the unblended text has just failed. Black text on black passes 4.5 at
    // step 10, a middle grey of about 5.3 to 1; step 9 reaches only about 4.4.
    for (int step = 1; step <= 20; ++step) {
        const double t = step / 20.0;
        blend = QColor::fromRgbF(static_cast<float>(text.redF() + (end.redF() - text.redF()) * t),
            static_cast<float>(text.greenF() + (end.greenF() - text.greenF()) * t),
            static_cast<float>(text.blueF() + (end.blueF() - text.blueF()) * t));
        if (ContrastRatio(blend, background) >= ratio)
            break;
    }
    // fromRgbF makes an opaque colour, and the contrast test ignores alpha, so the text's own
    // alpha is put back only here.
    blend.setAlpha(text.alpha());
    return blend;
}

namespace {
// A straight blend per channel: t of 0 gives from and 1 gives to. The result is opaque whatever
// the alpha of the two.
QColor mixed(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
        static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
}
} // namespace

QColor ButtonFace(const QColor& text, const QColor& background)
{
    // How far a face stands apart from the background, as a contrast ratio,
    // to be seen as a face; how well the text reads on it before a style
    // shades it.
    constexpr double kApart = 1.25;
    constexpr double kOnFace = 7.0;
    // The first try moves 40 % towards the black or white that contrasts most with the text. On a
    // background already at that end nothing moves: white under black text stays white and fails
    // the kApart test.
    const QColor away = mixed(background, ReadableOn(text), 0.4);
    // The second condition is needed because the move can carry the background closer to the
    // text's own brightness, which would make the caption harder to read.
    if (ContrastRatio(away, background) >= kApart
        && ContrastRatio(text, away) >= ContrastRatio(text, background))
        return away;
    // Tries 30 % down to 5 % towards the text, strongest first, so the first hit is the most
    // distinct face allowed. Black on white succeeds at once with a 70 % grey, about 2.1 to 1
    // against the background and 10 to 1 under the text.
    for (int step = 6; step > 0; --step) {
        const QColor toward = mixed(background, text, step / 20.0);
        if (ContrastRatio(toward, background) >= kApart && ContrastRatio(text, toward) >= kOnFace)
            return toward;
    }
    return background;
}

QColor ContrastBW(const QColor& colour)
{
    return Luminance(colour) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

namespace {
double movedValue(const QColor& colour, double amount)
{
    const double v = colour.valueF();
    // 0.3 moved by 0.2 gives 0.5, and 0.8 gives 0.6; exactly 0.5 moves down. The result may leave
    // 0..1, which HSV then clamps.
    return v < 0.5 ? v + amount : v - amount;
}
} // namespace

QColor contrastColor(const QColor& colour, double amount)
{
    return ErrorReporter::Guarded(
        [&] { return HSV(Hue(colour), colour.hsvSaturationF(), movedValue(colour, amount)); });
}

QColor contrastColorBW(const QColor& colour, double amount)
{
    return ErrorReporter::Guarded([&] { return HSV(0, 0, movedValue(colour, amount)); });
}

// ---- Pictures --------------------------------------------------------------------

bool itHasMask(const QImage& /*picture*/)
{
    return true;
}

QImage Copy(const QImage& picture, bool fullDepth)
{
    return ErrorReporter::Guarded([&]() -> QImage {
        if (picture.isNull())
            return {};
        // Both keep the alpha channel (the mask), the resolution and the
        // texts; the source is never touched.
        if (fullDepth)
            return picture.convertToFormat(QImage::Format_ARGB32);
        return picture.copy();
    });
}

int DarkenOverlayGrey(double amount)
{
    return truncated((1 - clampUnit(amount)) * 255);
}

QImage Darken(const QImage& picture, double amount)
{
    return ErrorReporter::Guarded([&]() -> QImage {
        if (picture.isNull())
            return {};
        // The full-depth copy guarantees 32-bit pixels with unmultiplied channels, which the QRgb
        // access below relies on.
        QImage copy = Copy(picture, true);
        // Black at opacity (255 - grey) / 255 over each pixel leaves
        // grey / 255 of each channel; the mask is the copy's own.
        const int grey = DarkenOverlayGrey(amount);
        for (int y = 0; y < copy.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
            for (int x = 0; x < copy.width(); ++x) {
                const QRgb p = line[x];
                // Adding 127 rounds the division to the nearest: channel 101 at grey 153 is 60.6
                // and becomes 61. At grey 255 each channel comes back unchanged.
                line[x] = qRgba((qRed(p) * grey + 127) / 255, (qGreen(p) * grey + 127) / 255,
                    (qBlue(p) * grey + 127) / 255, qAlpha(p));
            }
        }
        return copy;
    });
}

QImage& BlackAndWhite(QImage& picture)
{
    ErrorReporter::Guarded([&] {
        if (picture.isNull())
            return;
        // The loop reads each row as QRgb values, so other formats, indexed or premultiplied ones
        // included, are converted first. The choice of target keeps an existing alpha channel.
        if (picture.format() != QImage::Format_ARGB32 && picture.format() != QImage::Format_RGB32)
            picture = picture.convertToFormat(
                picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = line[x];
                const QColor negative(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p));
                // Grey 200 inverts to 55 and becomes black; grey 100 inverts to 155 and becomes
                // white.
                const int v = Luminance(negative) < 128 ? 0 : 255;
                line[x] = qRgba(v, v, v, qAlpha(p));
            }
        }
    });
    return picture;
}

// ---- The speaker ---------------------------------------------------------------------

void drawSpeaker(QPainter* painter, int x, int y, const QColor& colour, bool waves, int count)
{
    // A painter that has not begun painting has no device, and the scale below is computed from
    // the device's size.
    if (painter == nullptr || painter->device() == nullptr)
        throw NilObjectException();
    const QPaintDevice* device = painter->device();
    // A 24 by 24 device gives a scale of 2, so the outline, 12 units high, fills its height.
    const double s = (device->height() + device->width() / 2.0) / 18;

    QColor translucent = colour;
    translucent.setAlpha(191); // 75 %

    // The render hint, pen and brush changed below belong to the caller's painter; the restore at
    // the end puts them back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    const QPointF outline[] = { { 0, 4 }, { 3, 4 }, { 6, 0 }, { 6, 12 }, { 3, 8 }, { 0, 8 } };
    QPainterPath speaker;
    for (const QPointF& p : outline) {
        const QPointF at(x + p.x() * s, y + p.y() * s);
        if (speaker.elementCount() == 0)
            speaker.moveTo(at);
        else
            speaker.lineTo(at);
    }
    speaker.closeSubpath();
    painter->fillPath(speaker, translucent);

    if (waves) {
        // A count of 5 becomes 3 and a negative one 0, for which the loop draws nothing.
        const int n = truncated(GlobalMethods::Limit(count, 0, 3));
        const QPointF centre(s * (x + 6), device->height() / 2 + 1 + y);
        QPen pen(translucent, 1.55);
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // Qt's arc functions take degrees, counter-clockwise from three o'clock. Starting at -57.3
        // and sweeping 114.6 centres each arc on the right-hand side.
        constexpr double radian = 180.0 / std::numbers::pi;
        for (int i = 1; i <= n; ++i) {
            const double across = 4.2 * i * s;
            const QRectF box(centre.x() - across / 2, centre.y() - across / 2, across, across);
            QPainterPath arc;
            // Moving to the arc's start first keeps arcTo from joining it to the path's origin
            // with a straight line.
            arc.arcMoveTo(box, -1 * radian);
            arc.arcTo(box, -1 * radian, 2 * radian);
            painter->drawPath(arc);
        }
    }
    painter->restore();
}

} // namespace GraphicUtils
