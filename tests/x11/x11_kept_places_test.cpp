#include "program_on_x_server.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

// Every window that keeps a place, on a fresh account, as a person uses it:
// opened by its shortcut, dragged by its background, closed by its close
// box and opened again five times, and the program quit and started again
// three times. Each comes back with its frame (the title bar and borders
// the window manager says it puts round the window) where it was, to the
// pixel, and wholly on the screen; so does each as it first opened, after
// one more quit and start. Under openbox on a small laptop's screen (where
// the editor opens at the top right), under GNOME's mutter on a full-HD one
// (which tells a window's frame only once it has mapped it), and with no
// window manager, where a window is its own frame.
namespace {

#if defined(GLIMWAVER_HAVE_XCB) && defined(GLIMWAVER_HAVE_XCB_XTEST)

// A window that keeps its place: its shortcut in the main window (none for
// the main window itself, which its close box hides and Ctrl+1 in the editor
// shows again), the start of its title, and a point of its background where
// a drag moves it (of the main window's content below its menu bar and
// toolbar).
struct KeptWindow {
    const char* name;
    const char* keys;
    const char* title;
    QPoint background;
};

// The editor first: the main window comes back from it.
const KeptWindow kKeptWindows[] = {
    { "the main window", "", "GlimWaver", { 300, 58 } },
    { "the mood editor", "ctrl+2", "Edit", { 60, 224 } },
    { "Preferences", "ctrl+comma", "Preferences", { 110, 310 } },
    { "Piano Keyboard", "ctrl+7", "Piano Keyboard", { 255, 75 } },
    { "Chimes", "ctrl+4", "Chimes", { 64, 150 } },
    { "Mood Colors", "ctrl+5", "Mood Colors", { 150, 50 } },
    { "the mini controller", "ctrl+9", "Mini Control Window", { 75, 7 } },
    { "Volumes & Tempo", "ctrl+8", "Volumes & Tempo", { 100, 164 } },
    { "the picture window", "ctrl+b", "Picture Window", { 140, 150 } },
    { "Audio Record", "ctrl+6", "Audio Record", { 250, 135 } },
};
const KeptWindow& kMainWindow = kKeptWindows[0];
const KeptWindow& kEditor = kKeptWindows[1];

// A desktop and its screen, and the test's name there.
struct Screen {
    Desktop desktop;
    QSize size;
    const char* name;
};

// Each window's frame, by its name.
using Places = std::map<std::string, QRect>;

class KeptPlacesTest : public ProgramOnXServer, public ::testing::WithParamInterface<Screen> {
protected:
    QRect screen() const { return QRect(QPoint(0, 0), GetParam().size); }
    bool managed() const { return GetParam().desktop != Desktop::None; }

    // The frame a person sees round the window.
    QRect frameOf(const ShownWindow& w) const
    {
        return w.content.marginsAdded(server->frameExtents(w.client));
    }
    static std::string where(const QRect& frame)
    {
        return std::to_string(frame.x()) + "," + std::to_string(frame.y());
    }
    // The window as it is shown now.
    std::optional<ShownWindow> shown(const KeptWindow& k)
    {
        if (&k == &kMainWindow) {
            if (!findMain())
                return std::nullopt;
            return main;
        }
        return server->waitFor(QString::fromLatin1(k.title), 0);
    }
    // The window once its frame stays put (the window manager frames a
    // window as it maps it, and the program may place it once more then).
    std::optional<ShownWindow> settled(const KeptWindow& k)
    {
        std::optional<ShownWindow> w = shown(k);
        int same = 0;
        QElapsedTimer waited;
        waited.start();
        while (w && same < 3 && waited.elapsed() < kWindowMs) {
            QThread::msleep(100);
            const std::optional<ShownWindow> now = server->now(*w);
            same = now && frameOf(*now) == frameOf(*w) ? same + 1 : 0;
            w = now;
        }
        return w;
    }

    // The window given the keyboard as a person gives it: under a window
    // manager brought to the front as a task bar brings it (clicked only
    // where that leaves the keyboard elsewhere); with none, raised and
    // clicked on its background.
    ::testing::AssertionResult activate(const ShownWindow& w, QPoint background)
    {
        server->bringToFront(w.client);
        if (managed() && server->focused(w.client, kClickAgainMs))
            return ::testing::AssertionSuccess();
        if (w.id == main.id)
            return giveKeyboard(w);
        QElapsedTimer waited;
        waited.start();
        bool focused = false;
        while (!focused && waited.elapsed() < kWindowMs) {
            click(in(w, background));
            focused = server->focused(w.client, kClickAgainMs);
        }
        if (!focused)
            return ::testing::AssertionFailure() << w.title.toStdString() << " did not take the keyboard\n"
                                                 << state();
        return ::testing::AssertionSuccess();
    }

    // Opened by its shortcut in the main window; the main window shown
    // again by Ctrl+1 in the editor.
    std::optional<ShownWindow> openKept(const KeptWindow& k)
    {
        if (&k == &kMainWindow) {
            const std::optional<ShownWindow> editor = shown(kEditor);
            if (!editor || !activate(*editor, kEditor.background))
                return std::nullopt;
            xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+1") });
            if (!server->waitFor([](const ShownWindow& w) {
                    return w.title.startsWith(QLatin1String("GlimWaver")) && w.content.height() >= 300;
                }))
                return std::nullopt;
            return settled(k);
        }
        if (!activate(main, {}))
            return std::nullopt;
        if (!open(main, QString::fromLatin1(k.keys), QString::fromLatin1(k.title)))
            return std::nullopt;
        return settled(k);
    }
    // Closed by its close box, as the window manager's title bar asks.
    void closeKept(const KeptWindow& k)
    {
        const std::optional<ShownWindow> w = shown(k);
        if (!w)
            return;
        server->askToClose(w->client);
        EXPECT_TRUE(server->gone(w->id)) << k.name << " did not close\n" << state();
    }
    void closeAllButTheMainWindow()
    {
        for (const KeptWindow& k : kKeptWindows)
            if (&k != &kMainWindow)
                closeKept(k);
    }

    // Its frame where it was, and wholly on the screen.
    void expectAt(const KeptWindow& k, const ShownWindow& w, const Places& places, const std::string& after)
    {
        const QRect frame = frameOf(w);
        EXPECT_EQ(where(frame), where(places.at(k.name))) << k.name << " came back moved " << after << "\n"
                                                          << table(server->windows());
        EXPECT_TRUE(screen().contains(frame)) << k.name << " is not wholly on the screen " << after << "\n"
                                              << table(server->windows());
    }
    // Every window shown again: those the program showed itself (at a
    // start) as they are, then the others opened by their shortcuts, then
    // the main window hidden by its close box and shown again; each where
    // it was.
    void expectAllBack(const Places& places, const std::string& after)
    {
        for (const KeptWindow& k : kKeptWindows) {
            SCOPED_TRACE(k.name);
            std::optional<ShownWindow> w = settled(k);
            if (!w)
                w = openKept(k);
            ASSERT_TRUE(w) << "it did not open " << after << "\n" << state();
            expectAt(k, *w, places, after);
        }
        SCOPED_TRACE(kMainWindow.name);
        ASSERT_TRUE(findMain());
        server->askToClose(main.client);
        ASSERT_TRUE(server->gone(main.id)) << "its close box did not hide it\n" << state();
        const std::optional<ShownWindow> again = openKept(kMainWindow);
        ASSERT_TRUE(again) << "Ctrl+1 did not show it " << after << "\n" << state();
        expectAt(kMainWindow, *again, places, after + ", hidden and shown again");
    }

    // Dragged by its background with the mouse, as far as it stays wholly
    // on the screen, and where it then is.
    std::optional<QRect> dragged(const KeptWindow& k, const ShownWindow& w)
    {
        const QRect before = frameOf(w);
        QPoint by;
        for (const int dx : { -48, 48 })
            if (screen().contains(before.translated(dx, 0)))
                by.setX(dx);
        for (const int dy : { -30, 30 })
            if (screen().contains(before.translated(by.x(), dy)))
                by.setY(dy);
        const QPoint from = in(w, k.background);
        server->pointerTo(from);
        server->leftButton(true);
        for (int i = 1; i <= 6; ++i) {
            server->pointerTo(from + by * i / 6);
            QThread::msleep(30);
        }
        server->leftButton(false);
        const std::optional<ShownWindow> now = settled(k);
        if (!now || frameOf(*now).topLeft() == before.topLeft())
            return std::nullopt;
        return frameOf(*now);
    }

    // File > Quit from the main window, then the program started again.
    ::testing::AssertionResult quitAndStart()
    {
        if (::testing::AssertionResult active = activate(main, {}); !active)
            return active;
        if (::testing::AssertionResult quitted = quit(); !quitted)
            return quitted;
        start();
        if (::testing::AssertionResult played = playing(); !played)
            return played;
        return findMain();
    }
};

TEST_P(KeptPlacesTest, EveryWindowComesBackWithItsFrameWhereItWas)
{
    if (GetParam().desktop != Desktop::None && lacks(desktopName(GetParam().desktop)))
        GTEST_SKIP() << desktopName(GetParam().desktop) << " is needed";
    ASSERT_TRUE(startShown(GetParam().size, GetParam().desktop));

    // Each window where it opens on a fresh account, back there at the next
    // start.
    Places places;
    for (const KeptWindow& k : kKeptWindows) {
        SCOPED_TRACE(k.name);
        std::optional<ShownWindow> w = &k == &kMainWindow ? settled(k) : openKept(k);
        ASSERT_TRUE(w) << "it did not open\n" << state();
        places[k.name] = frameOf(*w);
        EXPECT_TRUE(screen().contains(places[k.name])) << "it opened off the screen\n"
                                                       << table(server->windows());
    }
    ASSERT_TRUE(quitAndStart());
    expectAllBack(places, "at the next start");

    // Each dragged alone, then closed.
    closeAllButTheMainWindow();
    for (const KeptWindow& k : kKeptWindows) {
        SCOPED_TRACE(k.name);
        std::optional<ShownWindow> w = &k == &kMainWindow ? settled(k) : openKept(k);
        ASSERT_TRUE(w) << "it did not open\n" << state();
        ASSERT_TRUE(activate(*w, k.background));
        const std::optional<QRect> moved = dragged(k, *w);
        ASSERT_TRUE(moved) << "a drag did not move it\n" << state();
        places[k.name] = *moved;
        if (&k != &kMainWindow)
            closeKept(k);
    }
    for (int round = 1; round <= 5; ++round) {
        expectAllBack(places, "opened again (" + std::to_string(round) + ")");
        if (round < 5)
            closeAllButTheMainWindow();
    }
    for (int run = 1; run <= 3; ++run) {
        ASSERT_TRUE(quitAndStart());
        expectAllBack(places, "at a start (" + std::to_string(run) + ")");
    }
    ASSERT_TRUE(activate(main, {}));
    EXPECT_TRUE(quit());
}

INSTANTIATE_TEST_SUITE_P(Desktops, KeptPlacesTest,
    ::testing::Values(Screen { Desktop::Openbox, QSize(1024, 600), "UnderOpenboxOnASmallScreen" },
        Screen { Desktop::Mutter, QSize(1920, 1080), "UnderMutter" },
        Screen { Desktop::None, QSize(1280, 800), "WithoutAWindowManager" }),
    [](const ::testing::TestParamInfo<Screen>& row) { return std::string(row.param.name); });

#endif

} // namespace
