#include "program_on_x_server.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <string>

// The main window dragged by its background, on a fresh account under a
// window manager that frames the windows (openbox), with the mouse of the X
// server itself: a click there moves nothing and leaves the next click to
// the program; a drag moves the window with the pointer.
namespace {

#if defined(GLIMWAVER_HAVE_XCB) && defined(GLIMWAVER_HAVE_XCB_XTEST)

// Qt's drag distance where the desktop sets none: how far the pointer goes
// with the button held before a drag begins.
constexpr int kDragDistance = 10;

class BackgroundDragTest : public ProgramOnXServer {
protected:
    // The main window's frame now.
    QRect mainPlace() const
    {
        for (const ShownWindow& w : server->windows())
            if (w.id == main.id)
                return w.place;
        return {};
    }
    // The frame's place once it stays put (the window manager places a
    // window again once it knows its frame, and moves it with the pointer
    // as the motion reaches it).
    QRect settledPlace() const
    {
        QRect place = mainPlace();
        int same = 0;
        QElapsedTimer waited;
        waited.start();
        while (same < 3 && waited.elapsed() < kWindowMs) {
            QThread::msleep(100);
            const QRect now = mainPlace();
            same = now == place ? same + 1 : 0;
            place = now;
        }
        return place;
    }
    // The place's top-left corner, as a failure shows it.
    static std::string where(const QRect& place)
    {
        return std::to_string(place.x()) + "," + std::to_string(place.y());
    }
    // A point of the main window's content, on the screen.
    QPoint inContent(QPoint at) const
    {
        return QPoint(main.content.left(), main.content.bottom() + 1 - kMainContentHeight) + at;
    }
    // A quick click: the press and the release reach the server together,
    // before the program has handled the press; then the hand rests a
    // moment, as a person's does between a click and the next move.
    void quickClick(QPoint at)
    {
        server->pointerTo(at);
        server->leftButton(true);
        server->leftButton(false);
        QThread::msleep(200);
    }
};

// A click on the background, then a click on the File menu's title: the
// window stays where it was and the menu opens. A click on another part of
// the background, then the pointer away: the window stays. Then a press
// there, a move in small steps and a release: the window follows the
// pointer from where the drag began (the window manager moves it on from
// there; the way before, the drag distance and at most one step, stays
// behind).
TEST_F(BackgroundDragTest, AClickOnTheBackgroundMovesNothingAndADragMovesTheWindow)
{
    if (lacks("openbox"))
        GTEST_SKIP() << "openbox is needed";
    ASSERT_TRUE(startFramed(QSize(1280, 800)));
    const QRect before = settledPlace();
    ASSERT_TRUE(findMain());
    // The window in use: a click on its title bar gives it the keyboard.
    quickClick(QPoint(main.place.center().x(), (main.place.top() + main.content.top()) / 2));
    ASSERT_TRUE(server->focused(main.client, kWindowMs)) << state();

    // The information panel's first line (the mood's name), then File.
    quickClick(inContent({ 300, 18 }));
    click(main.content.topLeft() + QPoint(15, 10));
    const bool menu = server->menuShown(kWindowMs / 4);
    EXPECT_TRUE(menu) << "the File menu did not open\n" << state();
    EXPECT_EQ(where(settledPlace()), where(before)) << "the window moved";
    if (menu) {
        xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
        QElapsedTimer waited;
        waited.start();
        while (server->menuShown(0) && waited.elapsed() < kWindowMs)
            QThread::msleep(50);
    }

    // The top panel where no control is, then the pointer off the window.
    const QPoint panel = inContent({ 300, 58 });
    quickClick(panel);
    for (int i = 1; i <= 10; ++i) {
        server->pointerTo(panel + QPoint(0, 40 * i));
        QThread::msleep(30);
    }
    EXPECT_EQ(where(settledPlace()), where(before)) << "the window moved";

    const QPoint step(5, 3);
    const int steps = 18;
    QPoint pointer = panel;
    server->pointerTo(pointer);
    server->leftButton(true);
    for (int i = 0; i < steps; ++i) {
        pointer += step;
        server->pointerTo(pointer);
        QThread::msleep(30);
    }
    settledPlace(); // the window manager has followed the last step
    server->leftButton(false);
    const QPoint moved = settledPlace().topLeft() - before.topLeft();
    const QPoint behind = step * steps - moved;
    EXPECT_TRUE(behind.x() >= 0 && behind.y() >= 0
        && behind.manhattanLength() <= kDragDistance + step.manhattanLength())
        << "the pointer went " << steps * step.x() << "," << steps * step.y() << "; the window " << moved.x()
        << "," << moved.y() << "\n"
        << table(server->windows());
    EXPECT_TRUE(quit());
}

#endif

} // namespace
