#include "program_on_x_server.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <optional>
#include <string>

// How windows open on a fresh account, on a real X server: where the piano
// keyboard opens beside the main window, with no window manager, under
// openbox and under mutter; and the picture window with the keyboard where
// no window manager hands it over.
namespace {

#ifdef GLIMWAVER_HAVE_XCB

class WindowOpening : public ProgramOnXServer, public ::testing::WithParamInterface<Desktop> {
protected:
    // The frame a person sees round the window: the window manager's title
    // bar and borders (_NET_FRAME_EXTENTS), without the room for shadows
    // some frame windows hold.
    QRect frameOf(const ShownWindow& w) const
    {
        return w.content.marginsAdded(server->frameExtents(w.client));
    }
};

// Ctrl+7 on a fresh account, on a screen with room for both (the main
// window opens in the middle): the piano keyboard's frame opens 10 pixels
// below the main window's frame as drawn, menu bar and title bar included,
// their left edges level.
TEST_P(WindowOpening, AtAFirstStartThePianoKeyboardOpensTenPixelsBelowTheMainWindow)
{
    if (GetParam() != Desktop::None && lacks(desktopName(GetParam())))
        GTEST_SKIP() << desktopName(GetParam()) << " is needed";
    if (GetParam() == Desktop::Mutter && lacks("dbus-daemon"))
        GTEST_SKIP() << "dbus-daemon is needed for mutter's session bus";
    ASSERT_TRUE(startShown(QSize(1280, 1024), GetParam()));
    const std::optional<ShownWindow> piano
        = open(main, QStringLiteral("ctrl+7"), QStringLiteral("Piano Keyboard"));
    ASSERT_TRUE(piano) << "Ctrl+7 opened no Piano Keyboard\n" << state();
    const QRect below = frameOf(main);
    const QRect keyboard = frameOf(*piano);
    EXPECT_EQ(keyboard.top(), below.bottom() + 1 + 10) << table(server->windows());
    EXPECT_EQ(keyboard.left(), below.left()) << table(server->windows());
    EXPECT_TRUE(quit());
}

// Ctrl+7 on a fresh account on a laptop's screen, too short for the piano
// keyboard 10 pixels below the main window in the middle: it opens wholly
// on the screen and clear of the main window, whose bottom bar it would
// otherwise cover.
TEST_P(WindowOpening, OnAShortScreenThePianoKeyboardOpensClearOfTheMainWindow)
{
    if (GetParam() != Desktop::None && lacks(desktopName(GetParam())))
        GTEST_SKIP() << desktopName(GetParam()) << " is needed";
    if (GetParam() == Desktop::Mutter && lacks("dbus-daemon"))
        GTEST_SKIP() << "dbus-daemon is needed for mutter's session bus";
    const QSize screen(1280, 800);
    ASSERT_TRUE(startShown(screen, GetParam()));
    const std::optional<ShownWindow> piano
        = open(main, QStringLiteral("ctrl+7"), QStringLiteral("Piano Keyboard"));
    ASSERT_TRUE(piano) << "Ctrl+7 opened no Piano Keyboard\n" << state();
    const QRect keyboard = frameOf(*piano);
    EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(keyboard)) << table(server->windows());
    EXPECT_FALSE(keyboard.intersects(frameOf(main))) << table(server->windows());
    EXPECT_EQ(keyboard.left(), frameOf(main).left()) << table(server->windows());
    EXPECT_TRUE(quit());
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowOpening,
    ::testing::Values(Desktop::None, Desktop::Openbox, Desktop::Mutter),
    [](const ::testing::TestParamInfo<Desktop>& row) {
        return std::string(row.param == Desktop::None ? "WithoutAWindowManager"
                : row.param == Desktop::Mutter        ? "UnderMutter"
                                                      : "UnderOpenbox");
    });

using PictureWindowKeys = ProgramOnXServer;

// With no window manager, which would give it the keyboard as it maps it,
// Window > Picture (Ctrl+3) opens the picture window with the keyboard:
// Escape closes it.
TEST_F(PictureWindowKeys, WithoutAWindowManagerThePictureWindowTakesTheKeyboardFromItsShortcut)
{
    ASSERT_TRUE(startShown(QSize(1280, 800), Desktop::None));
    const std::optional<ShownWindow> pictures
        = open(main, QStringLiteral("ctrl+3"), QStringLiteral("Picture Window"));
    ASSERT_TRUE(pictures) << "Ctrl+3 opened no picture window\n" << state();
    EXPECT_TRUE(server->focused(pictures->client, kWindowMs))
        << "the keyboard is with 0x" << std::hex << server->focusNow() << std::dec
        << ", not the picture window\n"
        << state();
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(server->gone(pictures->id)) << "Escape did not close the picture window\n" << state();
    EXPECT_TRUE(quit());
}

#endif

} // namespace
