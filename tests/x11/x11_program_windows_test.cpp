#include "program_on_x_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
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

    // What a window raises from another by its keys, the window it opens
    // (titled so) and what it is.
    struct Raised {
        const char* keys;
        const char* what;
        const char* title;
    };
    // Raises it from `from`: it opens over that window (and above `floating`,
    // a window that stays on top), and Escape closes it.
    void expectRaisedOver(
        const ShownWindow& from, const Raised& r, const std::optional<ShownWindow>& floating)
    {
        const std::optional<ShownWindow> raised = open(from, QString::fromLatin1(r.keys),
            [&](const ShownWindow& w) { return w.title == QLatin1String(r.title) && w.id != from.id; });
        ASSERT_TRUE(raised) << r.what << " did not open\n" << state();
        expectOverItsWindow(*raised, from);
        if (floating) {
            EXPECT_TRUE(server->above(raised->id, floating->id))
                << r.what << " is under " << floating->title.toStdString() << "\n"
                << state();
        }
        press(*raised, QStringLiteral("Escape"));
        ASSERT_TRUE(server->gone(raised->id)) << r.what << " did not close\n" << state();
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
    // open at the quit come back (the recording window by design does not),
    // wholly on it.
    const QRect small(0, 0, 1024, 768);
    ASSERT_TRUE(newServer(small.size()));
    server->takeSelection("_NET_SYSTEM_TRAY_S0");
    start();
    ASSERT_TRUE(playing());
    EXPECT_TRUE(server->dockRequested(kWindowMs)) << "no tray icon at the start";
    for (const char* title :
        { "Volumes & Tempo", "Edit", "Piano Keyboard", "Mini Control Window", "Chimes", "Picture Window" })
        EXPECT_TRUE(server->waitFor(QString::fromLatin1(title))) << title << " did not come back\n"
                                                                 << state();
    ASSERT_TRUE(findMain());
    expectAllOn(small);
    EXPECT_TRUE(quit());
}

// On a fresh account under a window manager (openbox, as a desktop runs
// it), on a machine without a web browser: the toolbar shown and hidden
// takes the information lines with their panel; the colour panel opens over
// the preferences; every window opens with its frame, the title bar and
// borders the window manager adds, wholly on the screen (the piano keyboard
// under the main window too); and a message, a question and the file
// dialog raised from a window open over it, above it and above Chimes.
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

    // Preferences > Windows > Allow Editing, then the marquee colour's
    // swatch: the colour panel opens over the preferences, as theirs.
    const std::optional<ShownWindow> prefs
        = open(main, QStringLiteral("ctrl+comma"), QStringLiteral("Preferences"));
    ASSERT_TRUE(prefs) << "the preferences did not open\n" << state();
    click(prefs->content.topLeft() + QPoint(142, 30)); // the Windows page's button
    ASSERT_TRUE(server->waitFor(QStringLiteral("Preferences: Windows"))) << state();
    click(prefs->content.topLeft() + QPoint(106, 217)); // Allow Editing
    const std::vector<ShownWindow> beforePanel = server->windows();
    click(prefs->content.topLeft() + QPoint(234, 217)); // Marquee Color
    const std::optional<ShownWindow> colours = server->waitFor([&](const ShownWindow& w) {
        return w.title == QLatin1String("Colors")
            && std::none_of(
                beforePanel.begin(), beforePanel.end(), [&w](const ShownWindow& b) { return b.id == w.id; });
    });
    ASSERT_TRUE(colours) << "the colour panel did not open\n" << state();
    expectOverItsWindow(*colours, *prefs);
    press(*colours, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(colours->id)) << state();
    press(*prefs, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(prefs->id)) << state();

    // Chimes, which stays on top, over the main window; from the main window
    // the question of Add a Theme (Alt++) and the message that no browser
    // opened Help (Ctrl+?): each over the main window, transient for it,
    // above it and above Chimes. Chimes then closed again (Ctrl+4).
    std::optional<ShownWindow> chimes = open(main, QStringLiteral("ctrl+4"), QStringLiteral("Chimes"));
    ASSERT_TRUE(chimes) << "Chimes did not open\n" << state();
    const QPoint middle = main.place.center();
    xdotool({ QStringLiteral("windowmove"), QString::number(chimes->client), QString::number(middle.x() - 60),
        QString::number(middle.y() - 100) });
    chimes = server->waitFor(
        [&](const ShownWindow& w) { return w.id == chimes->id && w.place.contains(middle); });
    ASSERT_TRUE(chimes) << "Chimes did not move over the main window\n" << state();
    for (const Raised& r : { Raised { "alt+plus", "the question of Add a Theme", "GlimWaver" },
             Raised { "ctrl+question", "the message that no browser opened Help", "GlimWaver" } })
        expectRaisedOver(main, r, chimes);
    press(main, QStringLiteral("ctrl+4"));
    ASSERT_TRUE(server->gone(chimes->id)) << "Chimes did not close\n" << state();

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

    // From the picture window, with Chimes over it, Help (no browser opens
    // it) and Add Picture File(s): each over that window, transient for it,
    // above it and above Chimes. The other two windows that stay on top
    // opened over its title bar: moved aside, as a person drags them.
    const std::optional<ShownWindow> pictures = server->waitFor(QStringLiteral("Picture Window"));
    ASSERT_TRUE(pictures) << state();
    const QPoint overPictures = pictures->place.center() - QPoint(60, 20);
    for (const auto& [title, at] : { std::pair { "Mini Control Window", QPoint(0, 650) },
             { "Mood Colors", QPoint(200, 650) }, { "Chimes", overPictures } })
        if (const std::optional<ShownWindow> moved = server->waitFor(QString::fromLatin1(title)))
            xdotool({ QStringLiteral("windowmove"), QString::number(moved->client), QString::number(at.x()),
                QString::number(at.y()) });
    chimes = server->waitFor([&](const ShownWindow& w) {
        return w.title == QLatin1String("Chimes") && w.place.contains(pictures->place.center());
    });
    ASSERT_TRUE(chimes) << "Chimes did not move over the picture window\n" << state();
    for (const Raised& r :
        { Raised { "ctrl+question", "the message that no browser opened Help", "GlimWaver" },
            Raised { "ctrl+super+o", "the Add Picture File(s) dialog", "Add Picture File(s)" } })
        expectRaisedOver(*pictures, r, chimes);
    ASSERT_TRUE(quit());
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
