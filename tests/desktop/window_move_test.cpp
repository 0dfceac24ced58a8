#include "services/desktop/window_move.h"
#include "services/desktop/window_placement.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace GlobalMethods;

// Where a dragged frame of 400 by 300 with a 20-pixel title bar stays on an
// area of 1440 by 878 below a 22-pixel panel: its title bar on the area,
// at least 100 pixels of its width on it.
TEST(TitleBarKeptOn, TheTitleBarStaysOnTheArea)
{
    const QRect area(0, 22, 1440, 878);
    const struct {
        const char* what;
        QPoint asked;
        QPoint kept;
    } cases[] = {
        { "within", { 300, 200 }, { 300, 200 } },
        { "above the top", { 300, -57 }, { 300, 22 } },
        { "below the bottom", { 300, 950 }, { 300, 880 } },
        { "off the left", { -380, 200 }, { -300, 200 } },
        { "off the right", { 1400, 200 }, { 1340, 200 } },
        { "past a corner", { -5000, -5000 }, { -300, 22 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TitleBarKeptOn(QRect(c.asked, QSize(400, 300)), 20, area), c.kept);
    }
    // A window narrower than the width kept stays wholly on the area.
    EXPECT_EQ(TitleBarKeptOn(QRect(-100, 200, 60, 40), 20, area), QPoint(0, 200));
}

// The window is kept on the screen the pointer is on: on a second screen
// that reaches higher than the main one, its top can go higher too.
TEST(DragWindowTo, KeepsTheTitleBarOnTheScreenUnderThePointer)
{
    setScreenListSource([] {
        return QList<ScreenArea> { { QRect(0, 0, 1440, 900), QRect(0, 22, 1440, 878) },
            { QRect(1440, -100, 1280, 1024), QRect(1440, -100, 1280, 990) } };
    });
    auto window = std::make_unique<QWidget>();
    window->setGeometry(200, 200, 300, 200);
    window->show();
    const int titleBar = window->geometry().top() - window->frameGeometry().top();
    DragWindowTo(window.get(), QPoint(300, -400), QPoint(400, 0));
    EXPECT_EQ(window->pos(), QPoint(300, 22));
    DragWindowTo(window.get(), QPoint(1600, -400), QPoint(1700, 0));
    EXPECT_EQ(window->pos(), QPoint(1600, -100));
    DragWindowTo(window.get(), QPoint(1600, 2000), QPoint(1700, 800));
    EXPECT_EQ(window->pos(), QPoint(1600, -100 + 990 - std::max(titleBar, 1)));
    setScreenListSource({});
}

} // namespace
