#include "services/graphics/graphic_utils.h"
#include "state/win_schemes.h"
#include "state/window_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace WinSchemes;

class WindowColoursTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetModuleState();
        WinSchemes::deactivated = false;
    }
    void TearDown() override
    {
        resetModuleState();
        WinSchemes::deactivated = false;
    }
    static void mode(bool mono, bool user)
    {
        useBWtextOnly = mono;
        useUserTextColorOnly = user;
    }
};

TEST_F(WindowColoursTest, MonoAndUserTextColours)
{
    CurrentColors[3] = QColor(Qt::black);
    struct Case {
        bool mono, user;
        QRgb background, text;
    };
    const Case cases[] = {
        { true, false, 0x979797, 0x000000 }, // luminance 151
        { true, false, 0x4C4C4C, 0xFFFFFF }, // luminance 76
        { true, false, 0x808081, 0x000000 }, // luminance exactly 128
        { false, true, 0x979797, 0x000000 }, // distance about 0.3
        { false, true, 0x202020, 0x8BFFFF }, // distance below 0.15: derived as in "Auto"
        { false, false, 0x202020, 0x8BFFFF },
    };
    for (const Case& c : cases) {
        mode(c.mono, c.user);
        EXPECT_EQ(ColorText(QColor(c.background)), QColor(c.text)) << std::hex << c.background;
    }
}

TEST_F(WindowColoursTest, AutoTextTakesTheOppositeHue)
{
    mode(false, false);
    EXPECT_NEAR(ContrastHue(0.7), 0.2, 1e-9);
    EXPECT_NEAR(ContrastHue(0.3), 0.8, 1e-9);
    EXPECT_DOUBLE_EQ(ContrastHue(0.5), 1.0);
    // Dark backgrounds, whose derived text keeps some saturation (on light
    // ones the luminance setter often clamps every channel to black).
    for (const double hue : { 0.7, 0.3, 0.5 }) {
        const QColor text = ColorText(GraphicUtils::HSV(hue, 0.6, 0.2));
        ASSERT_GT(text.hsvSaturation(), 0) << hue;
        const double apart = std::abs(GraphicUtils::Hue(text) - ContrastHue(hue));
        EXPECT_LT(std::min(apart, 1 - apart), 0.01) << hue; // hue 1 is hue 0
    }
}

// Where the scheme leaves the text to the background (mode "Auto", or a
// user colour too close to it), the text reaches 4.5 to 1 on any background.
TEST_F(WindowColoursTest, TextLeftToTheBackgroundIsReadableOnAny)
{
    CurrentColors[3] = QColor(Qt::black);
    for (const bool user : { false, true }) {
        mode(false, user);
        for (int r = 0; r < 256; r += 51)
            for (int g = 0; g < 256; g += 51)
                for (int b = 0; b < 256; b += 51) {
                    const QColor background(r, g, b);
                    if (user && GraphicUtils::compareColors(CurrentColors[3], background) > 0.15)
                        continue; // the scheme's own colour
                    EXPECT_GE(GraphicUtils::ContrastRatio(ColorText(background), background),
                        GraphicUtils::kReadableContrast)
                        << qPrintable(background.name()) << " user " << user;
                }
    }
    // Navy, the default scheme's black text too close to it: readable.
    mode(false, true);
    EXPECT_GE(GraphicUtils::ContrastRatio(ColorText(QColor(0, 0, 128)), QColor(0, 0, 128)), 4.5);
}

TEST_F(WindowColoursTest, DerivedTextLuminance)
{
    const int in[] = { 0, 63, 64, 191, 192, 255 };
    const int out[] = { 64, 127, 0, 127, 0, 63 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ContrastLuminance(in[i]), out[i]) << in[i];
}

TEST_F(WindowColoursTest, BottomPanelTint)
{
    EXPECT_EQ(matchBackColor(QColor(0x979797)), QColor(0xA9A9A9));
    EXPECT_EQ(matchBackColor(QColor(Qt::black)), QColor(0x121212));
    EXPECT_EQ(matchBackColor(QColor(0xFFFFFF)), QColor(0xFFFFFF)); // 273 clamped
    EXPECT_TRUE(matchBackColor(QColor(0xFF0080)).isValid());
}

TEST_F(WindowColoursTest, LighterWhileInTheBackground)
{
    const QColor scheme(0x979797);
    EXPECT_EQ(getIfDeactivatedColor(scheme), scheme);
    WinSchemes::deactivated = true;
    const QColor lighter = getIfDeactivatedColor(scheme);
    EXPECT_NEAR(lighter.valueF(), scheme.valueF() + 0.2, 0.005);
    EXPECT_EQ(lighter.hsvSaturation(), 0);
    // Above 0.8 the value is clamped to 1.
    EXPECT_EQ(getIfDeactivatedColor(QColor(0xEEEEEE)), QColor(Qt::white));
    // Mono black text on a light background: the grey of value 0.2.
    mode(true, false);
    EXPECT_EQ(ColorText(scheme), QColor(51, 51, 51));
}

TEST_F(WindowColoursTest, ListSizesForAFontSize)
{
    EXPECT_EQ(ListRowHeight(10), 18);
    EXPECT_EQ(FirstColumnWidth(10), 25);
    EXPECT_EQ(ListRowHeight(12), 22);
    EXPECT_EQ(FirstColumnWidth(12), 30);
    EXPECT_EQ(ListRowHeight(0), 0);
}

} // namespace
