#include "x11_program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <signal.h>

// The program itself on an X server of its own, the size of a small laptop's
// screen, with no window manager and no compositor (and once under a window
// manager that frames the windows): where its windows open, what the server
// is asked to show, and what comes back after a quit. The user's keys and
// clicks reach it through xdotool (installed with the X test tools). Every
// wait has a bound and says what it waited for.
namespace {

#ifdef GLIMWAVER_HAVE_XCB

using namespace ProgramOnX;

class ProgramWindowsTest : public ProgramTest { };

// The status label's place in the main window's content (the bottom bar),
// below the menu bar.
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
// it), every window opens with its frame, the title bar and borders the
// window manager adds, wholly on the screen: the piano keyboard under the
// main window too.
TEST_F(ProgramWindowsTest, UnderAWindowManagerEveryWindowOpensWithItsFrameOnTheScreen)
{
    if (lacks("openbox"))
        GTEST_SKIP() << "openbox is needed";
    const QRect screen(0, 0, 1280, 800);
    ASSERT_TRUE(newServer(screen.size(), true));
    start();
    ASSERT_TRUE(playing());
    ASSERT_TRUE(mainShown());
    EXPECT_NE(main.place, main.content) << "no frame round the main window\n" << table(server->windows());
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
