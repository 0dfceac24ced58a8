#include "program_on_x_server.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// The program's dialogs among other programs' windows, on a real X server
// with no window manager, under openbox and under mutter (GNOME's, on X11):
// a dialog is above the program's floating windows (Chimes, the mini
// controller, Mood Colors) while one is shown, and otherwise stacks as any
// program's dialog, which another program's window can cover.
namespace {

#ifdef GLIMWAVER_HAVE_XCB

// A window manager's restacking, on a busy machine, comes within this.
constexpr int kRestackMs = 5000;

class DialogLayers : public ProgramOnXServer, public ::testing::WithParamInterface<Desktop> {
protected:
    bool managed() const { return GetParam() != Desktop::None; }

    // The message that no browser opened Help (Ctrl+?), over the main window.
    std::optional<ShownWindow> openHelpMessage()
    {
        return open(main, QStringLiteral("ctrl+question"), [this](const ShownWindow& w) {
            return w.title == QLatin1String("GlimWaver") && w.id != main.id;
        });
    }
    // Whether `upper` lies above `lower` on the screen, waited for.
    bool staysAbove(const ShownWindow& upper, const ShownWindow& lower) const
    {
        QElapsedTimer waited;
        waited.start();
        while (!server->above(upper.id, lower.id) && waited.elapsed() < kRestackMs)
            QThread::msleep(100);
        return server->above(upper.id, lower.id);
    }
    // Another program's window over the middle of that one, brought in front
    // of it as a person brings it: it covers it.
    std::optional<ShownWindow> othersOver(const ShownWindow& w)
    {
        // Clear of its title bar, where a click closes it.
        const QRect place(w.place.center() - QPoint(150, 50), QSize(300, 200));
        others = server->showOthers(QStringLiteral("Another program"), place);
        const std::optional<ShownWindow> shown = server->waitFor(QStringLiteral("Another program"));
        if (shown)
            server->bringToFront(others);
        return shown;
    }

    // The window moved to the screen's bottom left corner, clear of the
    // main window and the preferences.
    void moveOffTheWay(const ShownWindow& w)
    {
        xdotool({ QStringLiteral("windowmove"), QString::number(w.client), QStringLiteral("40"),
            QStringLiteral("520") });
        EXPECT_TRUE(server->waitFor([&w](const ShownWindow& shown) {
            return shown.id == w.id && shown.place.left() < 300;
        })) << w.title.toStdString()
            << " did not move\n"
            << state();
    }

    xcb_window_t others = 0;
};

TEST_P(DialogLayers, ADialogIsAboveTheFloatingWindowsWhileOneIsShownAndOtherwiseNotAboveOtherPrograms)
{
    if (GetParam() != Desktop::None && lacks(desktopName(GetParam())))
        GTEST_SKIP() << desktopName(GetParam()) << " is needed";
    if (GetParam() == Desktop::Mutter && lacks("dbus-daemon"))
        GTEST_SKIP() << "dbus-daemon is needed for mutter's session bus";
    withoutBrowser();
    ASSERT_TRUE(startShown(QSize(1280, 800), GetParam()));

    // No floating window shown: the message is not kept above other
    // programs, and another program's window brought in front covers it.
    std::optional<ShownWindow> message = openHelpMessage();
    ASSERT_TRUE(message) << "the message did not open\n" << state();
    EXPECT_FALSE(server->keptAbove(message->client)) << "the message is kept above every window\n" << state();
    std::optional<ShownWindow> other = othersOver(*message);
    ASSERT_TRUE(other) << "the other program's window did not show\n" << state();
    EXPECT_TRUE(staysAbove(*other, *message))
        << "the other program's window brought in front is under the message\n"
        << table(server->windows());
    press(*message, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(message->id)) << "the message did not close\n" << state();

    // Chimes shown (moved off the preferences, where it opens): the message
    // opens above it, kept above.
    const std::optional<ShownWindow> chimes = open(main, QStringLiteral("ctrl+4"), QStringLiteral("Chimes"));
    ASSERT_TRUE(chimes) << "Chimes did not open\n" << state();
    moveOffTheWay(*chimes);
    message = openHelpMessage();
    ASSERT_TRUE(message) << "the message did not open with Chimes shown\n" << state();
    EXPECT_TRUE(server->keptAbove(message->client, true, kRestackMs))
        << "with Chimes shown the message is not kept above\n"
        << state();
    EXPECT_TRUE(staysAbove(*message, *chimes)) << "the message is under Chimes\n" << table(server->windows());
    press(*message, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(message->id)) << "the message did not close\n" << state();

    // The colour panel (Preferences, Windows, Allow Editing, the marquee
    // colour's swatch), which waits for nothing, open while Chimes closes and
    // opens again: out of the layer kept above once Chimes is gone, covered by
    // another program's window brought in front, and above Chimes again once
    // it is back.
    const std::optional<ShownWindow> prefs
        = open(main, QStringLiteral("ctrl+comma"), QStringLiteral("Preferences"));
    ASSERT_TRUE(prefs) << "the preferences did not open\n" << state();
    // The Windows page's button, clicked again until the page shows: a
    // window manager may take the first click on a window just mapped.
    std::optional<ShownWindow> page;
    QElapsedTimer waited;
    waited.start();
    while (!page && waited.elapsed() < kWindowMs) {
        click(prefs->content.topLeft() + QPoint(142, 30));
        page = server->waitFor(QStringLiteral("Preferences: Windows"), kClickAgainMs);
    }
    ASSERT_TRUE(page) << "the Windows page did not show\n" << state();
    click(prefs->content.topLeft() + QPoint(106, 217)); // Allow Editing
    const std::vector<ShownWindow> before = server->windows();
    click(prefs->content.topLeft() + QPoint(234, 217)); // Marquee Color
    const std::optional<ShownWindow> colours = server->waitFor([&before](const ShownWindow& w) {
        return w.title == QLatin1String("Colors")
            && std::none_of(
                before.begin(), before.end(), [&w](const ShownWindow& b) { return b.id == w.id; });
    });
    ASSERT_TRUE(colours) << "the colour panel did not open\n" << state();
    EXPECT_TRUE(server->keptAbove(colours->client, true, kRestackMs))
        << "with Chimes shown the colour panel is not kept above\n"
        << state();
    EXPECT_TRUE(staysAbove(*colours, *chimes)) << "the colour panel is under Chimes\n"
                                               << table(server->windows());

    server->askToClose(chimes->client);
    ASSERT_TRUE(server->gone(chimes->id)) << "Chimes did not close\n" << state();
    EXPECT_TRUE(server->keptAbove(colours->client, false, kRestackMs))
        << "Chimes closed, the colour panel is still kept above\n"
        << state();
    server->bringToFront(others);
    EXPECT_TRUE(staysAbove(*other, *colours))
        << "the other program's window brought in front is under the colour panel\n"
        << table(server->windows());

    const std::optional<ShownWindow> again = open(main, QStringLiteral("ctrl+4"), QStringLiteral("Chimes"));
    ASSERT_TRUE(again) << "Chimes did not open again\n" << state();
    moveOffTheWay(*again);
    EXPECT_TRUE(server->keptAbove(colours->client, true, kRestackMs))
        << "Chimes shown again, the colour panel is not kept above\n"
        << state();
    EXPECT_TRUE(staysAbove(*colours, *again)) << "the colour panel is under Chimes shown again\n"
                                              << table(server->windows());

    // Chimes shown and closed at once (Ctrl+4, its close box), under a
    // window manager too busy meanwhile to handle anything (stopped): it
    // finds the program's requests to put the panel into the layer kept
    // above and to take it out again waiting, both sent before it wrote the
    // panel's states for the first. Going on, it leaves the panel out of the
    // layer, and another program's window brought in front covers it.
    if (managed()) {
        server->askToClose(again->client);
        ASSERT_TRUE(server->gone(again->id)) << "Chimes did not close again\n" << state();
        EXPECT_TRUE(server->keptAbove(colours->client, false, kRestackMs))
            << "Chimes closed again, the colour panel is still kept above\n"
            << state();
        ASSERT_TRUE(giveKeyboard(main));
        server->watchRequests();
        server->holdWindowManager(true);
        xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+4") });
        const bool intoTheLayer = server->layerAsked(colours->client, true, kWindowMs);
        for (const xcb_window_t shown : server->topLevelTitled(QStringLiteral("Chimes")))
            server->askToClose(shown);
        const bool outOfIt = server->layerAsked(colours->client, false, kRestackMs);
        server->holdWindowManager(false);
        EXPECT_TRUE(intoTheLayer) << "Chimes shown, the program did not ask for the colour panel above it\n"
                                  << state();
        EXPECT_TRUE(outOfIt)
            << "Chimes closed, the program did not ask for the colour panel out of the layer "
               "kept above\n"
            << state();
        EXPECT_TRUE(server->keptAbove(colours->client, false, kRestackMs))
            << "Chimes shown and closed at once, the colour panel is kept above\n"
            << state();
        EXPECT_FALSE(server->waitFor(QStringLiteral("Chimes"), 0)) << "Chimes is shown\n" << state();
        server->bringToFront(others);
        EXPECT_TRUE(staysAbove(*other, *colours))
            << "Chimes shown and closed at once, the other program's window brought in front is under the "
               "colour panel\n"
            << table(server->windows());
    }
    press(*colours, QStringLiteral("Escape"));
    ASSERT_TRUE(server->gone(colours->id)) << "the colour panel did not close\n" << state();
    server->closeOthers(others);
    EXPECT_TRUE(quit());
}

INSTANTIATE_TEST_SUITE_P(Desktops, DialogLayers,
    ::testing::Values(Desktop::None, Desktop::Openbox, Desktop::Mutter),
    [](const ::testing::TestParamInfo<Desktop>& row) {
        switch (row.param) {
        case Desktop::Openbox:
            return std::string("UnderOpenbox");
        case Desktop::Mutter:
            return std::string("UnderMutter");
        case Desktop::None:
            break;
        }
        return std::string("WithoutAWindowManager");
    });

#endif

} // namespace
