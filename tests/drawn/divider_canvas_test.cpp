/*
 * Checks how a divider shares space between two neighbouring widgets, paints its grip and presents
 * itself to accessibility tools. A drag, or a direct call to adjControl, asks for a new length for
 * control2; the limits are applied first, and control1 and the divider then move by what was
 * really granted. Whether it drags sideways follows from its own shape. The grip is tested apart
 * from the widget by painting straight into images.
 */
#include "controls/drawn/divider_canvas.h"
#include "controls/drawn/shader.h"
#include "fake_look.h"
#include "services/error_reporter.h"
#include "services/graphics/graphic_utils.h"

#include <QAccessible>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class DividerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
        left = new QWidget(window.get());
        right = new QWidget(window.get());
        left->setGeometry(10, 10, 150, 300);
        right->setGeometry(170, 10, 400, 300);
    }

    // A sideways splitter 14 wide at the seam, half of it over control1.
    DividerCanvas* sideways()
    {
        auto* d = new DividerCanvas(window.get(), &look);
        d->setGeometry(163, 10, 14, 300);
        d->control2 = left;
        d->control1 = right;
        d->theMargin = 7;
        d->theSpace = 10;
        window->show();
        return d;
    }

    // Outlives the window, since members are destroyed in reverse order and the dividers in the
    // window hold its address.
    FakeLook look;
    std::unique_ptr<QWidget> window;
    QWidget* left = nullptr;
    QWidget* right = nullptr;
};

TEST_F(DividerTest, DraggingSidewaysSharesTheWidth)
{
    DividerCanvas* d = sideways();
    EXPECT_TRUE(d->HorizDrag);
    QSignalSpy changes(d, &DividerCanvas::Change);
    QSignalSpy ups(d, &DividerCanvas::MouseUp);
    QTest::mousePress(d, Qt::LeftButton, {}, QPoint(7, 100));
    QTest::mouseMove(d, QPoint(17, 100));
    EXPECT_EQ(left->width(), 160);
    EXPECT_EQ(d->controlLength, 160);
    // Control1 starts at 10 + 160 + 10 = 180 and gives up the 10 pixels that control2 gained, so
    // its right edge stays at 570.
    EXPECT_EQ(right->geometry(), QRect(180, 10, 390, 300));
    EXPECT_EQ(d->x(), 180 - 14 + 7);
    EXPECT_EQ(changes.count(), 1);
    // The divider has moved 10 to the right under the pointer, so the screen point that was x = 17
    // is now x = 7 within it.
    QTest::mouseRelease(d, Qt::LeftButton, {}, QPoint(7, 100));
    EXPECT_EQ(ups.count(), 1);
}

TEST_F(DividerTest, LimitsStopTheDragAndControl1MovesOnlyByWhatWasApplied)
{
    DividerCanvas* d = sideways();
    d->adjMax = 155;
    // A length of 150 plus 10 would be 160, but the limit grants 155. Control1 therefore moves by
    // 5, not 10, and its right edge is still 570.
    EXPECT_EQ(d->adjControl(150, 10), 155);
    EXPECT_EQ(right->geometry(), QRect(175, 10, 395, 300));

    // Crossed limits: the lower one wins.
    d->adjMin = 200;
    d->adjMax = 100;
    // The starting length is the argument, not the widget's present width, so even a move of 0 is
    // pulled up to 200.
    EXPECT_EQ(d->adjControl(150, 0), 200);
}

TEST_F(DividerTest, UpAndDownFillsTheWindowBelowControl1)
{
    auto* d = new DividerCanvas(window.get(), &look);
    d->setGeometry(10, 100, 300, 300 / 50); // flat: dragged up and down
    left->setGeometry(10, 10, 300, 90);
    right->setGeometry(10, 110, 300, 200);
    d->control2 = left;
    d->control1 = right;
    // Dragged up and down, the margin is room kept free at the bottom of the window, not an
    // overlap as in the sideways case.
    d->theMargin = 40;
    d->maxHeight = [] { return 400; };
    window->show();
    EXPECT_FALSE(d->HorizDrag);
    EXPECT_EQ(d->adjControl(90, 20), 110);
    EXPECT_EQ(right->y(), 10 + 110 + 6);
    // Control1 now starts at 126, so it gets 400 - 126 - 40 = 234. The divider, 6 thick, sits
    // directly above it at 120.
    EXPECT_EQ(right->height(), 400 - 126 - 40);
    EXPECT_EQ(d->y(), 126 - 6);

    // Equal sides count as up and down; only a divider taller than it is wide drags sideways.
    auto* square = new DividerCanvas(window.get(), &look);
    square->setGeometry(0, 0, 20, 20);
    square->show();
    EXPECT_FALSE(square->HorizDrag);
}

TEST_F(DividerTest, GripLinesOfASidewaysSplitter)
{
    // 14 wide, area 30: x = 10, 6 and 2, from 23 to 7 pixels above the bottom.
    const int h = 100;
    QImage image = blankImage(14, h);
    QPainter g(&image);
    paintDividerGrip(g, true, 30, QColor(0x33, 0x66, 0x99), Qt::white);
    g.end();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 14; ++x) {
            // At a height of 100 the lines fill rows 77 to 93. Each pixel is checked both ways, so
            // stray paint fails as well as a missing line.
            const bool line = (x == 10 || x == 6 || x == 2) && y >= h - 23 && y <= h - 7;
            EXPECT_EQ(qAlpha(image.pixel(x, y)) != 0, line) << x << "," << y;
        }
    }
}

TEST_F(DividerTest, FlatBarIsShadedWithADimple)
{
    const QColor c(0x33, 0x66, 0x99);
    QImage image = blankImage(100, 12);
    QPainter g(&image);
    paintDividerGrip(g, false, 30, c, Qt::white);
    g.end();
    EXPECT_TRUE(closeTo(pixel(image, 5, 0), c, 1));
    EXPECT_TRUE(closeTo(pixel(image, 5, 11), shaded(c, c.valueF() - 0.15 * 11 / 12), 1));
    // Dimple at (44, 3), 6 across; its inner oval at (45, 5), 4 across.
    EXPECT_TRUE(closeTo(pixel(image, 46, 4), GraphicUtils::contrastColor(c, 0.45), 8));
    EXPECT_TRUE(closeTo(pixel(image, 47, 7), GraphicUtils::contrastColor(c, 0.05), 8));
}

TEST_F(DividerTest, WithoutMarkingsNothingIsPainted)
{
    DividerCanvas* d = sideways();
    d->includeGrabMarkings = false;
    QImage image = blankImage(14, 300);
    d->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image, blankImage(14, 300));
}

TEST_F(DividerTest, MissingControlsGoToTheErrorHandlerWithoutChange)
{
    ErrorReporter::resetForTests();
    int reported = 0;
    ErrorReporter::setPresenter([&](const QString&, const QString&) { ++reported; });
    DividerCanvas* d = sideways();
    d->control1 = nullptr;
    QSignalSpy changes(d, &DividerCanvas::Change);
    QTest::mousePress(d, Qt::LeftButton, {}, QPoint(7, 100));
    QTest::mouseMove(d, QPoint(17, 100));
    EXPECT_EQ(changes.count(), 0);
    // The failed drag is reported once, and Change stays silent because nothing was resized.
    EXPECT_EQ(reported, 1);
    // The presenter refers to a local counter, so it must be removed before the test returns.
    ErrorReporter::resetForTests();
}

TEST_F(DividerTest, AccessibleRoleAndValue)
{
    DividerCanvas* d = sideways();
    // Set by hand because no drag has run here; the accessible value is this number as text.
    d->controlLength = 150;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(d);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Splitter);
    EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("150"));
}

} // namespace
