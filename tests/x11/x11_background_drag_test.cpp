#include "program_on_x_server.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#ifdef GLIMWAVER_HAVE_XCB
#include <xcb/xcb.h>
#endif

// Every window that moves by its background, dragged there on a fresh
// account with the mouse of the X server itself, under a window manager
// that frames the windows (openbox) and with none: a click moves nothing
// and leaves the next click to the program; a drag begun after a click
// elsewhere in the window moves the window with the pointer, and a drag on
// past the top of the screen leaves the window's title bar on the screen.
// Mood Colors, once dragged, keeps its place as the moods change.
namespace {

#if defined(GLIMWAVER_HAVE_XCB) && defined(GLIMWAVER_HAVE_XCB_XTEST)

// Qt's drag distance where the desktop sets none: how far the pointer goes
// with the button held before a drag begins.
constexpr int kDragDistance = 10;

// A window of the program and where to drag it: points in its window (the
// main window's below its menu bar), the first where it is clicked before,
// the second where the drag begins, neither on a control; and the
// pointer's steps, away from the screen's edges.
struct DraggedWindow {
    const char* name;
    // Its shortcut, pressed in the main window; for About the keys in the
    // open File menu; none for the main window itself.
    const char* keys;
    const char* title; // the start of its title
    QPoint click;
    QPoint press;
    QPoint step { -8, -5 };
    // Sized anew for each mood (Mood Colors, a row per note slot): after
    // its drag, ten moods go by under it.
    bool sizedByMood = false;
};

const DraggedWindow kDraggedWindows[] = {
    // The top panel where no control is, after a click on the bottom bar.
    { "the main window by its top panel", "", "GlimWaver", { 120, 335 }, { 300, 58 }, { -8, 5 } },
    // The information panel's first line (its own X window, where the
    // ticker draws), after a click on the bottom bar.
    { "the main window by its information panel", "", "GlimWaver", { 120, 335 }, { 300, 18 }, { -8, 5 } },
    { "Volumes & Tempo", "ctrl+8", "Volumes & Tempo", { 8, 40 }, { 100, 164 } },
    // The toolbar's space between its page items, then the page where the
    // timing line's controls are not.
    { "the mood editor", "ctrl+2", "Edit", { 360, 47 }, { 60, 224 } },
    { "Piano Keyboard", "ctrl+7", "Piano Keyboard", { 250, 45 }, { 255, 75 } },
    { "Audio Record", "ctrl+6", "Audio Record", { 380, 30 }, { 250, 135 } },
    // The body beside the buttons, then the header.
    { "the mini controller", "ctrl+9", "Mini Control Window", { 6, 60 }, { 75, 7 } },
    { "Chimes", "ctrl+4", "Chimes", { 20, 20 }, { 64, 150 } },
    { "Mood Colors", "ctrl+5", "Mood Colors", { 20, 20 }, { 150, 50 }, { -8, -5 }, true },
    // The black beside the picture, then the picture.
    { "the picture window", "ctrl+b", "Picture Window", { 10, 120 }, { 140, 150 } },
    { "the picture list", "alt+b", "Picture List", { 265, 155 }, { 80, 155 } },
    { "Preferences", "ctrl+comma", "Preferences", { 15, 30 }, { 110, 310 } },
    // File > About GlimWaver, four items up from the menu's end.
    { "About", "Up Up Up Up Return", "About", { 20, 20 }, { 140, 200 } },
};

// Under a window manager (true) or with none.
class BackgroundDragTest : public ProgramOnXServer, public ::testing::WithParamInterface<bool> {
protected:
    // The window's frame now (empty once it has gone).
    QRect placeOf(xcb_window_t id) const
    {
        for (const ShownWindow& w : server->windows())
            if (w.id == id)
                return w.place;
        return {};
    }
    std::optional<ShownWindow> shown(xcb_window_t id) const
    {
        for (const ShownWindow& w : server->windows())
            if (w.id == id)
                return w;
        return std::nullopt;
    }
    // The frame's place once it stays put (the window manager places a
    // window again once it knows its frame, and moves it with the pointer
    // as the motion reaches it).
    QRect settledPlace(xcb_window_t id) const
    {
        QRect place = placeOf(id);
        int same = 0;
        QElapsedTimer waited;
        waited.start();
        while (same < 3 && waited.elapsed() < kWindowMs) {
            QThread::msleep(100);
            const QRect now = placeOf(id);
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
    // The window's close box, as the window manager's title bar (or a
    // taskbar) asks for it.
    void closeBox(const ShownWindow& w)
    {
        server->askToClose(w.client);
        EXPECT_TRUE(server->gone(w.id)) << w.title.toStdString() << " did not close\n" << state();
    }
    // The window as a person opens it: by its shortcut, or About from the
    // File menu.
    std::optional<ShownWindow> openWindow(const DraggedWindow& row)
    {
        const QString title = QString::fromLatin1(row.title);
        if (title != QLatin1String("About"))
            return open(main, QString::fromLatin1(row.keys), title);
        EXPECT_TRUE(giveKeyboard(main));
        click(main.content.topLeft() + QPoint(15, 10));
        server->menuShown(kWindowMs / 4);
        xdotool(
            QStringList { QStringLiteral("key") } + QString::fromLatin1(row.keys).split(QLatin1Char(' ')));
        return server->waitFor(title);
    }
    // A click elsewhere in the window, then a drag from its background in
    // the row's small steps, then on past the top of the screen, and the
    // button let go.
    void dragByItsBackground(const DraggedWindow& row, const ShownWindow& w)
    {
        const QRect screen(QPoint(0, 0), kScreen);
        const QRect before = settledPlace(w.id);
        quickClick(in(w, row.click));
        ASSERT_EQ(where(placeOf(w.id)), where(before)) << "a click moved it";

        const QPoint step = row.step;
        const int steps = 6;
        QPoint pointer = in(w, row.press);
        server->pointerTo(pointer);
        server->leftButton(true);
        for (int i = 0; i < steps; ++i) {
            pointer += step;
            server->pointerTo(pointer);
            QThread::msleep(30);
        }
        const QPoint moved = settledPlace(w.id).topLeft() - before.topLeft();
        const QPoint behind = step * steps - moved;
        EXPECT_LE(behind.manhattanLength(), kDragDistance + step.manhattanLength())
            << "the pointer went " << steps * step.x() << "," << steps * step.y() << "; the window "
            << moved.x() << "," << moved.y() << "\n"
            << table(server->windows());

        while (pointer.y() > 0) {
            pointer.setY(std::max(0, pointer.y() - 40));
            server->pointerTo(pointer);
            QThread::msleep(30);
        }
        server->leftButton(false);
        const QRect after = settledPlace(w.id);
        EXPECT_TRUE(screen.contains(after) && after.top() == screen.top())
            << "dragged past the top of the screen, it is at " << where(after) << ", not at the top with its "
            << "title bar on the screen\n"
            << table(server->windows());
    }

    // The window, left at the top of the screen by its drag, dragged down
    // again to the screen's middle, then Next Mood pressed ten times in the
    // main window: each mood sizes it anew for its note slots, and its frame
    // keeps its top-left corner; closed and opened again by its key, twice
    // over, it opens there too. It is left closed.
    void keepsItsPlaceAsMoodsChange(const DraggedWindow& row, const ShownWindow& w)
    {
        QPoint pointer = in(w, row.press);
        server->pointerTo(pointer);
        server->leftButton(true);
        for (int i = 0; i < 6; ++i) {
            pointer += QPoint(0, 50);
            server->pointerTo(pointer);
            QThread::msleep(30);
        }
        server->leftButton(false);
        const QRect before = settledPlace(w.id);
        ASSERT_GT(before.top(), 0) << "the drag down did not move it\n" << table(server->windows());
        ASSERT_TRUE(giveKeyboard(main));
        QStringList keys { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100") };
        for (int i = 0; i < 10; ++i)
            keys << QStringLiteral("ctrl+Right");
        xdotool(keys);
        EXPECT_EQ(where(settledPlace(w.id)), where(before)) << "ten mood changes moved it\n"
                                                            << table(server->windows());
        xcb_window_t id = w.id;
        for (int i = 0; i < 2; ++i) {
            press(main, QString::fromLatin1(row.keys));
            ASSERT_TRUE(server->gone(id)) << "it did not close\n" << state();
            const std::optional<ShownWindow> again
                = open(main, QString::fromLatin1(row.keys), QString::fromLatin1(row.title));
            ASSERT_TRUE(again) << "it did not open again\n" << state();
            id = again->id;
            EXPECT_EQ(where(settledPlace(id)), where(before)) << "closed and opened again, it moved\n"
                                                              << table(server->windows());
        }
        press(main, QString::fromLatin1(row.keys));
        EXPECT_TRUE(server->gone(id)) << "it did not close\n" << state();
    }

    static constexpr QSize kScreen { 1280, 800 };
};

TEST_P(BackgroundDragTest, EveryWindowFollowsThePointerAndKeepsItsTitleBarOnTheScreen)
{
    const bool windowManager = GetParam();
    if (windowManager && lacks("openbox"))
        GTEST_SKIP() << "openbox is needed";
    ASSERT_TRUE(startShown(kScreen, windowManager));
    const QRect before = settledPlace(main.id);
    ASSERT_TRUE(giveKeyboard(main));

    // A click on the information panel, then one on the File menu's title:
    // the window stays where it was and the menu opens.
    quickClick(in(main, { 300, 18 }));
    click(main.content.topLeft() + QPoint(15, 10));
    const bool menu = server->menuShown(kWindowMs / 4);
    EXPECT_TRUE(menu) << "the File menu did not open\n" << state();
    EXPECT_EQ(where(settledPlace(main.id)), where(before)) << "the window moved";
    if (menu) {
        xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
        QElapsedTimer waited;
        waited.start();
        while (server->menuShown(0) && waited.elapsed() < kWindowMs)
            QThread::msleep(50);
    }
    // A click on the top panel where no control is, then the pointer off
    // the window: the window stays.
    const QPoint panel = in(main, { 300, 58 });
    quickClick(panel);
    for (int i = 1; i <= 10; ++i) {
        server->pointerTo(panel + QPoint(0, 40 * i));
        QThread::msleep(30);
    }
    EXPECT_EQ(where(settledPlace(main.id)), where(before)) << "the window moved";

    for (const DraggedWindow& row : kDraggedWindows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(findMain());
        if (*row.keys == '\0') {
            dragByItsBackground(row, main);
            continue;
        }
        const std::optional<ShownWindow> w = openWindow(row);
        ASSERT_TRUE(w) << "it did not open\n" << state();
        dragByItsBackground(row, *w);
        if (row.sizedByMood)
            if (const std::optional<ShownWindow> now = shown(w->id))
                keepsItsPlaceAsMoodsChange(row, *now);
        if (const std::optional<ShownWindow> now = shown(w->id))
            closeBox(*now);
    }
    ASSERT_TRUE(findMain());
    EXPECT_TRUE(quit());
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, BackgroundDragTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& row) {
        return std::string(row.param ? "UnderOpenbox" : "WithoutAWindowManager");
    });

#endif

} // namespace
