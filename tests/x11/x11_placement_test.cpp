#include "services/appearance.h"
#include "services/desktop/desktop_services.h"
#include "services/desktop/window_placement.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace GlobalMethods;

// The 1600 by 1200 X screen seen as two screens, the left one (the main
// screen) with a 30-pixel panel on top and 30 below, the right one with a
// 20-pixel panel below.
const QList<ScreenArea> kScreens {
    { QRect(0, 0, 800, 1200), QRect(0, 30, 800, 1140) },
    { QRect(800, 0, 800, 1200), QRect(800, 0, 800, 1180) },
};

const QColor kPaint(0x12, 0xA4, 0x56);

class X11PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        DesktopServices::install();
        setScreenListSource([] { return kScreens; });
        Appearance::limitWindowPosition = true;
    }
    void TearDown() override
    {
        setScreenListSource({});
        windows.clear();
        ErrorReporter::resetForTests();
        EXPECT_TRUE(reported.isEmpty());
    }

    // A mapped window painted in one colour.
    QWidget* window(const QRect& content)
    {
        auto w = std::make_unique<QWidget>();
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, kPaint);
        w->setPalette(palette);
        w->setAutoFillBackground(true);
        w->setGeometry(content);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        windows.push_back(std::move(w));
        return windows.back().get();
    }

    // The colour the X server shows at a point of the screen.
    static QColor shown(const QPoint& at)
    {
        const QImage pixel = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
        return pixel.isNull() ? QColor() : QColor(pixel.pixel(0, 0));
    }
    // Waits until the server shows the window's colour at every point of
    // inside and not at any point of outside.
    static bool showsOnlyAt(const QList<QPoint>& inside, const QList<QPoint>& outside)
    {
        return QTest::qWaitFor(
            [&] {
                for (const QPoint& p : inside)
                    if (shown(p) != kPaint)
                        return false;
                for (const QPoint& p : outside)
                    if (shown(p) == kPaint)
                        return false;
                return true;
            },
            3000);
    }

    std::vector<std::unique_ptr<QWidget>> windows;
    QStringList reported;
};

TEST_F(X11PlacementTest, ADraggedAwayWindowComesBackOnItsScreen)
{
    // 50 pixels showing at the left edge: back to 100 pixels.
    QWidget* w = window(QRect(-350, 100, 400, 300));
    ASSERT_TRUE(showsOnlyAt({ { 10, 200 } }, { { 70, 200 } }));
    limitPosition(w);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(-300, 100));
    EXPECT_TRUE(showsOnlyAt({ { 10, 200 }, { 95, 200 } }, { { 105, 200 } }));
}

TEST_F(X11PlacementTest, TheTopStaysWithinHalfTheHeightOfTheAvailableArea)
{
    QWidget* w = window(QRect(300, 1150, 400, 300));
    limitPosition(w);
    // Available bottom 1170 less half of 300.
    EXPECT_EQ(w->geometry().topLeft(), QPoint(300, 1020));
    EXPECT_TRUE(showsOnlyAt({ { 310, 1025 } }, { { 310, 1015 } }));
    limitPosition(w);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(300, 1020));
}

TEST_F(X11PlacementTest, AWindowOnTwoScreensBelongsToTheLargerPart)
{
    QWidget* w = window(QRect(700, 400, 400, 300));
    EXPECT_EQ(screenNumber(w), 1);
    limitPosition(w);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(700, 400));
    // Above both screens it overlaps none: it belongs to the main screen.
    w->setGeometry(QRect(1450, -400, 400, 300));
    EXPECT_EQ(screenNumber(w), 0);
    limitPosition(w);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(700, -120));
    EXPECT_TRUE(showsOnlyAt({ { 710, 5 }, { 1095, 170 } }, { { 710, 185 } }));
}

TEST_F(X11PlacementTest, SmoothResizeKeepsTheBottomRightCorner)
{
    QWidget* w = window(QRect(200, 200, 300, 200));
    SmoothResize(w, 200, 100, AnchorBottomRight);
    EXPECT_EQ(w->geometry(), QRect(300, 300, 200, 100));
    EXPECT_TRUE(showsOnlyAt({ { 305, 305 }, { 495, 395 } }, { { 250, 250 }, { 295, 350 } }));
}

TEST_F(X11PlacementTest, SmoothMovementEndsAtTheTarget)
{
    QWidget* w = window(QRect(100, 100, 200, 150));
    SmoothMovement(w, 600, 900, 320, 240);
    EXPECT_EQ(TopTB(w), 600);
    EXPECT_EQ(w->geometry(), QRect(900, 600 + ToolbarHeight(w), 320, 240));
    EXPECT_TRUE(showsOnlyAt({ { 905, 605 + ToolbarHeight(w) }, { 1215, 835 } }, { { 150, 150 } }));
    SetTopTB(w, TopTB(w));
    EXPECT_EQ(w->geometry().top(), 600 + ToolbarHeight(w));
}

TEST_F(X11PlacementTest, ResetCentresOnTheMainScreen)
{
    QWidget* w = window(QRect(1000, 700, 500, 400));
    w->setMinimumSize(250, 150);
    ResetAllWindows();
    // Centred in (0, 30, 800, 1140) from 500 by 400, then 250 by 150.
    EXPECT_EQ(w->geometry(), QRect(150, 400, 250, 150));
    EXPECT_TRUE(showsOnlyAt({ { 155, 405 }, { 395, 545 } }, { { 1100, 800 } }));
}

} // namespace
