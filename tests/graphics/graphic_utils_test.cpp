/*
 * Checks colour arithmetic, picture operations and the drawing of a speaker symbol against values
 * worked out by hand. The fixture replaces the global error reporter's quit and message handlers
 * before a test and resets them after it, so a quit becomes a failure and messages collect in a
 * list that several tests expect to stay empty. Picture tests start from one small image with
 * partly transparent rows and compare results pixel by pixel. Speaker tests paint on a transparent
 * canvas and then measure the box of pixels that took paint, so they depend on exact pixel
 * coverage.
 */
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/graphics/graphic_utils.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace GraphicUtils;

class GraphicUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        // ADD_FAILURE marks the test as failed without ending it, so the remaining checks still
        // run after an unexpected quit.
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        // The handler captures this fixture, so TearDown has to reset the reporter before the
        // fixture is destroyed, or a later message would write into a dead list.
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
    }
    void TearDown() override { ErrorReporter::resetForTests(); }
    QStringList reported;
};

// The argument must lie in 0..255; QColor turns invalid outside it.
QColor grey(int g)
{
    return QColor(g, g, g);
}

// ---- Colours ----------------------------------------------------------------------

TEST_F(GraphicUtilsTest, LuminanceAndContrastOnGreys)
{
    struct Case {
        QColor colour;
        int luminance;
        QColor contrast;
    };
    // The sum is cut to an integer, not rounded, and the contrast turns to black from 128 up. Grey
    // 128 sums to just under 128 and so gives 127 and white, while one more step of blue adds
    // 0.114, reaches 128 and gives black.
    const Case cases[] = {
        { Qt::white, 255, Qt::black },
        { Qt::black, 0, Qt::white },
        { grey(128), 127, Qt::white }, // the sum is 127.99999999999999
        { grey(129), 129, Qt::black },
        { grey(127), 126, Qt::white },
        { QColor(128, 128, 129), 128, Qt::black },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour.name().toStdString());
        EXPECT_EQ(Luminance(c.colour), c.luminance);
        EXPECT_EQ(ContrastBW(c.colour), c.contrast);
    }
}

TEST_F(GraphicUtilsTest, ChromaAndDistance)
{
    // White lands one below black here although both are colourless, so code that tests for "no
    // colour" can't compare with a single number.
    EXPECT_EQ(ChromaU(Qt::white), 127);
    EXPECT_EQ(ChromaV(Qt::white), 127);
    EXPECT_EQ(ChromaU(Qt::black), 128);
    EXPECT_EQ(ChromaV(Qt::black), 128);
    // Full blue and full red reach the top of the byte range without wrapping round to a small
    // number.
    EXPECT_EQ(ChromaU(QColor(0, 0, 255)), 255);
    EXPECT_EQ(ChromaV(QColor(255, 0, 0)), 255);
    EXPECT_DOUBLE_EQ(compareColors(QColor(0x979797), QColor(0x979797)), 0.0);
    // The distance is the same in both directions.
    EXPECT_DOUBLE_EQ(compareColors(Qt::black, Qt::white), 0.5);
    EXPECT_DOUBLE_EQ(compareColors(Qt::white, Qt::black), 0.5);
}

TEST_F(GraphicUtilsTest, LuminanceSetterUsesTheOldChannelsAndClamps)
{
    // R' = (50 - 20*0.587 - 30*0.114) / 0.299 = 116.5, G' = 74.2, B' = 309.4.
    QColor c(10, 20, 30);
    // Each channel is solved from the old values of the other two. Were the new red of 116.5 used
    // for green, green would come out as (50 - 34.84 - 3.42) / 0.587 = 20 instead of 74.
    SetLuminance(c, 50);
    EXPECT_EQ(c, QColor(116, 74, 255));
    // Far below: every channel negative, clamped to black.
    QColor light(250, 250, 250);
    // Red, for example, is (0 - 250 * 0.701) / 0.299, about -586.
    SetLuminance(light, 0);
    EXPECT_EQ(light, QColor(Qt::black));
    // A grey already at its luminance stays (L == Y gives 3Y - 2L = Y).
    QColor mid(100, 100, 100);
    const int y = Luminance(mid);
    SetLuminance(mid, y);
    // (100 - 70.1) / 0.299 can land just under 100 and be cut to 99, hence the tolerance of 1.
    EXPECT_NEAR(mid.red(), 100, 1);
}

TEST_F(GraphicUtilsTest, ChannelsAndHsvOutOfRangeAreClamped)
{
    // QColor's own constructor would make an invalid colour of these channels; RGB brings each one
    // to the nearer end of 0..255.
    EXPECT_EQ(RGB(300, -5, 128), QColor(255, 0, 128));
    EXPECT_EQ(Gray(999), QColor(Qt::white));
    EXPECT_EQ(Gray(-3), QColor(Qt::black));
    // Saturation is clamped to 0 and value to 1, which is white whatever becomes of the hue.
    const QColor c = HSV(1.5, -1, 2);
    EXPECT_TRUE(c.isValid());
    EXPECT_EQ(c, QColor(Qt::white));
    // NaN fails every ordered comparison, so a clamp made of plain comparisons could let it
    // through. Only a valid colour is asked for, not a particular one.
    EXPECT_TRUE(HSV(std::nan(""), 0.5, 0.5).isValid());
}

TEST_F(GraphicUtilsTest, ContrastColoursMoveTheValueAwayFromTheMiddle)
{
    struct Case {
        double value, amount, expected;
    };
    // Values below the middle go up and the others go down: 0.3 + 0.45 = 0.75 and 0.9 - 0.45 =
    // 0.45. The 0.5 case settles the boundary, since it goes down to 0.45.
    const Case cases[] = { { 0.3, 0.45, 0.75 }, { 0.5, 0.05, 0.45 }, { 0.9, 0.45, 0.45 } };
    for (const Case& c : cases) {
        const QColor colour = HSV(0.6, 0.5, c.value);
        const QColor shade = contrastColor(colour, c.amount);
        EXPECT_NEAR(shade.valueF(), c.expected, 0.005);
        // Only the value moves; hue and saturation must come through the change.
        EXPECT_NEAR(shade.hsvHueF(), 0.6, 0.01);
        EXPECT_NEAR(shade.hsvSaturationF(), 0.5, 0.01);
    }
    const QColor onWhite = contrastColorBW(Qt::white, 0.6);
    EXPECT_NEAR(onWhite.valueF(), 0.4, 0.005);
    EXPECT_EQ(onWhite.hsvSaturation(), 0);
    EXPECT_NEAR(contrastColorBW(Qt::black, 0.6).valueF(), 0.6, 0.005);
    // An amount that would leave 0..1 is clamped, not an invalid colour.
    EXPECT_EQ(contrastColorBW(Qt::black, 3), QColor(Qt::white));
    EXPECT_TRUE(reported.isEmpty());
}

// WCAG 2 contrast: 21 for black on white, 1 for a colour on itself; the
// readable form of a text colour keeps it when it is readable and otherwise
// moves it towards black or white only as far as 4.5 to 1 needs.
TEST_F(GraphicUtilsTest, ReadableTextReachesFourAndAHalfToOne)
{
    // The ratio is (1 + 0.05) / (0 + 0.05) = 21, lighter over darker, so the order of the
    // arguments doesn't matter.
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_DOUBLE_EQ(ContrastRatio(QColor(0x979797), QColor(0x979797)), 1.0);
    EXPECT_NEAR(ContrastRatio(QColor(0x767676), Qt::white), 4.54, 0.01);

    EXPECT_EQ(ReadableOn(QColor(0, 0, 128)), QColor(Qt::white));
    EXPECT_EQ(ReadableOn(QColor(0xF0, 0xF0, 0xF0)), QColor(Qt::black));
    // The last pair is the tightest. On 0x7F7F7F white reaches only about 4.0 to 1 and black about
    // 5.2, so the text has to move towards black to pass.
    const struct {
        QRgb text, background;
    } cases[] = { { 0x000000, 0x000080 }, { 0x404060, 0x202020 }, { 0xC0C0C0, 0xFFFFFF }, { 0x808080, 0x7F7F7F } };
    for (const auto& c : cases) {
        const QColor readable = Readable(QColor(c.text), QColor(c.background));
        EXPECT_GE(ContrastRatio(readable, QColor(c.background)), kReadableContrast) << std::hex << c.text;
    }
    // Already readable: unchanged. Too dark on dark: lighter, same hue.
    EXPECT_EQ(Readable(Qt::black, Qt::white), QColor(Qt::black));
    const QColor lighter = Readable(QColor(0x30, 0x30, 0x90), QColor(0x10, 0x10, 0x40));
    EXPECT_GT(lighter.valueF(), QColor(0x30, 0x30, 0x90).valueF());
    // Hue runs from 0 to 1, so 0.01 allows 3.6 degrees of drift.
    EXPECT_NEAR(lighter.hsvHueF(), QColor(0x30, 0x30, 0x90).hsvHueF(), 0.01);
    EXPECT_TRUE(reported.isEmpty());
}

// A button face under black or white text, on any background: set apart
// from the background (a chosen page's highlight is seen), and the text
// reads at 7:1 or more on it, the room a style's shading takes.
TEST_F(GraphicUtilsTest, AButtonFaceStandsApartAndKeepsItsCaptionReadable)
{
    // Steps of 51 give six levels a channel, 0 to 255 with both ends, and so 216 backgrounds.
    for (int r = 0; r < 256; r += 51)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 51) {
                const QColor background(r, g, b);
                // The text colour is chosen for the background, not for the face, so the face has
                // to suit a caption colour that is already fixed.
                const QColor text = ReadableOn(background);
                const QColor face = ButtonFace(text, background);
                EXPECT_GE(ContrastRatio(face, background), 1.25) << qPrintable(background.name());
                EXPECT_GE(ContrastRatio(text, face), 7.0) << qPrintable(background.name());
            }
}

// ---- Pictures ---------------------------------------------------------------------

// A small picture with different colours and mask values in every pixel.
QImage sample()
{
    // ARGB32 keeps colour and alpha apart, so the colours stay exact in the rows with alpha 175
    // and 95. A premultiplied format would round them.
    QImage image(4, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgba(60 * x, 100 + 50 * y, 200 - 40 * x, 255 - 80 * y));
    // The two resolutions differ so that a swap of x and y would show.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(5670);
    image.setText(QStringLiteral("Transparent"), QStringLiteral("1"));
    return image;
}

// An ASSERT here leaves only this helper, and the calling test goes on. The sizes are compared
// first because the loops read both pictures by the size of a.
void expectSamePixels(const QImage& a, const QImage& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << "at " << x << "," << y;
}

TEST_F(GraphicUtilsTest, CopyKeepsMaskResolutionAndTransparencyAndLeavesTheSource)
{
    const QImage source = sample();
    // A deep copy is needed: plain assignment shares the pixel buffer, and a write that bypassed
    // Qt's detaching would then change both pictures unnoticed.
    const QImage before = source.copy();
    for (bool fullDepth : { false, true }) {
        const QImage copy = Copy(source, fullDepth);
        expectSamePixels(copy, source);
        EXPECT_EQ(copy.dotsPerMeterX(), 2835);
        EXPECT_EQ(copy.dotsPerMeterY(), 5670);
        EXPECT_EQ(copy.text(QStringLiteral("Transparent")), QStringLiteral("1"));
    }
    // The format is fixed only for the full depth copy; for the other one just pixels, resolution
    // and text have to match.
    EXPECT_EQ(Copy(source, true).format(), QImage::Format_ARGB32);
    expectSamePixels(source, before);
    EXPECT_TRUE(itHasMask(source));
}

TEST_F(GraphicUtilsTest, NullAndEmptyPicturesGiveNullWithoutAFailure)
{
    QImage null;
    EXPECT_TRUE(Copy(null, true).isNull());
    EXPECT_TRUE(Darken(null, 0.4).isNull());
    EXPECT_TRUE(BlackAndWhite(null).isNull());
    // A QImage of size 0 by 0 is itself null in Qt, so both kinds of input take the same way out.
    QImage empty(0, 0, QImage::Format_ARGB32);
    EXPECT_TRUE(Darken(empty, 0.4).isNull());
    EXPECT_TRUE(BlackAndWhite(empty).isNull());
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(GraphicUtilsTest, DarkenByAmount)
{
    // 255 * (1 - 0.4) = 153. Amounts below 0 count as 0 and those above 1 as 1.
    EXPECT_EQ(DarkenOverlayGrey(0.4), 153);
    EXPECT_EQ(DarkenOverlayGrey(0), 255);
    EXPECT_EQ(DarkenOverlayGrey(1), 0);
    EXPECT_EQ(DarkenOverlayGrey(-2), 255);
    EXPECT_EQ(DarkenOverlayGrey(7), 0);

    const QImage source = sample();
    expectSamePixels(Darken(source, 0), source);

    const QImage black = Darken(source, 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(black.pixel(x, y), qRgba(0, 0, 0, qAlpha(source.pixel(x, y))));

    QImage one(1, 1, QImage::Format_ARGB32);
    one.setPixel(0, 0, qRgba(200, 100, 50, 77));
    // The overlay grey of 153 scales each colour by 153 / 255 = 0.6, so 200, 100, 50 become 120,
    // 60, 30, and alpha stays at 77.
    EXPECT_EQ(Darken(one, 0.4).pixel(0, 0), qRgba(120, 60, 30, 77));
    EXPECT_EQ(one.pixel(0, 0), qRgba(200, 100, 50, 77)); // the source is untouched
}

TEST_F(GraphicUtilsTest, BlackAndWhiteIsAThresholdedNegativeInPlace)
{
    struct Case {
        QRgb in, out;
    };
    const Case cases[] = {
        { qRgb(255, 255, 255), qRgb(0, 0, 0) }, { qRgb(0, 0, 0), qRgb(255, 255, 255) },
        { qRgb(127, 127, 126), qRgb(255, 255, 255) }, // negative 128,128,129: luminance exactly 128
        { qRgb(127, 127, 127), qRgb(0, 0, 0) }, // negative grey 128: luminance 127
    };
    for (const Case& c : cases) {
        QImage picture(2, 1, QImage::Format_ARGB32);
        // The alpha from qRgb is masked off and replaced by 0x80 to show that the mask survives.
        // fromRgba is needed because QColor's constructor from a QRgb ignores alpha.
        picture.fill(QColor::fromRgba((c.in & 0xFFFFFF) | 0x80000000u));
        QImage& result = BlackAndWhite(picture);
        EXPECT_EQ(&result, &picture);
        // The second pixel is read, so a loop that stopped after the first would fail.
        EXPECT_EQ(picture.pixel(1, 0), (c.out & 0xFFFFFF) | 0x80000000u) << std::hex << c.in;
    }
}

// ---- The speaker ---------------------------------------------------------------------

QImage speaker(int width, int height, bool waves, int count)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined contents, and painted() counts whatever isn't fully transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawSpeaker(&painter, 0, 0, QColor(200, 0, 0), waves, count);
    return image;
}

// The columns and rows that hold any paint.
QRect painted(const QImage& image)
{
    // Uniting with a null rectangle gives the other one, so the box starts at the first painted
    // pixel, and an untouched picture gives a null box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(GraphicUtilsTest, SpeakerOnTwelveByTwelveIsSixByTwelve)
{
    // Scale (12 + 12 / 2) / 18 = 1: the figure spans 0..6 by 0..12.
    const QImage plain = speaker(12, 12, false, 3);
    EXPECT_EQ(painted(plain), QRect(0, 0, 6, 12));
    // A full pixel inside the box is the colour at 75 %.
    EXPECT_EQ(plain.pixel(1, 6), qRgba(200, 0, 0, 191));
}

TEST_F(GraphicUtilsTest, SpeakerArcCountIsClampedToThree)
{
    // The figure without waves is the reference: zero arcs and a negative count must match it
    // exactly.
    const QImage none = speaker(12, 12, false, 0);
    expectSamePixels(speaker(12, 12, true, 0), none);
    expectSamePixels(speaker(12, 12, true, -4), none);
    expectSamePixels(speaker(12, 12, true, 5), speaker(12, 12, true, 3));
    // Arcs of 4.2 and 8.4 pixels across about (6, 7) reach to 8.1 and 10.2
    // (plus half the 1.55-pixel line).
    EXPECT_EQ(painted(speaker(12, 12, true, 1)).right(), 8);
    // 10.2 + 0.775 = 10.975 still falls in column 10, as right() is the last painted column and
    // not the one after it.
    EXPECT_EQ(painted(speaker(12, 12, true, 2)).right(), 10);
    // Column 11 is the last of the canvas, so the third arc can't measure wider here.
    EXPECT_EQ(painted(speaker(12, 12, true, 3)).right(), 11);
}

TEST_F(GraphicUtilsTest, SpeakerScalesWithTheCanvas)
{
    // (24 + 24 / 2) / 18 = 2.
    EXPECT_EQ(painted(speaker(24, 24, false, 0)), QRect(0, 0, 12, 24));
}

TEST_F(GraphicUtilsTest, SpeakerWithoutAPainterRaises)
{
    // A null painter raises an exception that the caller has to catch; it isn't turned into a
    // reported message.
    EXPECT_THROW(drawSpeaker(nullptr, 0, 0, Qt::black, true, 3), NilObjectException);
}

} // namespace
