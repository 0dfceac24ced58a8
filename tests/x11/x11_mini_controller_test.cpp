#include "program_on_x_server.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <optional>
#include <string>

// The mini controller on a real X server, as a person meets it with the
// keyboard: the program itself, with no window manager and under openbox.
namespace {

#ifdef GLIMWAVER_HAVE_XCB

// Under a window manager (true) or with none.
class MiniControllerKeys : public ProgramOnXServer, public ::testing::WithParamInterface<bool> {
protected:
    // Tab four times from Pause, the control it opens on, and Space: round
    // its controls (Next Mood, the volume, the mood pop-up) from the last to
    // the first, its close box, which Space presses. Keys that went to
    // another window, or a Tab that went elsewhere, leave it open.
    ::testing::AssertionResult closedByItsKeys(const ShownWindow& mini)
    {
        xdotool({ QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
            QStringLiteral("Tab"), QStringLiteral("space") });
        if (server->gone(mini.id))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "four Tabs and Space did not close it from its close box\n"
                                             << state();
    }
};

// Ctrl+9, pressed where the focus is in the main window, opens the mini
// controller with the keyboard, on its Pause; a click on it, once the main
// window has the keyboard again, gives it the keyboard back.
TEST_P(MiniControllerKeys, TakesTheKeyboardFromItsShortcutAndFromAClick)
{
    const bool windowManager = GetParam();
    if (windowManager && lacks("openbox"))
        GTEST_SKIP() << "openbox is needed";
    ASSERT_TRUE(startShown(QSize(1280, 800), windowManager));

    const std::optional<ShownWindow> mini
        = open(main, QStringLiteral("ctrl+9"), QStringLiteral("Mini Control Window"));
    ASSERT_TRUE(mini) << "Ctrl+9 did not open it\n" << state();
    ASSERT_TRUE(server->focused(mini->client, kWindowMs)) << "Ctrl+9 left the keyboard elsewhere\n"
                                                          << state();
    EXPECT_TRUE(closedByItsKeys(*mini));

    const std::optional<ShownWindow> again
        = open(main, QStringLiteral("ctrl+9"), QStringLiteral("Mini Control Window"));
    ASSERT_TRUE(again) << "Ctrl+9 did not open it again\n" << state();
    ASSERT_TRUE(giveKeyboard(main));
    // Its header, between the close box and the show/hide button: it takes
    // no press of its own (a press there starts a drag of the window).
    click(again->content.topLeft() + QPoint(75, 7));
    ASSERT_TRUE(server->focused(again->client, kWindowMs)) << "a click on it left the keyboard elsewhere\n"
                                                           << state();
    EXPECT_TRUE(closedByItsKeys(*again));
    EXPECT_TRUE(quit());
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, MiniControllerKeys, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& row) {
        return std::string(row.param ? "UnderOpenbox" : "WithoutAWindowManager");
    });

#endif

} // namespace
