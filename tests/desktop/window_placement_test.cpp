/*
 * Checks where windows are put: which screen a window counts as on, how far it may leave that
 * screen, where it lies after a reset or an anchored resize, and how its frame is fitted into an
 * area. The fixture feeds in a fixed list of two screens in place of the platform's own and makes
 * the windows the tests move. Many expected positions are worked out from that list, so changing
 * it changes them too. The last test works on environment variables alone.
 */
#include "services/appearance.h"
#include "services/desktop/desktop_services.h"
#include "services/desktop/window_placement.h"
#include "services/desktop/window_stacking.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/globals.h"

#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace GlobalMethods;

// Two screens side by side, the main one with a panel at its top: the
// offscreen platform has one screen only, so the list comes through the seam.
const QList<ScreenArea> kTwoScreens {
    { QRect(0, 0, 1440, 900), QRect(0, 22, 1440, 878) },
    { QRect(1440, -100, 1280, 1024), QRect(1440, -100, 1280, 990) },
};

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        DesktopServices::install();
        setScreenListSource([] { return kTwoScreens; });
        // This setting is shared by the whole process: it is set before each test and again after
        // it, since one test turns it off.
        Appearance::limitWindowPosition = true;
    }
    void TearDown() override
    {
        // An empty source gives the platform's own screens back; without this the two made-up
        // screens would stay for later tests.
        setScreenListSource({});
        windows.clear();
        Appearance::limitWindowPosition = true;
        ErrorReporter::resetForTests();
    }

    // Makes a window whose content, not its frame, has the given geometry. The fixture owns it:
    // the pointer returned stays good while more windows are added, since only the unique_ptrs
    // move, and ends when TearDown clears the list.
    QWidget* window(const QRect& content, bool shown = true)
    {
        auto w = std::make_unique<QWidget>();
        w->setGeometry(content);
        if (shown)
            w->show();
        windows.push_back(std::move(w));
        return windows.back().get();
    }

    std::vector<std::unique_ptr<QWidget>> windows;
    QStringList reported;
};

TEST_F(WindowPlacementTest, ScreenListComesThroughTheSeam)
{
    EXPECT_EQ(ScreenCount(), 2);
    EXPECT_EQ(Screen(1).available, QRect(1440, -100, 1280, 990));
    // A number past the end of the list gives the main screen.
    EXPECT_EQ(Screen(7).full, kTwoScreens.first().full);
    setScreenListSource({});
    EXPECT_GE(ScreenCount(), 1);
}

TEST_F(WindowPlacementTest, ScreenNumberIsTheLargestOverlap)
{
    struct Case {
        QRect content;
        int screen;
    };
    const Case cases[] = {
        { QRect(100, 100, 400, 300), 0 },
        { QRect(1300, 100, 400, 300), 1 }, // 140 on the main screen, 260 on the other
        { QRect(1240, 100, 400, 300), 0 }, // 200 and 200: the lower number wins
        { QRect(1440, 100, 400, 300), 1 },
        { QRect(5000, 5000, 400, 300), 0 }, // on no screen
        { QRect(-900, 100, 400, 300), 0 },
    };
    for (const Case& c : cases) {
        QWidget* w = window(c.content);
        EXPECT_EQ(screenNumber(w), c.screen) << c.content.x();
    }
    EXPECT_EQ(screenNumber(nullptr), 0);
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(WindowPlacementTest, LimitPositionKeepsAWindowReachable)
{
    // Sideways, 100 pixels of the width of 400 stay on the screen: the left lies from 100 - 400 =
    // -300 to 1440 - 100 = 1340 on the main screen, and at most 2720 - 100 = 2620 on the second.
    // Up and down, half the height of 300 may pass the edge: the top lies from 22 - 150 = -128 to
    // 900 - 150 = 750.
    struct Case {
        QPoint at; // content left, top
        QPoint expected;
    };
    // A 400 by 300 window on the main screen (available top 22, bottom 900).
    const Case cases[] = {
        { { -350, 100 }, { -300, 100 } },
        { { 2700, 100 }, { 2620, 100 } }, // mostly on the second screen: its right edge
        { { 2000, -300 }, { 2000, -250 } }, // the second screen's available top is -100
        { { 3000, 100 }, { 1340, 100 } }, // on no screen: back onto the main one
        { { 1200, 100 }, { 1200, 100 } },
        { { 300, -500 }, { 300, -128 } }, // half the height above the available top
        { { 300, 2000 }, { 300, 750 } }, // half the height above the available bottom
        { { 300, 751 }, { 300, 750 } },
        { { 300, 750 }, { 300, 750 } },
    };
    for (const Case& c : cases) {
        QWidget* w = window(QRect(c.at, QSize(400, 300)));
        limitPosition(w);
        EXPECT_EQ(w->geometry().topLeft(), c.expected) << c.at.x() << "," << c.at.y();
        // Once placed, a second call leaves the window where it is.
        limitPosition(w);
        EXPECT_EQ(w->geometry().topLeft(), c.expected);
    }
}

TEST_F(WindowPlacementTest, LimitPositionOnTheRightScreenEdge)
{
    // Dragged to left 2000 on a 1440-wide main screen alone: back to 1340.
    setScreenListSource([] { return QList<ScreenArea> { kTwoScreens.first() }; });
    // With this one screen the window overlaps nothing and is brought back to 1440 - 100; with the
    // fixture's two screens it would lie on the second and stay.
    QWidget* w = window(QRect(2000, 100, 400, 300));
    limitPosition(w);
    EXPECT_EQ(w->geometry().left(), 1340);
}

TEST_F(WindowPlacementTest, WithLimitingOffAWindowStaysOffScreen)
{
    Appearance::limitWindowPosition = false;
    QWidget* w = window(QRect(-3000, 5000, 400, 300));
    limitPosition(w);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(-3000, 5000));
}

TEST_F(WindowPlacementTest, ResetCentresVisibleDocumentWindowsAndShrinksThem)
{
    QWidget* document = window(QRect(900, 600, 500, 400));
    document->setMinimumSize(220, 150);
    QWidget* hidden = window(QRect(5, 6, 500, 400), false);
    QWidget* floating = window(QRect(7, 8, 300, 200));
    WindowRegistry::setFrame(floating, FloatingFrame);
    QWidget* sheet = window(QRect(9, 10, 300, 200));
    WindowRegistry::setFrame(sheet, SheetFrame);
    QWidget* dialog = window(QRect(11, 12, 300, 200));
    WindowRegistry::setFrame(dialog, MovableModalFrame);

    ResetAllWindows();

    // The corner is that of the old 500 by 400 size centred on the available area: (1440 - 500) /
    // 2 = 470 and 22 + (878 - 400) / 2 = 261. The size then drops to the minimum with that corner
    // held, so the small window itself is not in the middle.
    EXPECT_EQ(document->geometry(), QRect(470, 261, 220, 150));
    EXPECT_EQ(hidden->geometry(), QRect(5, 6, 500, 400));
    EXPECT_EQ(floating->geometry(), QRect(7, 8, 300, 200));
    EXPECT_EQ(sheet->geometry(), QRect(9, 10, 300, 200));
    EXPECT_EQ(dialog->geometry(), QRect(11, 12, 300, 200));
}

TEST_F(WindowPlacementTest, ResizeAnchorsKeepTheirPoint)
{
    // Growing by 41 and 51 moves the corner by the full amount, by half or not at all: a right
    // anchor gives left 100 - 41 = 59, a bottom anchor top 200 - 51 = 149, a left centre anchor
    // top 200 - 25.5, cut to 174. The unknown anchors 9 and -1 act as the top left one.
    const QRect from(100, 200, 300, 200);
    struct Case {
        int anchor;
        QRect expected; // for 341 by 251: dW 41, dH 51
    };
    const Case cases[] = {
        { AnchorTopLeft, QRect(100, 200, 341, 251) },
        { AnchorTopRight, QRect(59, 200, 341, 251) },
        { AnchorBottomLeft, QRect(100, 149, 341, 251) },
        { AnchorBottomRight, QRect(59, 149, 341, 251) },
        { AnchorTopCentre, QRect(79, 200, 341, 251) }, // 100 - 20.5, fraction dropped
        { AnchorLeftCentre, QRect(100, 174, 341, 251) },
        { AnchorBottomCentre, QRect(79, 149, 341, 251) },
        { AnchorRightCentre, QRect(59, 174, 341, 251) },
        { 9, QRect(100, 200, 341, 251) },
        { -1, QRect(100, 200, 341, 251) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizedRect(from, 341, 251, c.anchor), c.expected) << c.anchor;
}

TEST_F(WindowPlacementTest, SmoothResizeEndsAtTheAnchoredTarget)
{
    QWidget* w = window(QRect(100, 200, 300, 200));
    // Each call starts from the rectangle the one before left. Shrinking by 100 each way with the
    // bottom right corner held moves the top left from (100, 200) to (200, 300). The result must
    // be in place when the call returns.
    SmoothResize(w, 200, 100, AnchorBottomRight);
    EXPECT_EQ(w->geometry(), QRect(200, 300, 200, 100));
    SmoothResize(w, 400, 300, AnchorTopCentre);
    EXPECT_EQ(w->geometry(), QRect(100, 300, 400, 300));
    SmoothResize(w, 250, 150, 12);
    EXPECT_EQ(w->geometry(), QRect(100, 300, 250, 150));
    EXPECT_THROW(SmoothResize(nullptr, 1, 1, 0), NilObjectException);
}

TEST_F(WindowPlacementTest, SmoothMovementEndsAtTheTargetShownOrHidden)
{
    for (bool shown : { true, false }) {
        QWidget* w = window(QRect(100, 200, 300, 200), shown);
        // The numbers are top, left, width and height, and the top is the outer one that TopTB
        // gives.
        SmoothMovement(w, 50, 60, 320, 240);
        EXPECT_EQ(TopTB(w), 50);
        EXPECT_EQ(w->geometry().left(), 60);
        EXPECT_EQ(w->geometry().size(), QSize(320, 240));
        EXPECT_EQ(w->isVisible(), shown);
    }
}

TEST_F(WindowPlacementTest, OuterTopAndBounds)
{
    QWidget* w = window(QRect(100, 200, 300, 200));
    const int top = w->geometry().top();
    SetTopTB(w, TopTB(w));
    EXPECT_EQ(w->geometry().top(), top);
    SetTopTB(w, 80);
    EXPECT_EQ(TopTB(w), 80);
    EXPECT_EQ(w->geometry().top(), 80 + GetWindowToolbarHeight(w));
    // The order is top, left, bottom, right. The last two are compared with sums because QRect's
    // own bottom() and right() lie one pixel short of the edge.
    const std::array<int, 4> b = WindowBounds(w);
    const QRect frame = w->frameGeometry();
    EXPECT_EQ(b,
        (std::array<int, 4> {
            frame.top(), frame.left(), frame.top() + frame.height(), frame.left() + frame.width() }));
    EXPECT_THROW(WindowBounds(nullptr), NilObjectException);
    EXPECT_THROW(TopTB(nullptr), NilObjectException);
}

// The frame a window manager adds (a title bar of 20 pixels, borders of 1
// and a 5-pixel grip below, as openbox draws a window that can be resized)
// lies wholly within the screen, the content inside it.
TEST_F(WindowPlacementTest, TheWholeFrameIsKeptWithinTheArea)
{
    const QMargins frame(1, 20, 1, 5);
    const QRect screen(0, 0, 1280, 800);
    struct Case {
        const char* what;
        QRect content;
        QSize minimum;
        QRect expected;
    };
    // The frame adds 20 above and 5 below. Content at 625 with height 180 would end at 810 with
    // its grip, so it moves up 10 to 615. A height of 790 needs 815 of the 800 there are, so it is
    // cut to 775, unless the minimum, 780 in the last case, forbids that.
    const Case cases[] = {
        { "fits with its frame", QRect(336, 245, 610, 369), QSize(), QRect(336, 245, 610, 369) },
        { "the frame below the bottom", QRect(337, 625, 710, 180), QSize(), QRect(337, 615, 710, 180) },
        { "content on the bottom right corner", QRect(775, 193, 505, 607), QSize(),
            QRect(774, 188, 505, 607) },
        { "the title bar above the top", QRect(100, 5, 400, 300), QSize(), QRect(100, 20, 400, 300) },
        { "the border past the left", QRect(0, 300, 400, 300), QSize(), QRect(1, 300, 400, 300) },
        { "taller than the screen with its frame", QRect(100, 100, 500, 790), QSize(200, 200),
            QRect(100, 20, 500, 775) },
        { "no smaller than its minimum", QRect(100, 100, 500, 790), QSize(200, 780),
            QRect(100, 20, 500, 780) },
    };
    for (const Case& c : cases) {
        const QRect kept = WhollyWithin(c.content, frame, screen, c.minimum);
        EXPECT_EQ(kept, c.expected) << c.what;
        // At a height of 780 the frame needs 805 pixels and cannot fit, so that case is left out
        // of this check.
        if (kept.height() + 25 <= screen.height()) {
            EXPECT_TRUE(screen.contains(kept.marginsAdded(frame))) << c.what;
        }
    }
    // No window manager: no frame, the content alone.
    EXPECT_EQ(
        WhollyWithin(QRect(337, 625, 710, 180), QMargins(), screen, QSize()), QRect(337, 620, 710, 180));
}

TEST(WindowSystemChoice, XcbWhenADisplayIsThereAndNothingIsChosen)
{
    // The environment belongs to the whole process, so both variables are saved here and put back
    // at the end.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("DISPLAY", ":9");
    ChooseWindowSystem();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ChooseWindowSystem();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    ChooseWindowSystem();
    EXPECT_TRUE(qgetenv("QT_QPA_PLATFORM").isEmpty());
    qputenv("QT_QPA_PLATFORM", platform);
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
}

} // namespace
