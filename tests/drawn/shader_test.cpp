/*
 * Checks the vertical gradient painter by drawing into small images and comparing rows with shades
 * worked out by hand. The shader keeps its last colour in static state, and errors go through a
 * global reporter, so the fixture resets both before a test and counts the reports. Covered are
 * the plain fill, the inset band, a gradient taller than its picture, and sizes that are empty or
 * extreme.
 */
#include "controls/drawn/shader.h"
#include "fake_look.h"
#include "services/error_reporter.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <limits>

namespace {

class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Shader::resetModuleState();
        ErrorReporter::resetForTests();
        // The presenter captures this fixture, so it must not be called once the fixture is gone;
        // TearDown resets the reporter for that reason.
        ErrorReporter::setPresenter([this](const QString&, const QString&) { ++reported; });
    }
    void TearDown() override { ErrorReporter::resetForTests(); }
    int reported = 0;
};

struct RowCase {
    double value;
    double amount;
    double row0;
    // The amount spread over the rows: 0.45 / 20 = 0.0225, negative where the surface darkens
    // downwards.
    double step; // per row, over 20 rows
};

TEST_F(ShaderTest, RowsFollowTheBaseValueAndAmount)
{
    const RowCase cases[] = {
        { 0.8, 0.45, 0.8, -0.0225 }, // a lit surface falling to 0.3725
        { 0.3, 0.45, 0.75, -0.0225 }, // a dark base starts lighter
        { 0.8, -0.45, 0.35, 0.0225 }, // pressed: starts darker and rises
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " amount " << c.amount);
        const QColor base = QColor::fromHsvF(0.6f, 0.5f, static_cast<float>(c.value));
        QImage image = blankImage(8, 20);
        QPainter g(&image);
        Shader::ShadeMe(&g, base, c.amount);
        g.end();
        for (int row = 0; row < 20; ++row) {
            const QColor expected = shaded(base, c.row0 + c.step * row);
            // The first and last columns show that the fill spans the full width.
            for (int x : { 0, 7 })
                EXPECT_TRUE(closeTo(pixel(image, x, row), expected, 1)) << "row " << row;
        }
        EXPECT_EQ(Shader::finalColor.rgb(), image.pixel(0, 19));
    }
    const QColor base = QColor::fromHsvF(0.6f, 0.5f, 0.8f);
    // Row 19 is 19 steps down, not 20: 0.8 - 19 * 0.0225 = 0.3725.
    EXPECT_NEAR(Shader::RowValue(base.valueF(), 0.45, 20, 0, 19), 0.3725, 1e-6);
}

TEST_F(ShaderTest, AnInsetBandLeavesATwoPixelMargin)
{
    const int w = 30;
    const int h = 16;
    // A colour outside the range of shades drawn here, so a pixel equal to it was left unpainted.
    const QColor marker(1, 2, 3);
    QImage image = blankImage(w, h, marker);
    QPainter g(&image);
    Shader::ShadeMe(&g, QColor(200, 100, 50), w - 4, h - 2, 0, 0.3);
    g.end();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // For 30 x 16 the band covers columns 2 to 27 and rows 2 to 13.
            const bool inBand = x >= 2 && x <= w - 3 && y >= 2 && y <= h - 3;
            EXPECT_EQ(pixel(image, x, y) != marker, inBand) << x << "," << y;
        }
    }
}

TEST_F(ShaderTest, TheLitGradientStartsAboveThePicture)
{
    const int w = 10;
    const int h = 20;
    const QColor base = QColor::fromHsvF(0.1f, 0.7f, 0.95f);
    QImage image = blankImage(w, h);
    QPainter g(&image);
    Shader::ShadeMe(&g, base, w, 2 * h, -h, -0.9);
    g.end();
    // 0.95 - 0.9 leaves 0.05. The rise of 0.9 over 40 rows is 0.0225 a row, so the picture ends at
    // about 0.4775 in row 19, and row 39 would reach about 0.9275.
    const double start = std::max(0.0, base.valueF() - 0.9);
    for (int row = 0; row < h; ++row)
        EXPECT_TRUE(closeTo(pixel(image, 5, row), shaded(base, start + row * 0.45 / h), 1)) << row;
    // The last row lies outside the picture but gives the light end colour.
    EXPECT_TRUE(closeTo(Shader::finalColor, shaded(base, start + 0.9 * (2 * h - 1) / (2 * h)), 1));
}

TEST_F(ShaderTest, NothingIsDrawnWithoutRowsOrWidth)
{
    const QColor marker(9, 9, 9);
    for (const auto& [width, height] : { std::pair { 10, 0 }, std::pair { 10, -5 }, std::pair { -4, 10 },
             std::pair { 0, 10 } }) {
        QImage image = blankImage(10, 10, marker);
        QPainter g(&image);
        // With no rows there is no last shade, and finalColor takes the pen's colour; red makes
        // that visible.
        g.setPen(QColor(Qt::red));
        Shader::ShadeMe(&g, QColor(Qt::blue), width, height, 0, 0.45);
        g.end();
        EXPECT_EQ(image, blankImage(10, 10, marker)) << width << "x" << height;
        if (height <= 0) {
            EXPECT_EQ(Shader::finalColor, QColor(Qt::red));
        }
    }
    EXPECT_EQ(reported, 0);
}

TEST_F(ShaderTest, HugeSizesDrawOnlyTheVisibleRows)
{
    QImage image = blankImage(10, 10);
    QPainter g(&image);
    Shader::ShadeMe(&g, QColor(Qt::blue), std::numeric_limits<int>::min(), 10, 0, 0.45);
    // A loop over the full height would run about two billion times, and sums with these limits
    // can overflow int, so the rows have to be clipped first. The opaque pixel checked below comes
    // from this call, as a negative width draws nothing.
    Shader::ShadeMe(&g, QColor(Qt::blue), 10, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0.45);
    g.end();
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 255);
    EXPECT_EQ(reported, 0);
}

TEST_F(ShaderTest, NoPainterGoesToTheErrorHandler)
{
    Shader::ShadeMe(nullptr, QColor(Qt::blue), 0.45);
    EXPECT_EQ(reported, 1);
}

} // namespace
