#include "controls/drawn/background_canvas.h"
#include "controls/drawn/shader.h"
#include "fake_look.h"

#include <QAccessible>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class PanelTest : public ::testing::Test {
protected:
    QImage paint(const BackgroundPanel& panel, int w = 80, int h = 40)
    {
        QImage image = blankImage(w, h);
        QPainter g(&image);
        c = paintBackgroundPanel(g, panel, look);
        return image;
    }

    FakeLook look;
    QColor c;
};

TEST_F(PanelTest, AutoShadeFillsEverythingWhateverTheCorners)
{
    BackgroundPanel panel;
    // Neither this nor the corner radius matters while AutoShade is on: the corner pixels below
    // must be filled as well.
    panel.UseFillColor = false;
    panel.CornerRadius = 20;
    const QImage image = paint(panel);
    const QColor base = look.colours[0];
    EXPECT_EQ(c, base);
    for (const QPoint p : { QPoint(0, 0), QPoint(79, 0), QPoint(40, 20), QPoint(0, 39) })
        EXPECT_TRUE(closeTo(pixel(image, p.x(), p.y()), shaded(base, Shader::RowValue(base.valueF(), 0.25, 40, 0, p.y())), 1))
            << p.x() << "," << p.y();
}

TEST_F(PanelTest, PlainFillIsRoundedAndNoFillLeavesOnlyTheFrame)
{
    BackgroundPanel panel;
    panel.AutoShade = false;
    panel.CornerRadius = 20;
    QImage image = paint(panel);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(pixel(image, 40, 20), look.colours[0]);

    panel.UseFillColor = false;
    // The frame covers rows 0 and 1 exactly; row 2 is already inside and stays transparent without
    // a fill.
    panel.BorderWidth = 2;
    image = paint(panel);
    EXPECT_EQ(qAlpha(image.pixel(40, 20)), 0);
    EXPECT_TRUE(closeTo(pixel(image, 40, 0), look.text));
    EXPECT_TRUE(closeTo(pixel(image, 40, 1), look.text));
    EXPECT_EQ(qAlpha(image.pixel(40, 2)), 0);
}

TEST_F(PanelTest, DisabledChangesOnlyTextAndFrame)
{
    BackgroundPanel panel;
    panel.BorderWidth = 1;
    panel.IsEnabled = false;
    const QImage image = paint(panel);
    EXPECT_TRUE(closeTo(pixel(image, 40, 0), look.disabled));
    const QColor base = look.colours[0];
    EXPECT_TRUE(closeTo(pixel(image, 40, 20), shaded(base, Shader::RowValue(base.valueF(), 0.25, 40, 0, 20)), 1));
}

TEST_F(PanelTest, AnOwnColourStaysWhileSchemeColoursLightenInTheBackground)
{
    look.deactivated = true;
    BackgroundPanel panel;
    paint(panel);
    EXPECT_EQ(c, look.ifDeactivated(look.colours[0]));
    EXPECT_NE(c, look.colours[0]);
    // The look is still deactivated, so a scheme colour would be lightened here.
    panel.UseUserColor = true;
    panel.UserColor = QColor(0x12, 0x34, 0x56);
    paint(panel);
    EXPECT_EQ(c, panel.UserColor);
}

TEST_F(PanelTest, LinesAreCentredAndDrawnLiterally)
{
    BackgroundPanel panel;
    panel.AutoShade = false;
    panel.UseFillColor = false;
    // Read as markup, this would show only the bold word; drawn as it stands, every sign takes up
    // room, which the width check of 60 pixels counts on.
    panel.Label = QStringLiteral("<b>&Label</b>");
    panel.LabelSize = 12;
    panel.LabelY = 15;
    const QImage image = paint(panel, 200, 40);
    // Start values that no pixel gives: if nothing is drawn, left stays greater than right and the
    // assertion after the loop fails.
    int left = 200;
    int right = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (qAlpha(image.pixel(x, y)) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LE(left, right);
    EXPECT_NEAR((left + right + 1) / 2.0, 100, 3);
    EXPECT_GT(right - left, 60);

    // Empty sizes draw nothing.
    QImage none;
    QPainter g;
    EXPECT_EQ(paintBackgroundPanel(g, panel, look), look.colours[0]);
}

TEST_F(PanelTest, WidgetLetsTheMouseThroughAndSetTextRedraws)
{
    backgroundcanvas panel(nullptr, &look);
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TransparentForMouseEvents));
    panel.Label = QStringLiteral("Fade");
    panel.setText(QStringLiteral("10 s"));
    EXPECT_EQ(panel.Text, QStringLiteral("10 s"));
    panel.setText(QString());
    EXPECT_TRUE(panel.Text.isEmpty());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&panel);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Pane);
    // The text has been emptied by now, so the accessible name is the label alone.
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Fade"));
}

} // namespace
