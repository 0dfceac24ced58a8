#include "program_on_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The program itself on an X server of its own, the size of a small laptop's
// screen, with no window manager and no compositor (and once under a window
// manager that frames the windows): where its windows open, what the server
// is asked to show, and what comes back after a quit.
namespace {

#ifdef GLIMWAVER_HAVE_XCB

// A window placed again once its frame is known moves within this.
constexpr int kSettleMs = 3000;
// The program looks for a compositing manager every 3 s.
constexpr int kCompositorMs = 10000;

class ProgramWindowsTest : public ProgramOnXServer {
protected:
    // A window raised from another one belongs to it: the window manager
    // keeps it over that window (transient for it), it covers the middle of
    // that window and it lies above it. Both are looked at as they are now,
    // until they settle: a window placed again once its frame is known, or
    // raised by the click that opened the other, on a busy machine, moves
    // within kSettleMs.
    void expectOverItsWindow(const ShownWindow& raised, const ShownWindow& over)
    {
        const std::string what = raised.title.toStdString() + " from " + over.title.toStdString();
        EXPECT_EQ(server->transientFor(raised.client), over.client) << what << " is not transient for it";
        const auto now = [this](xcb_window_t id) {
            return server->waitFor([id](const ShownWindow& w) { return w.id == id; }, 0);
        };
        bool covers = false;
        bool aboveIt = false;
        QElapsedTimer waited;
        waited.start();
        do {
            const std::optional<ShownWindow> upper = now(raised.id);
            const std::optional<ShownWindow> lower = now(over.id);
            covers = upper && lower && upper->place.contains(lower->place.center());
            aboveIt = server->above(raised.id, over.id);
            if (!covers || !aboveIt)
                QThread::msleep(100);
        } while ((!covers || !aboveIt) && waited.elapsed() < kSettleMs);
        EXPECT_TRUE(covers) << what << " is not over it\n" << table(server->windows());
        EXPECT_TRUE(aboveIt) << what << " is under it";
    }

    // A window that waits for an answer lies above every window that stays
    // on top (Chimes, the mini controller, Mood Colors), as the screen
    // stacks them: looked at until they settle.
    void expectAboveFloating(
        const ShownWindow& raised, const std::vector<ShownWindow>& floating, const char* what)
    {
        for (const ShownWindow& f : floating) {
            QElapsedTimer waited;
            waited.start();
            bool aboveIt = server->above(raised.id, f.id);
            while (!aboveIt && waited.elapsed() < kSettleMs) {
                QThread::msleep(100);
                aboveIt = server->above(raised.id, f.id);
            }
            EXPECT_TRUE(aboveIt) << what << " is under " << f.title.toStdString() << "\n" << state();
        }
    }

    // What a window raises from another by its keys, the window it opens
    // (titled so) and what it is.
    struct Raised {
        const char* keys;
        const char* what;
        const char* title;
    };
    // Raises it from `from`: it opens over that window and above the windows
    // that stay on top, and Escape closes it.
    void expectRaisedOver(const ShownWindow& from, const Raised& r, const std::vector<ShownWindow>& floating)
    {
        const std::optional<ShownWindow> raised = open(from, QString::fromLatin1(r.keys),
            [&](const ShownWindow& w) { return w.title == QLatin1String(r.title) && w.id != from.id; });
        ASSERT_TRUE(raised) << r.what << " did not open\n" << state();
        expectOverItsWindow(*raised, from);
        expectAboveFloating(*raised, floating, r.what);
        press(*raised, QStringLiteral("Escape"));
        ASSERT_TRUE(server->gone(raised->id)) << r.what << " did not close\n" << state();
    }

    // A click that the window manager answers by raising the window clicked,
    // waited for until it has restacked the windows.
    void clickAndWaitForRestacking(QPoint at)
    {
        server->watchStacking();
        click(at);
        EXPECT_TRUE(server->restacked(kWindowMs)) << "the window manager raised nothing\n" << state();
    }

    // A check box clicked until the screen shows it changed: the first click
    // after a dialog closed can come before its window takes clicks again.
    void tick(QPoint box)
    {
        const QRect drawn(box - QPoint(5, 5), QSize(11, 11));
        const std::vector<uint32_t> unticked = server->shown(drawn);
        QElapsedTimer waited;
        waited.start();
        bool changed = false;
        while (!changed && waited.elapsed() < kWindowMs) {
            click(box);
            QElapsedTimer shown;
            shown.start();
            do {
                QThread::msleep(50);
                changed = server->shown(drawn) != unticked;
            } while (!changed && shown.elapsed() < kClickAgainMs);
        }
        ASSERT_TRUE(changed) << "the check box did not change\n" << state();
    }

    // A window that opens, titled so, and was not shown before, waited for.
    std::optional<ShownWindow> newWindow(const std::vector<ShownWindow>& before, const QString& title)
    {
        return server->waitFor([&](const ShownWindow& w) {
            return w.title == title && std::none_of(before.begin(), before.end(), [&w](const ShownWindow& b) {
                return b.id == w.id;
            });
        });
    }

    // An item of a menu of the main window's menu bar, chosen by keys from
    // the menu that a click on its title (that far from the bar's left end)
    // opens.
    void chooseFromMenu(int titleAt, const QString& keys)
    {
        ASSERT_TRUE(giveKeyboard(main));
        click(main.content.topLeft() + QPoint(titleAt, 8));
        ASSERT_TRUE(server->menuShown(kWindowMs)) << "no menu opened\n" << state();
        xdotool(QStringList { QStringLiteral("key") } + keys.split(u' '));
    }

    // Create a Mood (Ctrl+Alt++) from the main window, waited for.
    std::optional<ShownWindow> openCreateAMood()
    {
        return open(main, QStringLiteral("ctrl+alt+plus"), QStringLiteral("Create a Mood"));
    }
    // A name typed into the sheet, then Return, which makes the mood and
    // closes the sheet.
    void nameTheMood(const ShownWindow& sheet)
    {
        ASSERT_TRUE(giveKeyboard(sheet));
        xdotool({ QStringLiteral("type"), QStringLiteral("Dawn") });
        xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
        ASSERT_TRUE(server->gone(sheet.id)) << "Create a Mood did not close\n" << state();
    }
    // The colour panel opened from the preferences' Windows page by the
    // keyboard, closed by Escape (see the tests that call it).
    void colourPanelByTheKeyboard(bool windowManager)
    {
        ASSERT_TRUE(startShown(QSize(1280, 800), windowManager));
        const std::optional<ShownWindow> prefs
            = open(main, QStringLiteral("ctrl+comma"), QStringLiteral("Preferences"));
        ASSERT_TRUE(prefs) << "the preferences did not open\n" << state();
        click(prefs->content.topLeft() + QPoint(142, 30)); // the Windows page's button
        ASSERT_TRUE(server->waitFor(QStringLiteral("Preferences: Windows"))) << state();
        tick(prefs->content.topLeft() + QPoint(106, 217)); // Allow Editing, which takes the focus
        const std::vector<ShownWindow> before = server->windows();
        xdotool({ QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("space") });
        const std::optional<ShownWindow> colours = newWindow(before, QStringLiteral("Colors"));
        ASSERT_TRUE(colours) << "the colour panel did not open\n" << state();
        EXPECT_TRUE(server->focused(colours->client, kWindowMs))
            << "the colour panel did not take the keyboard\n"
            << state();
        xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
        EXPECT_TRUE(server->gone(colours->id)) << "Escape did not close the colour panel\n" << state();
        EXPECT_TRUE(server->waitFor([&prefs](const ShownWindow& w) { return w.id == prefs->id; }, 0))
            << "Escape closed the preferences\n"
            << state();
        EXPECT_TRUE(server->focused(prefs->client, kWindowMs))
            << "the keyboard is not back in the preferences\n"
            << state();
        ASSERT_TRUE(quit());
    }

    // The keyboard is back in the main window, as the server's input focus
    // has it.
    void expectKeyboardInMain(const char* after)
    {
        EXPECT_TRUE(server->focused(main.client, kWindowMs))
            << "the keyboard is not in the main window after " << after << "\n"
            << state();
    }
};

// The height of the main window's two information lines.
constexpr int kInfoLineHeight = 14;

// The status label's place in the main window's content (the bottom bar).
const QRect kStatusLabel(280, 324, 110, 24);

TEST_F(ProgramWindowsTest, WindowsOpenOnTheScreenAndComeBackOntoASmallerOne)
{
    const QRect screen(0, 0, 1280, 800);
    ASSERT_TRUE(newServer(screen.size()));
    start();
    ASSERT_TRUE(playing());
    ASSERT_TRUE(findMain());

    // Only the ticker has an X window of its own in the main window (Qt's
    // own wrapper and the menu bar's aside): a control beside a native
    // window shows black where it does not paint, as the status label
    // ("File: ...") on the bottom bar did.
    EXPECT_LE(server->descendants(main.id), 3);
    // The sound can be heard before the window has painted: the label is
    // waited for.
    const int menuBar = main.place.height() - kMainContentHeight;
    const QRect labelPlace = kStatusLabel.translated(main.place.topLeft() + QPoint(0, menuBar));
    std::vector<uint32_t> label;
    const auto oneColour = [&label] {
        return std::count(label.begin(), label.end(), label.front()) == std::ptrdiff_t(label.size());
    };
    QElapsedTimer waited;
    waited.start();
    do {
        label = server->shown(labelPlace);
        ASSERT_FALSE(label.empty());
        if (!oneColour())
            break;
        QThread::msleep(100);
    } while (waited.elapsed() < kWindowMs);
    EXPECT_FALSE(oneColour()) << "the status label is one colour: " << std::hex << label.front();

    // A tray that starts after the program gets its icon.
    server->takeSelection("_NET_SYSTEM_TRAY_S0");
    EXPECT_TRUE(server->dockRequested(kWindowMs)) << "no tray icon came when a tray started";
    server->dropSelections();

    // Sheets open centred over the main window.
    struct Sheet {
        const char* keys;
        const char* title;
    };
    for (const Sheet& s : { Sheet { "ctrl+alt+plus", "Create a Mood" },
             Sheet { "ctrl+plus", "GlimWaver" }, // "Do You Want to Make a NEW Mood based on ..."
             Sheet { "super+plus", "Copy Moods to Theme" } }) {
        const std::optional<ShownWindow> sheet
            = open(main, QString::fromLatin1(s.keys), QString::fromLatin1(s.title));
        ASSERT_TRUE(sheet) << s.title << " did not open\n" << state();
        expectCentredOver(*sheet, main, screen);
        press(*sheet, QStringLiteral("Escape"));
        ASSERT_TRUE(server->gone(sheet->id)) << s.title << " did not close\n" << state();
    }
    // With no window manager to give it on, the keyboard goes back to the
    // main window when the window in front of it closes: Return in Create a
    // Mood (a mood named there), Ctrl+W in the preferences.
    const std::optional<ShownWindow> create = openCreateAMood();
    ASSERT_TRUE(create) << "Create a Mood did not open\n" << state();
    nameTheMood(*create);
    expectKeyboardInMain("Return in Create a Mood");
    const std::optional<ShownWindow> settings
        = open(main, QStringLiteral("ctrl+comma"), QStringLiteral("Preferences"));
    ASSERT_TRUE(settings) << "the preferences did not open\n" << state();
    press(*settings, QStringLiteral("ctrl+w"));
    ASSERT_TRUE(server->gone(settings->id)) << "Ctrl+W did not close the preferences\n" << state();
    expectKeyboardInMain("Ctrl+W in the preferences");

    // The sleep and wake timers' sheet, and from it the permission window
    // of the computer's sleep and wake (445 by 220, on the middle of the
    // screen) with its answer as a sheet over it.
    const std::optional<ShownWindow> timers = open(main, QStringLiteral("ctrl+t"), QStringLiteral("Sleep"));
    ASSERT_TRUE(timers) << "the sleep and wake timers did not open\n" << state();
    expectCentredOver(*timers, main, screen);
    const std::vector<ShownWindow> before = server->windows();
    click(timers->place.topLeft() + QPoint(375, 205)); // "Sleep/Wake computer (requires authentication)"
    const std::optional<ShownWindow> permission
        = server->waitFor([](const ShownWindow& w) { return w.place.size() == QSize(445, 220); });
    ASSERT_TRUE(permission) << "the permission window did not open\n" << state();
    EXPECT_TRUE(screen.contains(permission->place));
    EXPECT_LE((permission->place.center() - screen.center()).manhattanLength(), 3)
        << table(server->windows());
    const std::optional<ShownWindow> refused
        = open(*permission, QStringLiteral("Return"), [&](const ShownWindow& w) {
              return w.id != permission->id && w.id != timers->id && w.id != main.id;
          });
    ASSERT_TRUE(refused) << "no answer to the permission check\n" << state();
    expectCentredOver(*refused, *permission, screen);
    press(*refused, QStringLiteral("Return"));
    ASSERT_TRUE(server->gone(refused->id)) << "the answer did not close\n" << state();
    press(*permission, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(permission->id)) << "the permission window did not close\n" << state();
    press(*timers, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(timers->id)) << "the sleep and wake timers did not close\n" << state();

    // Every window opens wholly on the screen, and none piled in the corner.
    for (const auto& [keys, title] :
        { std::pair { "ctrl+8", "Volumes & Tempo" }, { "ctrl+2", "Edit" }, { "ctrl+7", "Piano Keyboard" },
            { "ctrl+6", "Audio Record" }, { "ctrl+9", "Mini Control Window" }, { "ctrl+4", "Chimes" },
            { "ctrl+5", "Mood Colors" }, { "ctrl+b", "Picture Window" } }) {
        const std::optional<ShownWindow> w
            = open(main, QString::fromLatin1(keys), QString::fromLatin1(title));
        ASSERT_TRUE(w) << title << " did not open\n" << state();
        EXPECT_TRUE(screen.contains(w->place)) << title << " is not wholly on the screen\n"
                                               << table(server->windows());
        EXPECT_NE(w->place.topLeft(), QPoint(0, 0)) << title << " opened in the corner";
    }
    // The picture list opens beside the picture window, not over it.
    const std::optional<ShownWindow> pictures = server->waitFor(QStringLiteral("Picture Window"));
    ASSERT_TRUE(pictures);
    click(pictures->place.topLeft() + QPoint(237, 21)); // its "Picture List" button
    const std::optional<ShownWindow> list = server->waitFor(QStringLiteral("Picture List"));
    ASSERT_TRUE(list) << "the picture list did not open\n" << state();
    EXPECT_FALSE(list->place.intersects(pictures->place)) << table(server->windows());
    EXPECT_EQ(list->place.top(), pictures->place.top()) << table(server->windows());
    ASSERT_TRUE(open(main, QStringLiteral("ctrl+comma"), QStringLiteral("Preferences"))) << state();
    expectAllOn(screen);

    // The mini controller, away from the pointer, asks for translucency
    // only while a compositing manager runs, and follows one that starts
    // and stops.
    const std::optional<ShownWindow> mini = server->waitFor(QStringLiteral("Mini Control Window"));
    ASSERT_TRUE(mini);
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("0"), QString::number(screen.height() - 1) });
    EXPECT_EQ(server->opacity(mini->id), 1.0) << "translucent without a compositor";
    server->takeSelection("_NET_WM_CM_S0");
    EXPECT_TRUE(server->waitFor(
        [&](const ShownWindow& w) { return w.id == mini->id && server->opacity(w.id) < 0.9; }, kCompositorMs))
        << "not translucent under a compositor";
    server->dropSelections();
    EXPECT_TRUE(server->waitFor(
        [&](const ShownWindow& w) { return w.id == mini->id && server->opacity(w.id) == 1.0; },
        kCompositorMs))
        << "still translucent after the compositor stopped";

    ASSERT_TRUE(quit());

    // The next start, on a smaller screen with a tray (where a main window
    // hidden at the quit would stay hidden): the main window and the windows
    // open at the quit come back, wholly on it.
    const QRect small(0, 0, 1024, 768);
    ASSERT_TRUE(newServer(small.size()));
    server->takeSelection("_NET_SYSTEM_TRAY_S0");
    start();
    ASSERT_TRUE(playing());
    EXPECT_TRUE(server->dockRequested(kWindowMs)) << "no tray icon at the start";
    for (const char* title : { "Volumes & Tempo", "Edit", "Piano Keyboard", "Audio Record",
             "Mini Control Window", "Chimes", "Picture Window" })
        EXPECT_TRUE(server->waitFor(QString::fromLatin1(title))) << title << " did not come back\n"
                                                                 << state();
    ASSERT_TRUE(findMain());
    expectAllOn(small);
    EXPECT_TRUE(quit());
}

// On a fresh account under a window manager (openbox, as a desktop runs
// it), on a machine without a web browser: the toolbar shown and hidden
// takes the information lines with their panel; every window opens with its
// frame, the title bar and borders the window manager adds, wholly on the
// screen (the piano keyboard under the main window too); with Chimes, the
// mini controller and Mood Colors shown, every message, question, sheet,
// the colour panel and the file dialogs open above them, and those raised
// from a window over it and above it; and the keyboard goes back to the main
// window when a sheet or the preferences close.
TEST_F(ProgramWindowsTest, UnderAWindowManagerEveryWindowOpensFramedOnTheScreenOverTheWindowItServes)
{
    if (lacks("openbox"))
        GTEST_SKIP() << "openbox is needed";
    const QRect screen(0, 0, 1280, 800);
    withoutBrowser();
    ASSERT_TRUE(startFramed(screen.size()));

    // Window > Show Toolbar (Ctrl+Alt+T), then again to hide it: the two
    // lines move with their panel at once, which shows the same around them.
    const auto lines = [this] {
        std::vector<QRect> found;
        for (const QRect& r : server->inner(main.client))
            if (r.height() == kInfoLineHeight && r.width() > 100)
                found.push_back(r);
        std::sort(found.begin(), found.end(), [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
        return found;
    };
    // The panel's pixels in the 3-pixel columns left and right of each line.
    const auto beside = [this](const std::vector<QRect>& places) {
        std::vector<uint32_t> pixels;
        for (const QRect& r : places)
            for (const int left : { r.left() - 3, r.right() + 1 }) {
                const std::vector<uint32_t> column = server->shown(QRect(left, r.top(), 3, r.height()));
                pixels.insert(pixels.end(), column.begin(), column.end());
            }
        return pixels;
    };
    // Where the lines are in the main window's content.
    const auto inContent = [this](std::vector<QRect> places) {
        for (const ShownWindow& w : server->windows())
            if (w.id == main.id)
                for (QRect& r : places)
                    r.translate(-w.content.topLeft());
        return places;
    };
    std::vector<QRect> placed = lines();
    ASSERT_EQ(placed.size(), 2u) << state();
    // The sound can be heard before the window has painted: the panel's
    // shading and frame are waited for.
    std::vector<uint32_t> panel;
    QElapsedTimer painted;
    painted.start();
    do {
        QThread::msleep(100);
        panel = beside(placed);
    } while (std::count(panel.begin(), panel.end(), panel.front()) == std::ptrdiff_t(panel.size())
        && painted.elapsed() < kWindowMs);
    for (const char* toolbar : { "shown", "hidden" }) {
        const std::vector<QRect> before = inContent(placed);
        press(main, QStringLiteral("ctrl+alt+t"));
        QElapsedTimer waited;
        waited.start();
        do {
            QThread::msleep(100);
            placed = lines();
        } while ((inContent(placed) == before || beside(placed) != panel) && waited.elapsed() < kWindowMs);
        EXPECT_NE(inContent(placed), before) << "the toolbar " << toolbar << ": the lines did not move\n"
                                             << state();
        EXPECT_EQ(beside(placed), panel) << "the toolbar " << toolbar << ": the lines are not in their panel";
    }

    for (const auto& [keys, title] :
        { std::pair { "ctrl+7", "Piano Keyboard" }, { "ctrl+2", "Edit" }, { "ctrl+6", "Audio Record" },
            { "ctrl+8", "Volumes & Tempo" }, { "ctrl+9", "Mini Control Window" }, { "ctrl+4", "Chimes" },
            { "ctrl+5", "Mood Colors" }, { "ctrl+b", "Picture Window" } }) {
        const std::optional<ShownWindow> w
            = open(main, QString::fromLatin1(keys), QString::fromLatin1(title));
        ASSERT_TRUE(w) << title << " did not open\n" << state();
        // Framed as it was mapped, it may move once more, at once.
        EXPECT_TRUE(server->waitFor(
            [&](const ShownWindow& shown) {
                return shown.title.startsWith(QLatin1String(title)) && screen.contains(shown.place);
            },
            kSettleMs))
            << title << " is not wholly on the screen\n"
            << table(server->windows());
    }
    expectAllOn(screen);

    // The three windows that stay on top, moved over the middle of the main
    // window, where its questions and messages open, as a person drags them
    // (Mood Colors below the middle, where a question leaves it uncovered).
    const QPoint middle = main.place.center();
    std::vector<ShownWindow> floating;
    for (const auto& [title, at] : { std::pair { "Chimes", middle - QPoint(60, 100) },
             { "Mini Control Window", middle + QPoint(40, -60) },
             { "Mood Colors", middle - QPoint(300, -60) } }) {
        const std::optional<ShownWindow> shown = server->waitFor(QString::fromLatin1(title));
        ASSERT_TRUE(shown) << title << " is not shown\n" << state();
        xdotool({ QStringLiteral("windowmove"), QString::number(shown->client), QString::number(at.x()),
            QString::number(at.y()) });
        // The window manager reads the point asked for as the frame's or as
        // the content's, by the window's gravity (a window first placed by its
        // frame has the frame's): either will do here.
        const std::optional<ShownWindow> moved = server->waitFor([&](const ShownWindow& w) {
            return w.id == shown->id && w.place.topLeft() != shown->place.topLeft()
                && (w.content.topLeft() - at).manhattanLength() <= 24;
        });
        ASSERT_TRUE(moved) << title << " did not move\n" << state();
        floating.push_back(*moved);
    }

    // From the main window every question, message, sheet and dialog opens
    // above them, and stays above them. The question of Add a Theme (Alt++)
    // and the message that no browser opened Help (Ctrl+?) over the main
    // window, transient for it; Mood Colors clicked while the question waits
    // stays under it.
    expectRaisedOver(
        main, { "ctrl+question", "the message that no browser opened Help", "GlimWaver" }, floating);
    const std::optional<ShownWindow> question = open(main, QStringLiteral("alt+plus"),
        [this](const ShownWindow& w) { return w.title == QLatin1String("GlimWaver") && w.id != main.id; });
    ASSERT_TRUE(question) << "the question of Add a Theme did not open\n" << state();
    expectOverItsWindow(*question, main);
    expectAboveFloating(*question, floating, "the question of Add a Theme");
    clickAndWaitForRestacking(floating.back().content.center());
    expectAboveFloating(*question, floating, "the question of Add a Theme, Mood Colors clicked,");
    press(*question, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(question->id)) << "the question did not close\n" << state();

    // File > Check for Updates (third from the menu's end): its message,
    // closed by its button.
    std::vector<ShownWindow> before = server->windows();
    chooseFromMenu(20, QStringLiteral("Up Up Up Return"));
    const std::optional<ShownWindow> update = newWindow(before, QStringLiteral("Check for Updates"));
    ASSERT_TRUE(update) << "Check for Updates did not open\n" << state();
    expectAboveFloating(*update, floating, "Check for Updates' message");
    click(update->content.topLeft() + QPoint(382, 120));
    ASSERT_TRUE(server->gone(update->id)) << "Check for Updates did not close\n" << state();

    // Window > Customize Toolbar (sixth).
    before = server->windows();
    chooseFromMenu(334, QStringLiteral("Down Down Down Down Down Down Return"));
    const std::optional<ShownWindow> customize = newWindow(before, QStringLiteral("Customize Toolbar"));
    ASSERT_TRUE(customize) << "Customize Toolbar did not open\n" << state();
    expectAboveFloating(*customize, floating, "Customize Toolbar");
    press(*customize, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(customize->id)) << "Customize Toolbar did not close\n" << state();

    // The Create a Mood sheet; Return there makes the mood, and the keyboard
    // is back in the main window.
    const std::optional<ShownWindow> create = openCreateAMood();
    ASSERT_TRUE(create) << "Create a Mood did not open\n" << state();
    expectAboveFloating(*create, floating, "Create a Mood");
    nameTheMood(*create);
    expectKeyboardInMain("Return in Create a Mood");

    // Preferences > Windows > Allow Editing, then the marquee colour's
    // swatch: the colour panel opens over the preferences, as theirs, and
    // above the windows that stay on top. Then General > Auto Save Changes
    // turned off, and Ctrl+W: the keyboard is back in the main window.
    const std::optional<ShownWindow> prefs
        = open(main, QStringLiteral("ctrl+comma"), QStringLiteral("Preferences"));
    ASSERT_TRUE(prefs) << "the preferences did not open\n" << state();
    click(prefs->content.topLeft() + QPoint(142, 30)); // the Windows page's button
    ASSERT_TRUE(server->waitFor(QStringLiteral("Preferences: Windows"))) << state();
    click(prefs->content.topLeft() + QPoint(106, 217)); // Allow Editing
    before = server->windows();
    click(prefs->content.topLeft() + QPoint(234, 217)); // Marquee Color
    const std::optional<ShownWindow> colours = newWindow(before, QStringLiteral("Colors"));
    ASSERT_TRUE(colours) << "the colour panel did not open\n" << state();
    expectOverItsWindow(*colours, *prefs);
    expectAboveFloating(*colours, floating, "the colour panel");
    press(*colours, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(colours->id)) << state();
    click(prefs->content.topLeft() + QPoint(75, 30)); // the General page's button
    ASSERT_TRUE(server->waitFor(QStringLiteral("Preferences: General"))) << state();
    click(prefs->content.topLeft() + QPoint(226, 102)); // Auto Save Changes
#ifdef GLIMWAVER_HAVE_XCB_XTEST
    // Ctrl+W held as the window closes, and let go while the keyboard is,
    // for a moment, in no window of the program's: the program did not see
    // W go up, and the editor's Ctrl+W below is still a new press.
    ASSERT_TRUE(giveKeyboard(*prefs));
    xdotool({ QStringLiteral("keydown"), QStringLiteral("ctrl+w") });
    ASSERT_TRUE(server->gone(prefs->id)) << "Ctrl+W did not close the preferences\n" << state();
    expectKeyboardInMain("Ctrl+W in the preferences");
    server->letGoElsewhere({ 0x77 /* w */, 0xffe3 /* Control_L */ }, main.client);
#else
    press(*prefs, QStringLiteral("ctrl+w"));
    ASSERT_TRUE(server->gone(prefs->id)) << "Ctrl+W did not close the preferences\n" << state();
    expectKeyboardInMain("Ctrl+W in the preferences");
#endif

    // The mood editor's soundfile page: "+ Folder" and its folder dialog.
    // Then a soundfile ticked, and Ctrl+W with the settings folder made
    // unwritable: the question whether to save, then, its Save failing, the
    // message that the file could not be saved and the window's own warning
    // that it stays open. Each above the windows that stay on top.
    const std::optional<ShownWindow> editor = server->waitFor(QStringLiteral("Edit"));
    ASSERT_TRUE(editor) << state();
    ASSERT_TRUE(giveKeyboard(*editor));
    click(editor->content.topLeft() + QPoint(445, 45)); // Soundfile Settings
    before = server->windows();
    click(editor->content.topLeft() + QPoint(83, 391)); // + Folder
    const std::optional<ShownWindow> folder
        = newWindow(before, QStringLiteral("Select a folder to copy soundfiles from"));
    ASSERT_TRUE(folder) << "the folder dialog did not open\n" << state();
    expectAboveFloating(*folder, floating, "the folder dialog");
    press(*folder, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(folder->id)) << "the folder dialog did not close\n" << state();
    tick(editor->content.topLeft() + QPoint(9, 147)); // the first soundfile's
    ASSERT_TRUE(QDir().rename(home.filePath("config/GlimWaver"), home.filePath("config/GlimWaver moved")));
    QFile inTheWay(home.filePath("config/GlimWaver"));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    before = server->windows();
    press(*editor, QStringLiteral("ctrl+w"));
    for (const char* what : { "the question whether to save", "the message that the file could not be saved",
             "the editor's warning that it stays open" }) {
        const std::optional<ShownWindow> box = newWindow(before, QStringLiteral("GlimWaver"));
        ASSERT_TRUE(box) << what << " did not open\n" << state();
        expectAboveFloating(*box, floating, what);
        before = server->windows();
        press(*box, QStringLiteral("Return"));
        ASSERT_TRUE(server->gone(box->id)) << what << " did not close\n" << state();
    }
    ASSERT_TRUE(QFile::remove(home.filePath("config/GlimWaver")));
    ASSERT_TRUE(QDir().rename(home.filePath("config/GlimWaver moved"), home.filePath("config/GlimWaver")));
    before = server->windows();
    press(*editor, QStringLiteral("ctrl+w"));
    const std::optional<ShownWindow> save = newWindow(before, QStringLiteral("GlimWaver"));
    ASSERT_TRUE(save) << "no question whether to save\n" << state();
    press(*save, QStringLiteral("Return"));
    ASSERT_TRUE(server->gone(editor->id)) << "the editor did not close once saved\n" << state();

    // From the picture window, with Chimes over it, Help (no browser opens
    // it) and Add Picture File(s): each over that window, transient for it,
    // above it and above the windows that stay on top. The other two moved
    // aside, off its title bar.
    const std::optional<ShownWindow> pictures = server->waitFor(QStringLiteral("Picture Window"));
    ASSERT_TRUE(pictures) << state();
    const QPoint overPictures = pictures->place.center() - QPoint(60, 20);
    for (const auto& [title, at] : { std::pair { "Mini Control Window", QPoint(0, 650) },
             { "Mood Colors", QPoint(200, 650) }, { "Chimes", overPictures } })
        if (const std::optional<ShownWindow> moved = server->waitFor(QString::fromLatin1(title)))
            xdotool({ QStringLiteral("windowmove"), QString::number(moved->client), QString::number(at.x()),
                QString::number(at.y()) });
    ASSERT_TRUE(server->waitFor([&](const ShownWindow& w) {
        return w.title == QLatin1String("Chimes") && w.place.contains(pictures->place.center());
    })) << "Chimes did not move over the picture window\n"
        << state();
    for (const Raised& r :
        { Raised { "ctrl+question", "the message that no browser opened Help", "GlimWaver" },
            Raised { "ctrl+super+o", "the Add Picture File(s) dialog", "Add Picture File(s)" } })
        expectRaisedOver(*pictures, r, floating);
    ASSERT_TRUE(quit());
}

// Under a window manager, with the mood editor and Mood Play Time (a sheet
// on the main window) open and no window that stays on top shown: the sheet
// opens centred over the main window, wholly on the screen; the editor,
// brought up by a click on its title bar, comes over it as any window does
// over another program's dialog; and a click on its Edit menu opens that
// menu and minimises nothing, the main window and the sheet still shown.
TEST_F(ProgramWindowsTest, UnderAWindowManagerTheEditorComesOverASheetAndItsEditMenuMinimisesNothing)
{
    if (lacks("openbox"))
        GTEST_SKIP() << "openbox is needed";
    const QRect screen(0, 0, 1280, 800);
    ASSERT_TRUE(startFramed(screen.size()));
    const std::optional<ShownWindow> editor = open(main, QStringLiteral("ctrl+2"), QStringLiteral("Edit"));
    ASSERT_TRUE(editor) << "the editor did not open\n" << state();
    const std::optional<ShownWindow> sheet
        = open(main, QStringLiteral("ctrl+u"), QStringLiteral("Mood Play Time"));
    ASSERT_TRUE(sheet) << "Mood Play Time did not open\n" << state();
    expectCentredOver(*sheet, main, screen);
    ASSERT_TRUE(giveKeyboard(*editor));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->above(editor->id, sheet->id); }, kSettleMs))
        << "the editor stays under Mood Play Time\n"
        << state();
    click(editor->content.topLeft() + QPoint(55, 9)); // its Edit menu
    EXPECT_TRUE(server->menuShown(kWindowMs)) << "the Edit menu did not open\n" << state();
    for (const ShownWindow& w : { main, *sheet })
        EXPECT_TRUE(server->waitFor([&w](const ShownWindow& shown) { return shown.id == w.id; }, 0))
            << w.title.toStdString() << " is no longer shown (minimised)\n"
            << state();
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    press(*sheet, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(sheet->id)) << "Mood Play Time did not close\n" << state();
    ASSERT_TRUE(quit());
}

// The colour panel opened from the preferences by the keyboard (Space on the
// marquee colour's swatch, reached by Tab from Allow Editing) takes the
// keyboard as it opens, and Escape closes it alone: the preferences stay,
// with the keyboard. With no window manager and under one, each on a fresh
// account (Allow Editing stays ticked from one run to the next).
TEST_F(ProgramWindowsTest, WithoutAWindowManagerTheColourPanelTakesTheKeyboardAndEscapeClosesItAlone)
{
    colourPanelByTheKeyboard(false);
}

TEST_F(ProgramWindowsTest, UnderAWindowManagerTheColourPanelTakesTheKeyboardAndEscapeClosesItAlone)
{
    if (lacks("openbox"))
        GTEST_SKIP() << "openbox is needed";
    colourPanelByTheKeyboard(true);
}

// A termination request (a logout, `systemctl --user stop`) while the first
// run's question waits for its answer: nobody is left to answer it, so it
// closes unanswered and the program ends as File > Quit would, writing
// nothing yet (no answer to write, and the first run's files come with
// play); the next start is a first run again and asks again.
TEST_F(ProgramWindowsTest, ATerminationRequestClosesTheFirstRunQuestionUnanswered)
{
    ASSERT_TRUE(newServer(QSize(1280, 800)));
    for (const char* run : { "the first run", "the first run again" }) {
        SCOPED_TRACE(run);
        start();
        ASSERT_TRUE(program->waitForStarted(kWindowMs)) << program->errorString().toStdString();
        const std::optional<ShownWindow> question = newBox({}, kStartMs);
        ASSERT_TRUE(question) << "no first run's question\n" << state();
        ASSERT_TRUE(endsOnTermination(0));
        EXPECT_FALSE(QFileInfo::exists(configFile("GlimWaver Prefs2")));
        EXPECT_FALSE(QFileInfo::exists(configFile("GlimWaver Moods")));
    }
}

// A termination request while the quit's message waits for its OK (the
// configuration folder gone, so nothing could be written) ends the program
// all the same, with the status of a quit that could not save.
TEST_F(ProgramWindowsTest, ATerminationRequestEndsAQuitWaitingForItsMessage)
{
    ASSERT_TRUE(newServer(QSize(1280, 800)));
    start();
    ASSERT_TRUE(program->waitForStarted(kWindowMs)) << program->errorString().toStdString();
    const std::optional<ShownWindow> question = newBox({}, kStartMs);
    ASSERT_TRUE(question) << "no first run's question\n" << state();
    press(*question, QStringLiteral("Escape"));
    ASSERT_TRUE(server->waitFor(
        [](const ShownWindow& w) {
            return w.title.startsWith(QLatin1String("GlimWaver")) && w.place.height() > 300;
        },
        kStartMs))
        << "no main window\n"
        << state();
    ASSERT_TRUE(findMain());
    ASSERT_TRUE(QDir().rename(home.filePath("config/GlimWaver"), home.filePath("config/GlimWaver moved")));
    QFile inTheWay(home.filePath("config/GlimWaver"));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    const std::vector<ShownWindow> before = server->windows();
    press(main, QStringLiteral("ctrl+q"));
    ASSERT_TRUE(newBox(before, kQuitMs)) << "no message at the quit\n" << state();
    EXPECT_TRUE(endsOnTermination(3));
}

#endif

} // namespace
