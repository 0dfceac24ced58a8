#include "program_on_x_server.h"

#include <QElapsedTimer>
#include <QSize>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>
#include <string>

// The keyboard after a window of the program's closes, under openbox and
// under mutter (GNOME's window manager, on X11), on a busy machine: the
// window manager gets to the program's requests only once that window has
// gone.
namespace {

#ifdef GLIMWAVER_HAVE_XCB

class KeyboardBack : public ProgramOnXServer, public ::testing::WithParamInterface<Desktop> { };

// The Volumes window brought in front by Cycle Forward (Ctrl+`) from the
// main window and closed by its close box a second later, while the window
// manager is stopped (as a busy one is) and so never gives it the keyboard:
// the main window keeps the keyboard all along, and once the window manager
// goes on, its shortcuts answer (Ctrl+5 opens Mood Colors).
TEST_P(KeyboardBack, AWindowClosedBeforeTheWindowManagerGaveItTheKeyboardLeavesTheShortcutsAnswering)
{
    if (lacks(desktopName(GetParam())))
        GTEST_SKIP() << desktopName(GetParam()) << " is needed";
    if (GetParam() == Desktop::Mutter && lacks("dbus-daemon"))
        GTEST_SKIP() << "dbus-daemon is needed for mutter's session bus";
    ASSERT_TRUE(startShown(QSize(1280, 800), GetParam()));
    const std::optional<ShownWindow> volumes
        = open(main, QStringLiteral("ctrl+8"), QStringLiteral("Volumes & Tempo"));
    ASSERT_TRUE(volumes) << "Ctrl+8 opened no window\n" << state();
    ASSERT_TRUE(giveKeyboard(main));

    server->holdWindowManager(true);
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+grave") });
    QThread::msleep(1000);
    server->askToClose(volumes->client);
    // Gone from the server: the window manager, stopped, still shows its
    // frame.
    QElapsedTimer waited;
    waited.start();
    bool closed = false;
    while (!closed && waited.elapsed() < kWindowMs) {
        closed = !server->now({ volumes->client, volumes->title, {}, volumes->client, {} });
        QThread::msleep(20);
    }
    QThread::msleep(500);
    server->holdWindowManager(false);
    ASSERT_TRUE(closed) << "the Volumes window did not close\n" << state();

    EXPECT_TRUE(server->focused(main.client, 0))
        << "the keyboard is not with the main window (but with 0x" << std::hex << server->focusNow() << ")\n"
        << state();
    const std::optional<ShownWindow> colours
        = open(main, QStringLiteral("ctrl+5"), QStringLiteral("Mood Colors"));
    ASSERT_TRUE(colours) << "Ctrl+5 opened no window\n" << state();
    server->askToClose(colours->client);
    ASSERT_TRUE(server->gone(colours->id)) << "Mood Colors did not close\n" << state();
    EXPECT_TRUE(quit());
}

INSTANTIATE_TEST_SUITE_P(Desktops, KeyboardBack, ::testing::Values(Desktop::Openbox, Desktop::Mutter),
    [](const ::testing::TestParamInfo<Desktop>& row) {
        return std::string(row.param == Desktop::Mutter ? "UnderMutter" : "UnderOpenbox");
    });

#endif

} // namespace
