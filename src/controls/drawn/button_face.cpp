/*
 * Paints a complete button face into a picture: shaded ground, border and shadow line, symbol or
 * text, and last a cut to the button's shape. drawButtonFace splits btnType into a colour source
 * and a symbol code, settles the ink, and hands both to the helpers. Coordinates are in the
 * control's logical units, while the picture may have more pixels. The symbols share one
 * ButtonFigure, whose fill and outline are set once and whose points, scale, turn and place are
 * set for each symbol. The order matters, because the final cut also trims whatever the outline
 * and symbol drew beyond the shape.
 */
#include "controls/drawn/button_face.h"

#include "controls/drawn/drawn_look.h"
#include "controls/drawn/shader.h"
#include "services/error_reporter.h"
#include "services/graphics/graphic_utils.h"
#include "services/graphics/text_fitting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kQuarterTurn = 1.5707963268;
constexpr double kThird = 0.3333333333333333;
const QColor kDisabledFace(0xF0, 0xF0, 0xF0);
const QColor kShadowColour(0x30, 0x30, 0x30);
const QColor kDarkLamp(0x60, 0x60, 0x60);

// Rounds half away from zero, as the program's Round does.
int roundHalfAway(double value)
{
    return static_cast<int>(std::lround(value));
}

int trunc(double value)
{
    return static_cast<int>(value);
}

// How far a disabled button's text stands out from its face: 3 to 1, the
// least that user-interface text needs to be made out. Not the 4.5 to 1 of
// text in use: the face darkens towards the bottom, and text that stood
// out that much from the middle of it would be all but black, as an enabled
// button's text, so a disabled button would look enabled.
constexpr double kDisabledContrast = 3.0;

// The disabled face's text: the style's disabled text colour where it can
// be made out on the middle of the face (the gradient's row halfway down,
// where the text sits), else only as much darker (or lighter) as that
// needs.
QColor disabledInk(const QColor& preferred, double shade, int h)
{
    // The shade arrives with its sign already turned for a pressed button, so the contrast is
    // measured against the face really shown. The clamp keeps the row's value within the 0 to 1
    // that HSV takes.
    const double value = Shader::RowValue(kDisabledFace.valueF(), shade, h, 0, h / 2.0);
    const QColor face = GraphicUtils::HSV(
        GraphicUtils::Hue(kDisabledFace), kDisabledFace.hsvSaturationF(), std::clamp(value, 0.0, 1.0));
    return GraphicUtils::Readable(preferred, face, kDisabledContrast);
}

// The radius is the full width of a corner, hence the halving: 10 gives arcs of radius 5. A shape
// other than 0 or 1 gives an empty path, and the mask made from it leaves nothing of the face
// visible.
QPainterPath shapePath(int shape, const QRectF& rect, int radius)
{
    QPainterPath path;
    if (shape == 0)
        path.addEllipse(rect);
    else if (shape == 1)
        path.addRoundedRect(rect, radius / 2.0, radius / 2.0);
    return path;
}

// The lowest row of the shape in each column: where a pen one pixel high
// and no pixel wide leaves its trace along the outline's lower part.
void drawShadowLine(QPainter& g, int shape, int w, int h, int s, int radius)
{
    // The outline is stretched upwards by s, so its lowest point stays at h. An oval of 20 by 20
    // with s = 1 gets its mark on row 12 in column 0 and on row 19 in column 10.
    const double top = -s;
    const double height = h + s;
    for (int x = 0; x < w; ++x) {
        const double xc = x + 0.5;
        double bottom = -1;
        if (shape == 0) {
            const double t = (xc - w / 2.0) / (w / 2.0);
            if (std::abs(t) >= 1)
                continue;
            bottom = top + height / 2.0 + height / 2.0 * std::sqrt(1 - t * t);
        } else {
            // Capped at half the width and height so that the corners cannot overlap. With radius
            // 10, r is 5; at h = 20 column 0 has dx 4.5 and ends at 15 + 2.18, which is row 17,
            // while the straight part ends on row 19.
            const double r = std::min({ radius / 2.0, w / 2.0, height / 2.0 });
            double dx = 0;
            if (xc < r)
                dx = r - xc;
            else if (xc > w - r)
                dx = xc - (w - r);
            bottom = dx > 0 && r > 0 ? (h - r) + std::sqrt(std::max(0.0, r * r - dx * dx)) : h;
        }
        const int row = std::clamp(static_cast<int>(std::ceil(bottom)) - 1, 0, h - 1);
        g.fillRect(x, row, 1, s, kShadowColour);
    }
}

void drawOutline(QPainter& g, const ButtonFace& face, int w, int h, int b, int s)
{
    const int shape = face.btnShape;
    if (shape != 0 && shape != 1)
        return;
    // Half the pen lies on either side of the path, hence the inset. The radius loses a whole b
    // because shapePath halves it: 10 with a border of 2 becomes an arc of 4, whose outer edge has
    // the mask's radius of 5.
    if (face.addBorder && b > 0) {
        g.setPen(QPen(Qt::black, b));
        g.setBrush(Qt::NoBrush);
        // The old drawing layer keeps the pen inside the shape's rectangle.
        const double inset = b / 2.0;
        g.drawPath(shapePath(shape, QRectF(inset, inset, w - b, h - b), std::max(0, face.RectButtonRadius - b)));
    }
    if (face.addShadow && s > 0)
        drawShadowLine(g, shape, w, h, s, face.RectButtonRadius);
}

// The mask has one pixel per logical unit whatever the picture's pixel ratio. Its smoothed edge
// holds partial alpha, which the final cut carries over to the face.
QImage makeMask(const ButtonFace& face, int w, int h)
{
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing);
    m.fillPath(shapePath(face.btnShape, QRectF(0, 0, w, h), face.RectButtonRadius), Qt::black);
    return mask;
}

// Hue wrapped into 0..1, saturation at least 0.
QColor lampHighlight(const QColor& colour)
{
    double hue = GraphicUtils::Hue(colour) - 0.03;
    // Subtracting the floor wraps a negative hue round: 0.01 - 0.03 = -0.02 becomes 0.98.
    hue -= std::floor(hue);
    return GraphicUtils::HSV(hue, std::max(0.0, colour.hsvSaturationF() - 0.3), colour.valueF());
}

void fillOval(QPainter& g, const QColor& colour, double x, double y, double w, double h)
{
    // On a very small button the rounded sizes can come out as 0; then there is no oval.
    if (w <= 0 || h <= 0)
        return;
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    g.drawEllipse(QRectF(x, y, w, h));
}

// Draws Text first, then the label, each shortened to the width it has. The two use different
// fonts, so metrics must be taken after the matching setFont.
void drawTextSymbol(QPainter& g, const ButtonFace& face, const QColor& ink, int w, int h, int pw, int b, int s,
    ButtonFigure& figure)
{
    g.setPen(ink);
    int base = 0;
    if (!face.Text.isEmpty()) {
        g.setFont(PixelFont(face.TextFontSize, face.Bold));
        const QFontMetrics metrics = g.fontMetrics();
        const QString t1 = GlobalMethods::TruncMidToWidth(metrics, face.Text, pw);
        const int x = trunc(roundHalfAway((w - metrics.horizontalAdvance(t1)) / 2.0) + face.textOffsetX);
        const int y = trunc(roundHalfAway((h + metrics.height()) / 2.0) + face.textOffsetY);
        g.drawText(QPoint(x, y), t1);
        // A second line is present, so the label moves up by 6 to make room for it.
        base = -6;
    }
    g.setFont(PixelFont(face.TextLabelFontSize, face.Bold));
    const QFontMetrics metrics = g.fontMetrics();
    const int labelY = trunc(base + ((h + metrics.height()) - metrics.ascent() / 2.0 + 1) / 2.0 + face.textLabelOffsetY);
    int iconW = 0;
    if (face.ShowIcon) {
        const int m = std::max(b, s);
        // Rounded to an even size so that it halves exactly: h = 30 and m = 1 give 10.4 / 2,
        // rounded to 5, so 10. The first triangle points down below the middle; the half turn
        // makes the second point up above it, both ending 2 short of the right edge.
        const double size = roundHalfAway((0.38 * h - m) / 2.0) * 2.0;
        figure.points = ButtonShapes::D();
        figure.scale = size;
        figure.rotation = 0;
        figure.x = (w - 2) - size;
        figure.y = h / 2.0 + 1;
        figure.draw(g);
        figure.rotation = kPi;
        figure.x = w - 2;
        figure.y = h / 2.0 - 1;
        figure.draw(g);
        iconW = trunc(size);
    }
    if (face.TextLabel.isEmpty())
        return;
    // The icon's width comes off the label's room and, below, off the width it is centred in, so
    // the label stays clear of the icon.
    const QString t2 = GlobalMethods::TruncMidToWidth(metrics, face.TextLabel, pw - 2 * trunc(iconW / 2.0));
    const int x = trunc((w - metrics.horizontalAdvance(t2) - iconW) / 2.0 + face.textLabelOffsetX);
    // Drawing the icon replaced the painter's pen with the figure's outline, or with none, so the
    // ink has to be set again.
    g.setPen(ink);
    g.drawText(QPoint(x, labelY), t2);
}

void drawSymbol(QPainter& g, int code, const ButtonFace& face, const ButtonFaceState& state, const QColor& ink,
    int w, int h, int pw, int ph, int b, int s, ButtonFigure& figure)
{
    switch (code) {
    // Two bars, 0.3 of the scale wide, about the middle. At 40 by 20 the scale is 10 and they
    // cover 16 to 19 and 21 to 24; floor and ceil keep their left edges on whole pixels.
    case 0: {
        figure.points = ButtonShapes::B();
        figure.scale = h / 2.0;
        figure.rotation = 0;
        figure.y = (h - figure.scale) / 2.0;
        figure.x = std::floor(w / 2.0 - 0.39 * figure.scale);
        figure.draw(g);
        figure.x = std::ceil(w / 2.0 + 0.09 * figure.scale);
        figure.draw(g);
        break;
    }
    // A triangle pointing right, placed from the height alone. Its centre of gravity lies a third
    // of the way in, so 2/3 + 1/3 of the scale puts it at h / 2, the middle of a square button.
    // Case 4 does the same pointing down.
    case 1:
        figure.points = ButtonShapes::T();
        figure.scale = h / 2.0;
        figure.rotation = 0;
        figure.x = 2 * figure.scale / 3;
        figure.y = figure.scale / 2;
        figure.draw(g);
        break;
    // Two triangles pointing right, one behind the other: w = 30 gives a scale of 10 and spans of
    // 7 to 17 and 16 to 26.
    case 2:
        figure.points = ButtonShapes::T();
        figure.scale = w / 3.0;
        figure.rotation = 0;
        figure.x = figure.scale;
        figure.y = (h - figure.scale) / 2.0;
        figure.draw(g, trunc(-figure.scale / 3));
        figure.draw(g, trunc(2 * figure.scale / 3));
        break;
    case 3:
        figure.points = ButtonShapes::T();
        figure.scale = w / 3.0;
        // The half turn throws the figure to the left of and above its origin, so x and y name the
        // opposite corner from case 2. At w = 30 the spans are 13 to 23 and 4 to 14, the mirror
        // image of case 2.
        figure.rotation = kPi;
        figure.x = 2 * figure.scale;
        figure.y = (h + figure.scale) / 2.0;
        figure.draw(g, trunc(figure.scale / 3));
        figure.draw(g, trunc(-2 * figure.scale / 3));
        break;
    case 4:
        figure.points = ButtonShapes::T();
        figure.scale = h / 2.0;
        figure.rotation = kQuarterTurn;
        figure.x = 3 * figure.scale / 2;
        figure.y = 2 * figure.scale / 3;
        figure.draw(g);
        break;
    case 5:
        drawTextSymbol(g, face, ink, w, h, pw, b, s, figure);
        break;
    // A dot in the middle third, drawn only while the value is on: pw = 25 gives an oval 8 wide
    // starting at 8.
    case 6:
        if (state.value) {
            const double k = (1 - kThird) / 2;
            fillOval(g, ink, roundHalfAway(pw * k), roundHalfAway(ph * k), trunc(pw * kThird), trunc(ph * kThird));
        }
        break;
    // Unlike case 6 this one is also drawn when off, in grey. At pw = 50 the lamp covers 9 to 41
    // and its highlight 19 to 31, both centred across; the highlight sits one pixel higher.
    case 7: {
        const QColor lamp = state.value ? ink : kDarkLamp;
        fillOval(g, lamp, roundHalfAway(pw * 0.18), roundHalfAway(ph * 0.18), roundHalfAway(pw * 0.64),
            roundHalfAway(ph * 0.64));
        fillOval(g, lampHighlight(lamp), roundHalfAway(pw * 0.38), roundHalfAway(ph * 0.38) - 1,
            roundHalfAway(pw * 0.24), roundHalfAway(ph * 0.24));
        break;
    }
    case 8:
    case 9:
        figure.points = ButtonShapes::T();
        figure.scale = h / 2.0;
        // Fixed light and dark fills replace the ink here, so only the outline still follows the
        // text colour.
        figure.fill = QColor(0xE0, 0xE0, 0xE0);
        figure.rotation = -kQuarterTurn;
        figure.x = w / 4.0;
        figure.y = h - 2;
        figure.draw(g);
        figure.rotation = kQuarterTurn;
        figure.x = 3 * w / 4.0;
        figure.y = 2;
        figure.draw(g);
        // The turn and place of the second light triangle still hold, so the smaller dark one
        // lands inside it. At 20 by 20 the light one covers x 5 to 15 and y 2 to 12; code 8 puts
        // the dark one at 8 to 13 and 4 to 9.
        figure.fill = QColor(0x20, 0x20, 0x20);
        if (code == 8) {
            figure.scale = h / 4.0;
            figure.draw(g, -2, 2);
            g.fillRect(trunc(w / 4.0), h - 3, trunc(w / 2.0), 1, kDarkLamp);
            g.fillRect(trunc(w / 4.0 + 1), h - 4, trunc(w / 2.0 - 2), 1, kDarkLamp);
        } else {
            figure.scale = 0.4 * h;
            figure.draw(g, -1, 1);
        }
        break;
    default:
        break;
    }
}

} // namespace

// Turns the points about their own (0, 0), then scales, then moves them; dx and dy are therefore
// plain pixels, untouched by turn and scale. With y running down, a positive angle turns
// clockwise: a quarter turn takes (1, 0.5) to (-0.5, 1).
QPolygonF ButtonFigure::placed(double dx, double dy) const
{
    const double c = std::cos(rotation);
    const double sn = std::sin(rotation);
    QPolygonF result;
    result.reserve(points.size());
    for (const QPointF& p : points)
        result << QPointF(x + dx + scale * (p.x() * c - p.y() * sn), y + dy + scale * (p.x() * sn + p.y() * c));
    return result;
}

void ButtonFigure::draw(QPainter& g, double dx, double dy) const
{
    QColor brush = fill;
    // The opacity is a percentage and replaces whatever alpha the colour had. The painter's brush
    // and pen stay changed after the call.
    brush.setAlphaF(static_cast<float>(std::clamp(fillOpacity, 0, 100) / 100.0));
    g.setBrush(brush);
    if (outlineOpacity > 0) {
        QColor pen = outline;
        pen.setAlphaF(static_cast<float>(std::clamp(outlineOpacity, 0, 100) / 100.0));
        // Meant as a hairline: a cosmetic pen of one pixel.
        g.setPen(QPen(pen, 0));
    } else {
        g.setPen(Qt::NoPen);
    }
    g.drawPolygon(placed(dx, dy));
}

namespace ButtonShapes {
// The figures fill a unit square with y running down. Their origin is a corner, not the middle, so
// each turn needs its own x and y.
QPolygonF T()
{
    return QPolygonF({ QPointF(0, 0), QPointF(1, 0.5), QPointF(0, 1) });
}
QPolygonF D()
{
    return QPolygonF({ QPointF(0, 0), QPointF(0.5, 1), QPointF(1, 0) });
}
QPolygonF B()
{
    return QPolygonF({ QPointF(0, 0), QPointF(0.3, 0), QPointF(0.3, 1), QPointF(0, 1) });
}
} // namespace ButtonShapes

ButtonFaceResult drawButtonFace(QImage& pic, QSize control, const ButtonFace& face, const ButtonFaceState& state,
    const DrawnLook& look, const QColor& windowBackground)
{
    const int w = control.width();
    const int h = control.height();
    if (pic.isNull() || w <= 0 || h <= 0)
        return {};
    return ErrorReporter::Guarded([&]() -> ButtonFaceResult {
        ButtonFaceResult result;
        const double ratio = pic.devicePixelRatio() > 0 ? pic.devicePixelRatio() : 1.0;
        // The picture's size in logical units: 100 pixels at a ratio of 2 make 50. It may differ
        // from the control's size.
        const int pw = static_cast<int>(pic.width() / ratio);
        const int ph = static_cast<int>(pic.height() / ratio);
        double shade = face.ShadeAmount;
        const int s = face.addShadow ? 1 : 0;
        const int b = face.addBorder ? face.borderThickness : 0;

        // A type 107 button shows its value by the lamp of code 7, so its ground does not light up
        // as well.
        const bool litAllowed = face.btnType != 107;
        QColor faceColour;
        bool ownInk = false;
        int code = 0;
        // The hundreds choose the colours and the rest the symbol: 5 is text on the scheme's
        // colour, 105 text on the button's own colours, 205 text on the window background. A code
        // that drawSymbol does not know leaves the face bare.
        if (face.btnType < 100) {
            faceColour = look.schemeColour(2);
            code = face.btnType;
        } else if (face.btnType < 200) {
            faceColour = face.ButtonColor;
            ownInk = true;
            code = face.btnType - 100;
        } else {
            faceColour = windowBackground;
            code = face.btnType - 200;
        }
        faceColour = look.ifDeactivated(faceColour);
        // Reversing the gradient makes the face look pushed in. This must come before disabledInk,
        // which works from the same shade.
        if (state.pressed)
            shade = -shade;

        // The caller may pass the same picture at each paint, so the former face is wiped first.
        pic.fill(Qt::transparent);
        QPainter g(&pic);
        QColor ink;
        if (state.enabled) {
            const bool lit = state.value && face.ButtonType > 0 && litAllowed;
            if (lit) {
                Shader::ShadeMe(&g, faceColour, w, 2 * h, -h, -0.9);
                // finalColor is shared by all shading, so it is read right after the call it
                // belongs to.
                result.finalButtonColor = Shader::finalColor;
                ink = Shader::finalColor;
            } else {
                Shader::ShadeMe(&g, faceColour, shade);
                result.finalButtonColor = faceColour;
                ink = look.textOn(faceColour);
            }
            // The button's own text colour overrides both the lit and the plain ink, but not the
            // disabled one.
            if (ownInk)
                ink = face.TextColor;
        } else {
            result.finalButtonColor = kDisabledFace;
            ink = disabledInk(look.disabledText(), shade, h);
            Shader::ShadeMe(&g, kDisabledFace, shade);
        }

        g.setRenderHint(QPainter::Antialiasing);
        drawOutline(g, face, w, h, b, s);
        result.mask = makeMask(face, w, h);

        ButtonFigure figure;
        // The 60 percent outline needs a height above 20; a button exactly 20 high keeps the
        // figure's default, as a disabled one does.
        if (state.enabled && h > 20) {
            figure.outlineOpacity = 60;
            figure.outlineWidth = 0.1;
        }
        figure.outline = GraphicUtils::contrastColorBW(ink, 0.6);
        figure.fillOpacity = 80;
        figure.fill = ink;
        drawSymbol(g, code, face, state, ink, w, h, pw, ph, b, s, figure);

        // The mask last: whatever lies outside the shape is transparent.
        g.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        g.drawImage(QPoint(0, 0), result.mask);
        // The cut reaches only as far as the mask, which is w by h, so any surplus of the picture
        // has to be cleared separately.
        if (pw > w || ph > h) {
            // A picture larger than the control keeps nothing outside it.
            g.setCompositionMode(QPainter::CompositionMode_Clear);
            // One side may be larger while the other is not; the max turns that other strip into
            // an empty one. With pw = 60 and w = 50, columns 50 to 59 are cleared.
            g.fillRect(QRect(w, 0, std::max(0, pw - w), ph), Qt::transparent);
            g.fillRect(QRect(0, h, pw, std::max(0, ph - h)), Qt::transparent);
        }
        // Set only once everything is drawn: ButtonCanvas takes over the mask and colour only when
        // it is true.
        result.drawn = true;
        return result;
    });
}
