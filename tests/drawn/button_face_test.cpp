/*
 * Paints button faces into plain images, without a widget, and compares chosen pixels with worked
 * positions and colours. Each test fills in a ButtonFace, passes it with a size and a state to the
 * draw helper, and then probes the returned image; the helper keeps the reported face colour in
 * the fixture. Plain face pixels are matched against the expected gradient row, symbol pixels by
 * whether they lie nearer to the ink or to the face. The fixture also counts errors sent to the
 * global reporter, which is reset before and after each test.
 */
#include "controls/drawn/button_face.h"
#include "controls/drawn/drawn_look.h"
#include "controls/drawn/shader.h"
#include "fake_look.h"
#include "services/error_reporter.h"
#include "services/graphics/graphic_utils.h"
#include "services/graphics/text_fitting.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

class ButtonFaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        // The presenter holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        ErrorReporter::setPresenter([this](const QString&, const QString&) { ++reported; });
    }
    void TearDown() override { ErrorReporter::resetForTests(); }

    // The tests fill the state in the order pressed, enabled, value. Left out, it stands for an
    // enabled button that is neither pressed nor lit. Each call overwrites result, so it must be
    // read before the next draw.
    QImage draw(const ButtonFace& face, int w, int h, ButtonFaceState state = {})
    {
        QImage pic = blankImage(w, h);
        result = drawButtonFace(pic, QSize(w, h), face, state, look, window);
        return pic;
    }

    // The face's own gradient colour in a row (no symbol there).
    QColor faceRow(const QColor& base, double amount, int h, int row) const
    {
        // Gives the colour a row should have with nothing drawn on it. A negative amount stands
        // for the reversed gradient of a pressed face.
        return shaded(base, Shader::RowValue(base.valueF(), amount, h, 0, row));
    }

    // Ink at 80 % over the face, or the face itself: which is nearer.
    bool inkAt(const QImage& image, int x, int y, const QColor& ink, const QColor& face) const
    {
        // Nearness is the sum of the three channel differences, so blended or softened ink still
        // counts. With white ink on (51, 102, 153), an 80 % pixel is about (214, 224, 235): 92
        // from the ink, 367 from the face, so it is ink. A tie counts as face.
        const QColor p = pixel(image, x, y);
        auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        return distance(p, ink) < distance(p, face);
    }

    FakeLook look;
    QColor window { 0x80, 0x20, 0x20 };
    ButtonFaceResult result;
    int reported = 0;
};

// The default shape 1 is the rounded one, which leaves the middle of the picture opaque for
// probing.
ButtonFace symbolFace(int code, int shape = 1)
{
    ButtonFace face;
    face.btnType = code;
    face.btnShape = shape;
    return face;
}

TEST_F(ButtonFaceTest, NextSymbolTrianglesSitOnTheWorkedCorners)
{
    // S = 8: triangles (6,8) (14,12) (6,16) and (13,8) (21,12) (13,16).
    const QImage image = draw(symbolFace(2), 24, 24);
    const QColor base = look.colours[2];
    // These points lie inside the triangles. At row 10, halfway from the upper corner to the tip's
    // row, the first one spans x 6 to 10, so (7, 10) is ink.
    for (const QPoint p : { QPoint(8, 12), QPoint(10, 12), QPoint(7, 10), QPoint(15, 12), QPoint(17, 12),
             QPoint(14, 14) }) {
        const QColor face = faceRow(base, 0.45, 24, p.y());
        EXPECT_TRUE(inkAt(image, p.x(), p.y(), look.text, face)) << p.x() << "," << p.y();
    }
    // These lie just beyond the edges. At row 9 the second triangle reaches only x = 15, so (19,
    // 9) has to be plain face, and (22, 12) is one past its tip at 21.
    for (const QPoint p : { QPoint(4, 12), QPoint(10, 7), QPoint(19, 9), QPoint(22, 12), QPoint(8, 17),
             QPoint(16, 18) }) {
        EXPECT_TRUE(closeTo(pixel(image, p.x(), p.y()), faceRow(base, 0.45, 24, p.y()))) << p.x() << "," << p.y();
    }
}

TEST_F(ButtonFaceTest, EachSymbolFillsItsMiddle)
{
    struct Case {
        int code;
        QPoint inside;
        // Chosen where a wrong shape would show: x = 15 is the gap between the pause bars, and
        // (15, 27) is two rows below the tip of the down triangle.
        QPoint outside;
    };
    // 30 x 30: pause bars at x 9..13 and 17..21; play (10,7.5) (25,15) (10,22.5);
    // previous mirrors next; down (22.5,10) (15,25) (7.5,10).
    const Case cases[] = {
        { 0, QPoint(11, 15), QPoint(15, 15) },
        { 1, QPoint(14, 15), QPoint(6, 15) },
        { 3, QPoint(18, 15), QPoint(26, 15) },
        { 4, QPoint(15, 14), QPoint(15, 27) },
    };
    const QColor base = look.colours[2];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QImage image = draw(symbolFace(c.code), 30, 30);
        EXPECT_TRUE(inkAt(image, c.inside.x(), c.inside.y(), look.text, faceRow(base, 0.45, 30, c.inside.y())));
        EXPECT_TRUE(closeTo(pixel(image, c.outside.x(), c.outside.y()), faceRow(base, 0.45, 30, c.outside.y())));
    }
}

TEST_F(ButtonFaceTest, PopUpIndicatorSpansTheWorkedRowsAndTheLabelIsCentredLeftOfIt)
{
    // 30 high, outline 1 and shadow: S = 10; x W-12..W-2, down rows 16..26, up rows 4..14.
    const int w = 90;
    ButtonFace face = symbolFace(5);
    face.ShowIcon = true;
    // The picture without a label serves as the baseline; whatever differs from it later must be
    // label ink.
    const QImage empty = draw(face, w, 30);
    const QColor base = look.colours[2];
    // With w = 90 the indicator spans x 78 to 88, so x = 83 is its middle column. Rows 20 and 10
    // fall inside the down and up triangles.
    EXPECT_TRUE(inkAt(empty, w - 7, 20, look.text, faceRow(base, 0.45, 30, 20)));
    EXPECT_TRUE(inkAt(empty, w - 7, 10, look.text, faceRow(base, 0.45, 30, 10)));
    for (const QPoint p : { QPoint(w - 7, 2), QPoint(w - 7, 27), QPoint(w - 14, 10), QPoint(w - 14, 20) })
        EXPECT_TRUE(closeTo(pixel(empty, p.x(), p.y()), faceRow(base, 0.45, 30, p.y()))) << p.x() << "," << p.y();

    face.TextLabel = QStringLiteral("Hello");
    const QImage labelled = draw(face, w, 30);
    // Both limits start reversed, so the first differing pixel sets them both. The scan stops
    // short of x = 76 and so leaves the indicator out.
    int left = w;
    int right = -1;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < w - 14; ++x) {
            if (pixel(labelled, x, y) != pixel(empty, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // With no label pixels the limits would stay at 90 and -1, and the centre worked out from them
    // would mean nothing.
    ASSERT_LE(left, right);
    // The label is centred in the 80 pixels left of the indicator, so its middle belongs at 40.
    // The + 1 allows for the right limit being inclusive: 25 to 54 gives exactly 40.
    EXPECT_NEAR((left + right + 1) / 2.0, (w - 10) / 2.0, 2.0);
}

TEST_F(ButtonFaceTest, ALabelWiderThanThePictureIsShortenedInTheMiddle)
{
    ButtonFace face = symbolFace(5);
    face.TextLabel = QStringLiteral("A label far too long for a small button of sixty pixels");
    const QImage drawn = draw(face, 60, 24);
    // The measuring font must match the one used for drawing, or the text could be cut at a
    // different letter and the pictures would differ.
    const QFontMetrics metrics(PixelFont(face.TextLabelFontSize, face.Bold));
    const QString shortened = GlobalMethods::TruncMidToWidth(metrics, face.TextLabel, 60);
    // Guards the comparison below: had the label fitted whole, both pictures would show the same
    // string and prove nothing about shortening.
    ASSERT_TRUE(shortened.contains(QStringLiteral("...")));
    face.TextLabel = shortened;
    EXPECT_EQ(drawn, draw(face, 60, 24));
}

TEST_F(ButtonFaceTest, DisabledFaceIsLightGreyWithGreyTextAndNoFigureOutline)
{
    ButtonFace face = symbolFace(2);
    const QColor grey(0xF0, 0xF0, 0xF0);
    const QImage disabled = draw(face, 24, 24, { false, false, false });
    EXPECT_EQ(result.finalButtonColor, grey);
    EXPECT_TRUE(closeTo(pixel(disabled, 12, 3), faceRow(grey, 0.45, 24, 3)));
    EXPECT_TRUE(inkAt(disabled, 8, 12, look.disabled, faceRow(grey, 0.45, 24, 12)));
    // Just left of the first triangle's edge at x = 6: only an outline reaches it.
    EXPECT_TRUE(closeTo(pixel(disabled, 5, 12), faceRow(grey, 0.45, 24, 12)));

    const QImage enabled = draw(face, 24, 24);
    // The same pixel is touched on an enabled face of this height, which shows that the probe
    // really catches an outline and that its absence on the disabled face means something.
    EXPECT_FALSE(closeTo(pixel(enabled, 5, 12), faceRow(look.colours[2], 0.45, 24, 12)));
    // 20 pixels high: no outline (triangles at rows 6..14, left edge x = 6).
    const QImage low = draw(face, 24, 20);
    EXPECT_TRUE(closeTo(pixel(low, 5, 10), faceRow(look.colours[2], 0.45, 20, 10)));
}

// The contrast a disabled button's text keeps on the middle of its face.
constexpr double kDisabledTextContrast = 3.0;

// The darkest a face's text gets against the face's middle row, over the
// middle half of its rows: the contrast of its ink where it is solid.
double textContrast(const QImage& image, const QColor& middle, int w, int h)
{
    // A contrast of 1 means identical colours, the least there can be. The maximum is kept because
    // softened letter edges are mixed with the face and would understate the ink. At 20 high the
    // rows read are 5 to 14, and two columns at each side are left out to avoid the outline.
    double best = 1;
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = 2; x < w - 2; ++x)
            best = std::max(best, GraphicUtils::ContrastRatio(pixel(image, x, y), middle));
    return best;
}

// A disabled text button stays readable: whatever light grey the desktop
// gives disabled text, the text stands out at least 3 to 1 from the face's
// middle row ("Update Highlighted Mood", "Clear All", the erase key's
// single symbol at 19 pixels).
TEST_F(ButtonFaceTest, DisabledTextStaysReadableOnTheGreyFace)
{
    // Nearly the same as the 0xF0 face. Used unchanged it could not reach 3 to 1, so the drawing
    // has to choose a darker grey.
    look.disabled = QColor(0xEE, 0xEE, 0xEE);
    const QColor grey(0xF0, 0xF0, 0xF0);
    const struct {
        const char* label;
        int w, h, size;
    } cases[] = { { "Update Highlighted Mood", 160, 20, 12 }, { "Clear All", 60, 20, 12 }, { "\u232B", 30, 20, 19 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ButtonFace face = symbolFace(105);
        face.TextLabel = QString::fromUtf8(c.label);
        face.TextLabelFontSize = c.size;
        face.addShadow = false;
        const QImage image = draw(face, c.w, c.h, { false, false, false });
        EXPECT_GE(textContrast(image, faceRow(grey, 0.45, c.h, c.h / 2), c.w, c.h), kDisabledTextContrast);
    }
}

// A disabled button does not look like one in use: its text stays fainter
// than text in use (4.5 to 1), as on the white preferences buttons whose
// enabled text is black ("Press" over "To Update", 75 by 50; "Clear All"),
// whatever grey the desktop gives disabled text.
TEST_F(ButtonFaceTest, DisabledTextIsFainterThanTextInUse)
{
    const QColor grey(0xF0, 0xF0, 0xF0);
    const QColor white(Qt::white);
    const struct {
        const char* label;
        const char* text;
        int w, h, size;
        QColor desktop;
    } cases[] = {
        { "Press", "To Update", 75, 50, 14, QColor(0xBE, 0xBE, 0xBE) },
        { "Press", "To Update", 75, 50, 14, QColor(0x80, 0x80, 0x80) },
        { "Clear All", "", 60, 20, 12, QColor(0xEE, 0xEE, 0xEE) },
        { "Clear All", "", 60, 20, 12, QColor(0xBE, 0xBE, 0xBE) },
    };
    for (const auto& c : cases) {
        // Labels repeat in the table, so the desktop grey is added to tell the rows apart in a
        // failure message.
        SCOPED_TRACE(std::string(c.label) + " " + c.desktop.name().toStdString());
        look.disabled = c.desktop;
        ButtonFace face = symbolFace(105);
        // Type 105 takes its face from ButtonColor while enabled. Disabled, the face turns grey,
        // which is why the two contrasts below are measured against different middle rows.
        face.ButtonColor = white;
        face.TextColor = Qt::black;
        face.TextLabel = QString::fromLatin1(c.label);
        face.TextLabelFontSize = c.size;
        face.Text = QString::fromLatin1(c.text);
        face.TextFontSize = 10;
        face.addShadow = false;
        const double inUse = textContrast(draw(face, c.w, c.h), faceRow(white, 0.45, c.h, c.h / 2), c.w, c.h);
        const double disabled = textContrast(
            draw(face, c.w, c.h, { false, false, false }), faceRow(grey, 0.45, c.h, c.h / 2), c.w, c.h);
        EXPECT_GE(inUse, GraphicUtils::kReadableContrast);
        // Together with the next check this holds disabled text in a band: at least 3 to 1, but
        // below the limit for readable text.
        EXPECT_LT(disabled, GraphicUtils::kReadableContrast);
        EXPECT_GE(disabled, kDisabledTextContrast);
    }
}

TEST_F(ButtonFaceTest, LitToggleIsDarkAtTheTopAndItsTextGlows)
{
    ButtonFace face = symbolFace(5);
    face.ButtonType = 1;
    face.TextLabel = QStringLiteral("M");
    const int h = 24;
    const QColor base = look.colours[2];
    const QImage lit = draw(face, 40, h, { false, true, true });
    // A lit face starts 0.9 darker than its base, but not below black. For a base brightness of
    // 0.95 the start is 0.05, row 2 of 24 has 0.05 + 0.0375 = 0.0875, and the reported colour has
    // 0.05 + 0.9 * 47 / 48 = 0.93125.
    const double start = std::max(0.0, base.valueF() - 0.9);
    EXPECT_TRUE(closeTo(pixel(lit, 20, 2), shaded(base, start + 2 * 0.45 / h)));
    EXPECT_TRUE(closeTo(result.finalButtonColor, shaded(base, start + 0.9 * (2 * h - 1) / (2 * h)), 1));

    // Type 107: its own colours, never lit; only the lamp shows the value.
    ButtonFace lamp = symbolFace(107);
    lamp.ButtonType = 1;
    lamp.ButtonColor = QColor(0x30, 0x30, 0x90);
    lamp.TextColor = QColor(0x00, 0xFF, 0x00);
    const QImage on = draw(lamp, 40, 40, { false, true, true });
    EXPECT_EQ(result.finalButtonColor, lamp.ButtonColor);
    EXPECT_TRUE(closeTo(pixel(on, 20, 3), faceRow(lamp.ButtonColor, 0.45, 40, 3)));
    // The lamp takes the text colour exactly, without the blending used for symbols. With the
    // value off, the same pixel is a fixed dark grey.
    EXPECT_TRUE(closeTo(pixel(on, 10, 20), lamp.TextColor));
    const QImage off = draw(lamp, 40, 40, { false, true, false });
    EXPECT_TRUE(closeTo(pixel(off, 10, 20), QColor(0x60, 0x60, 0x60)));
}

TEST_F(ButtonFaceTest, FaceColourComesFromTheTypesHundreds)
{
    struct Case {
        int type;
        QColor face;
    };
    ButtonFace face;
    face.ButtonColor = QColor(0x10, 0x90, 0x30);
    // The hundreds digit picks the source: 0 the look's own colour, 1 the button's ButtonColor, 2
    // the window colour passed to the draw call. The remainder 10 draws no symbol that could cover
    // the probed pixel.
    const Case cases[] = { { 10, look.colours[2] }, { 110, face.ButtonColor }, { 210, window } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        face.btnType = c.type;
        face.btnShape = 1;
        const QImage image = draw(face, 30, 20);
        EXPECT_TRUE(closeTo(pixel(image, 15, 4), faceRow(c.face, 0.45, 20, 4)));
    }
    look.deactivated = true;
    // The loop ended on type 210, so the type is set back to one that uses ButtonColor, the colour
    // that must now go through ifDeactivated.
    face.btnType = 110;
    const QImage light = draw(face, 30, 20);
    EXPECT_TRUE(closeTo(pixel(light, 15, 4), faceRow(look.ifDeactivated(face.ButtonColor), 0.45, 20, 4)));
}

TEST_F(ButtonFaceTest, PressedFaceIsShadedUpward)
{
    const QColor base = look.colours[2];
    const QImage pressed = draw(symbolFace(10), 30, 20, { true, true, false });
    // Pressing turns the gradient round: the same 0.45, with the opposite sign.
    EXPECT_TRUE(closeTo(pixel(pressed, 15, 3), faceRow(base, -0.45, 20, 3)));
}

TEST_F(ButtonFaceTest, CornersOutsideTheShapeAreTransparent)
{
    const QImage oval = draw(symbolFace(10, 0), 40, 24);
    const QImage rounded = draw(symbolFace(10, 1), 40, 24);
    for (const QPoint p : { QPoint(0, 0), QPoint(39, 0), QPoint(0, 23), QPoint(39, 23) }) {
        EXPECT_EQ(qAlpha(oval.pixel(p)), 0);
        EXPECT_EQ(qAlpha(rounded.pixel(p)), 0);
    }
    EXPECT_EQ(qAlpha(oval.pixel(20, 12)), 255);
    EXPECT_EQ(qAlpha(rounded.pixel(3, 12)), 255);
    // The outline is black, the shadow line dark grey on the bottom row.
    EXPECT_TRUE(closeTo(pixel(rounded, 0, 12), Qt::black, 10));
    EXPECT_TRUE(closeTo(pixel(rounded, 20, 23), QColor(0x30, 0x30, 0x30), 10));

    // Shape 2 leaves the whole picture transparent, even though type 2 would otherwise draw its
    // triangles.
    const QImage none = draw(symbolFace(2, 2), 24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(qAlpha(none.pixel(x, y)), 0) << x << "," << y;
}

TEST_F(ButtonFaceTest, DotAndLampFollowTheValue)
{
    const QImage dotOff = draw(symbolFace(6), 30, 30);
    const QImage blank = draw(symbolFace(10), 30, 30);
    // With the value off, a type 6 face equals one without a symbol pixel for pixel, so no faint
    // dot may remain.
    EXPECT_EQ(dotOff, blank);
    const QImage dotOn = draw(symbolFace(6), 30, 30, { false, true, true });
    EXPECT_TRUE(closeTo(pixel(dotOn, 15, 15), look.text));
}

TEST_F(ButtonFaceTest, NothingIsDrawnWithoutAPictureOrASize)
{
    QImage none;
    EXPECT_FALSE(drawButtonFace(none, QSize(20, 20), ButtonFace {}, {}, look, window).drawn);
    for (const QSize size : { QSize(0, 20), QSize(20, 0), QSize(-5, -5) }) {
        QImage pic = blankImage(20, 20);
        EXPECT_FALSE(drawButtonFace(pic, size, ButtonFace {}, {}, look, window).drawn);
        // A refused size must also leave the caller's picture as it was, not half painted.
        EXPECT_EQ(pic, blankImage(20, 20));
    }
    // Tiny and odd faces draw without failing.
    for (int code = 0; code < 12; ++code) {
        ButtonFace face = symbolFace(code);
        face.ShowIcon = true;
        // Ampersands and tags stand in for text that a label renderer might read as shortcuts or
        // markup.
        face.TextLabel = QStringLiteral("&<b>x</b>");
        face.Text = QStringLiteral("&&");
        for (const QSize size : { QSize(1, 1), QSize(3, 2), QSize(2, 40) }) {
            QImage pic = blankImage(size.width(), size.height());
            EXPECT_TRUE(drawButtonFace(pic, size, face, {}, look, window).drawn);
        }
    }
    // A drawing error caught inside would only reach the presenter, so the count shows that none
    // of the odd faces caused one.
    EXPECT_EQ(reported, 0);
}

} // namespace
