/*
 * Drives the window placement functions on real xcb windows and checks the outcome twice: in the
 * geometry Qt holds and, in many of the tests, in the pixels the X server shows. A made-up screen
 * list stands in for the real one, so the expected places are plain arithmetic on its rectangles.
 * The fixture puts that list and its error handlers in place before each test and takes them out
 * afterwards. Tests of moving or resizing open a painted window exactly where they ask, then call
 * the function; tests of opening let the placement on show act and read where the window landed.
 */
#include "services/appearance.h"
#include "services/desktop/desktop_services.h"
#include "services/desktop/window_placement.h"
#include "services/error_reporter.h"
#include "services/globals.h"

#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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

// Compared exactly with what the server shows, so it has to differ from the screen's background
// and needs a display with eight bits to a channel.
const QColor kPaint(0x12, 0xA4, 0x56);

// Keeps the process-wide placement and error settings the same at the start of each test, and
// fails a test in which the program reported an error or asked to quit.
class X11PlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ErrorReporter::resetForTests();
        ErrorReporter::setQuitHandler([](int) { ADD_FAILURE() << "the program would have quit"; });
        // The handler writes into this fixture, which lives for one test only, so TearDown resets
        // the reporter before the fixture goes.
        ErrorReporter::setPresenter([this](const QString&, const QString& message) { reported << message; });
        DesktopServices::install();
        setScreenListSource([] { return kScreens; });
        Appearance::limitWindowPosition = true;
    }
    void TearDown() override
    {
        setScreenListSource({});
        // The windows go while the handlers still stand, so an error reported as they are
        // destroyed is still collected for the check at the end.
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
        // Shown where the test wants it, as if dragged there: a window
        // would otherwise open wholly on its screen.
        w->setGeometry(content);
        // Off only around this one show: windows a test shows by itself afterwards are placed as
        // the program places them.
        setPlaceOnShow(false);
        w->show();
        setPlaceOnShow(true);
        // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // The fixture owns the window; the pointer handed back is good until TearDown clears the
        // list.
        windows.push_back(std::move(w));
        return windows.back().get();
    }

    // The colour the X server shows at a point of the screen.
    static QColor shown(const QPoint& at)
    {
        // Window 0 is the whole screen, so this reads what is really displayed there, whichever
        // window it belongs to. A failed grab gives an invalid colour, which never equals kPaint:
        // it fails a point of inside but passes a point of outside.
        const QImage pixel = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
        return pixel.isNull() ? QColor() : QColor(pixel.pixel(0, 0));
    }
    // Waits until the server shows the window's colour at every point of
    // inside and not at any point of outside.
    static bool showsOnlyAt(const QList<QPoint>& inside, const QList<QPoint>& outside)
    {
        // The server moves and repaints some time after the call that asked for it, so the points
        // are polled for up to three seconds. All of them must hold in the same pass; an old place
        // not yet cleared only means another try.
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
    // Checked before the move as well, so that the later check proves a change: the window's right
    // edge is at x = 50 here and at x = 100 afterwards, between the points 95 and 105.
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
    // A window already on the limit must stay there: a second call moves it no further.
    limitPosition(w);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(300, 1020));
}

TEST_F(X11PlacementTest, AWindowOnTwoScreensBelongsToTheLargerPart)
{
    QWidget* w = window(QRect(700, 400, 400, 300));
    // It spans x = 700 to 1100, with 100 pixels on the left screen and 300 on the right, hence
    // screen 1. Enough of it is in reach there, so limitPosition leaves it alone.
    EXPECT_EQ(screenNumber(w), 1);
    limitPosition(w);
    EXPECT_EQ(w->geometry().topLeft(), QPoint(700, 400));
    // Above both screens it overlaps none: it belongs to the main screen.
    w->setGeometry(QRect(1450, -400, 400, 300));
    EXPECT_EQ(screenNumber(w), 0);
    limitPosition(w);
    // Both limits of the main screen act at once: 100 pixels stay in view at the right edge (800 -
    // 100 = 700), and the top may rise above the available area by half the height (30 - 150 =
    // -120). The window then ends at y = 180, just above the outside point at 185.
    EXPECT_EQ(w->geometry().topLeft(), QPoint(700, -120));
    EXPECT_TRUE(showsOnlyAt({ { 710, 5 }, { 1095, 170 } }, { { 710, 185 } }));
}

TEST_F(X11PlacementTest, SmoothResizeKeepsTheBottomRightCorner)
{
    QWidget* w = window(QRect(200, 200, 300, 200));
    SmoothResize(w, 200, 100, AnchorBottomRight);
    // The right edge stays at 200 + 300 = 500 and the bottom at 200 + 200 = 400, so a size of 200
    // by 100 puts the top left at (300, 300).
    EXPECT_EQ(w->geometry(), QRect(300, 300, 200, 100));
    EXPECT_TRUE(showsOnlyAt({ { 305, 305 }, { 495, 395 } }, { { 250, 250 }, { 295, 350 } }));
}

TEST_F(X11PlacementTest, SmoothMovementEndsAtTheTarget)
{
    QWidget* w = window(QRect(100, 100, 200, 150));
    // The arguments run top, left, width, height. The top counts from above the toolbar, so the
    // content starts ToolbarHeight lower, while the height is that of the content alone.
    SmoothMovement(w, 600, 900, 320, 240);
    EXPECT_EQ(TopTB(w), 600);
    EXPECT_EQ(w->geometry(), QRect(900, 600 + ToolbarHeight(w), 320, 240));
    EXPECT_TRUE(showsOnlyAt({ { 905, 605 + ToolbarHeight(w) }, { 1215, 835 } }, { { 150, 150 } }));
    // Reading the top and setting it again must not shift the window, which it would if only one
    // of the two counted the toolbar.
    SetTopTB(w, TopTB(w));
    EXPECT_EQ(w->geometry().top(), 600 + ToolbarHeight(w));
}

TEST_F(X11PlacementTest, ResetCentresOnTheMainScreen)
{
    QWidget* w = window(QRect(1000, 700, 500, 400));
    w->setMinimumSize(250, 150);
    // The order shows in the result: 500 by 400 is centred at x = (800 - 500) / 2 = 150 and y = 30
    // + (1140 - 400) / 2 = 400, and only then does the window shrink to its minimum, keeping that
    // top left.
    ResetAllWindows();
    // Centred in (0, 30, 800, 1140) from 500 by 400, then 250 by 150.
    EXPECT_EQ(w->geometry(), QRect(150, 400, 250, 150));
    EXPECT_TRUE(showsOnlyAt({ { 155, 405 }, { 395, 545 } }, { { 1100, 800 } }));
}

// One screen of the given size with a 30-pixel panel on top.
QList<ScreenArea> oneScreen(QSize size)
{
    return { { QRect(QPoint(0, 0), size), QRect(0, 30, size.width(), size.height() - 30) } };
}

TEST_F(X11PlacementTest, EveryWindowOpensWhollyOnItsScreenAtEverySize)
{
    struct Kind {
        const char* what;
        QRect asked;
        QSize minimum;
    };
    const Kind kinds[] = {
        { "beside a window, over the right edge", QRect(955, 225, 505, 600), QSize(160, 135) },
        { "over the bottom edge", QRect(300, 700, 400, 300), QSize() },
        { "under the panel", QRect(200, 0, 400, 300), QSize() },
        { "taller than the screen", QRect(100, 100, 500, 2000), QSize(200, 200) },
        { "wholly off to the left", QRect(-3000, 100, 300, 200), QSize() },
    };
    for (const QSize size : { QSize(1280, 800), QSize(1024, 768) }) {
        // The size is captured by value because the source is kept and called later, when windows
        // are shown.
        setScreenListSource([size] { return oneScreen(size); });
        const QRect available = oneScreen(size).first().available;
        for (const Kind& kind : kinds) {
            // Made here and not by window(), which would switch off the placement on show that
            // this test is about.
            QWidget w;
            if (kind.minimum.isValid())
                w.setMinimumSize(kind.minimum);
            w.setGeometry(kind.asked);
            w.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
            // Being wholly inside can take a smaller size too: the window 2000 high has to shrink
            // to fit the 770 or 738 pixels below the panel.
            EXPECT_TRUE(available.contains(w.geometry()))
                << kind.what << " at " << size.width() << "x" << size.height() << ": " << w.geometry().x()
                << "," << w.geometry().y() << " " << w.width() << "x" << w.height();
        }
    }
}

TEST_F(X11PlacementTest, ASheetOpensCentredOverItsWindow)
{
    QWidget* parent = window(QRect(50, 200, 610, 369));
    for (const QSize sheetSize : { QSize(340, 100), QSize(530, 300) }) {
        // Qt::Window makes the child a top-level window of its own; without it the sheet would be
        // drawn inside its parent.
        QWidget sheet(parent, Qt::Window);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.resize(sheetSize);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        // One pixel of slack, as the centre of a rectangle is rounded to whole pixels.
        EXPECT_LE(std::abs(sheet.geometry().center().x() - parent->geometry().center().x()), 1);
        EXPECT_LE(std::abs(sheet.geometry().center().y() - parent->geometry().center().y()), 1);
    }
}

// A sheet whose size comes only once it shows (its layout settles on a
// control that grows after the show) is placed for that size: centred over
// its window and wholly on the screen, low as its window stands.
TEST_F(X11PlacementTest, ASheetWhoseSizeComesLateIsCentredForItWhollyOnTheScreen)
{
    QWidget* parent = window(QRect(50, 600, 610, 369));
    QWidget sheet(parent, Qt::Window);
    sheet.setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(&sheet);
    auto* content = new QWidget(&sheet);
    content->setMinimumSize(200, 100);
    layout->addWidget(content);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // Growing from an unchanged top would run off the screen: a sheet 100 high centred on y = 784
    // starts at 734, and 560 more reaches 1294, past the available bottom of 1170. So the sheet
    // has to be placed again for its new size.
    content->setMinimumSize(480, 560);
    ASSERT_TRUE(QTest::qWaitFor([&sheet] { return sheet.height() >= 560; }, 3000));
    const QRect available = kScreens.first().available;
    EXPECT_TRUE(available.contains(sheet.geometry())) << sheet.geometry().x() << "," << sheet.geometry().y()
                                                      << " " << sheet.width() << "x" << sheet.height();
    EXPECT_LE((sheet.geometry().center() - parent->geometry().center()).manhattanLength(), 2)
        << sheet.geometry().x() << "," << sheet.geometry().y() << " " << sheet.width() << "x"
        << sheet.height();

    // Moved by the program, it keeps its place as it grows again.
    sheet.move(sheet.pos() + QPoint(-40, -30));
    const QPoint moved = sheet.pos();
    // Growth after a move by the program must not centre the sheet again, or it would jump away
    // from where it was put.
    content->setMinimumSize(500, 580);
    ASSERT_TRUE(QTest::qWaitFor([&sheet] { return sheet.height() >= 580; }, 3000));
    EXPECT_EQ(sheet.pos(), moved);
}

TEST_F(X11PlacementTest, ADialogOpensCentredOverItsWindowOrItsScreen)
{
    // A message that sizes itself as it shows and the file dialog, each a
    // child of the window it speaks for, application-modal; a message of no
    // window on the main screen. Another window is shown first, as the
    // program always has one.
    QWidget* over = window(QRect(900, 300, 610, 500));
    const QRect mainScreen = kScreens.first().available;
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QDialog>()> make;
        QPoint centre;
    };
    const Case cases[] = {
        { "a message of the window",
            [over] {
                auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("GlimWaver"),
                    QStringLiteral("No web browser could be opened."), QMessageBox::Ok, over);
                box->setInformativeText(
                    QStringLiteral("A second, longer line that widens the box as it shows."));
                return box;
            },
            over->geometry().center() },
        { "the file dialog of the window",
            [over] {
                auto dialog = std::make_unique<QFileDialog>(over, QStringLiteral("Add Picture File(s)"));
                // Qt's own dialog is asked for, so that the widget measured below is the one on
                // the screen.
                dialog->setOption(QFileDialog::DontUseNativeDialog, true);
                return dialog;
            },
            over->geometry().center() },
        { "a message of no window",
            [] {
                return std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("GlimWaver"),
                    QStringLiteral("A recording was cut short."), QMessageBox::Ok);
            },
            mainScreen.center() },
    };
    for (const Case& c : cases) {
        // Built just before it shows and destroyed at the end of each round, so no earlier dialog
        // is open when the next one is placed. As a child it leaves its parent's list when
        // destroyed, so it is not deleted twice.
        const std::unique_ptr<QDialog> dialog = c.make();
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << c.what;
        EXPECT_LE((dialog->geometry().center() - c.centre).manhattanLength(), 2)
            << c.what << " at " << dialog->geometry().x() << "," << dialog->geometry().y() << " "
            << dialog->width() << "x" << dialog->height();
    }
}

TEST_F(X11PlacementTest, AWindowWithoutAPlaceOpensOverTheFrontWindow)
{
    QWidget* front = window(QRect(200, 300, 600, 400));
    QWidget w;
    w.resize(280, 155);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Neither a parent nor a position is given here, only a size, so the front window decides the
    // place.
    EXPECT_EQ(w.geometry().center(), front->geometry().center());
}

TEST_F(X11PlacementTest, ACompanionOpensBesideItsWindowWhereThereIsRoom)
{
    setScreenListSource([] { return oneScreen(QSize(1280, 800)); });
    struct Case {
        const char* what;
        QRect companion;
        QPoint expected;
    };
    // The list is 280 wide and stands 10 pixels from its companion. Right of the first: 630 + 280
    // + 10 = 920, ending at 1200 of 1280. The second would end at 1470, so it goes left: 900 - 10
    // - 280 = 610. The third fits on neither side and is pushed back to 1280 - 280 = 1000, over
    // its companion.
    const Case cases[] = {
        { "room on the right", QRect(630, 100, 280, 200), QPoint(920, 100) },
        { "none on the right", QRect(900, 100, 280, 200), QPoint(610, 100) },
        { "none on either side", QRect(100, 100, 1000, 200), QPoint(1000, 100) },
    };
    for (const Case& c : cases) {
        QWidget* companion = window(c.companion);
        QWidget list;
        list.resize(280, 155);
        placeBeside(&list, companion);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        EXPECT_EQ(list.geometry().topLeft(), c.expected) << c.what;
        companion->hide();
    }
}

TEST_F(X11PlacementTest, ASmallerScreenBringsTheShownWindowsBack)
{
    QWidget* w = window(QRect(300, 200, 400, 300));
    w->setGeometry(QRect(1100, 700, 400, 300));
    setScreenListSource([] { return oneScreen(QSize(1024, 768)); });
    keepWindowsOnScreens();
    // Brought back whole, unlike limitPosition, which is content with a part in view: 1024 - 400 =
    // 624 and 768 - 300 = 468, with the size unchanged.
    EXPECT_EQ(w->geometry(), QRect(624, 468, 400, 300));
    EXPECT_TRUE(showsOnlyAt({ { 630, 475 }, { 1020, 765 } }, { { 1300, 900 } }));
}

} // namespace
