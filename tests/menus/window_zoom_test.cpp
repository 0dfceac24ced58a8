/*
 * Checks how a click on the zoom box switches the window between its full and small modes. The
 * first test runs zoomBoxDecision() alone against a table. The fixture then installs a WindowZoom
 * on a real widget, sends it zoom box and toolbar button events, and reads the result from the
 * static MainWindowSettings and the count of update calls. The last test reaches the same logic by
 * maximising the window.
 */
#include "platform/menus/window_zoom.h"

#include "services/globals.h"
#include "state/window_settings.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(ZoomBoxDecision, FollowsTheTable)
{
    struct Case {
        bool normal, option, smallBefore;
        ZoomDecision expected;
    };
    // A small window goes back to full size whatever the other two flags say. With a full-size
    // window, only normal without option, the last row, leaves the click to the system.
    const Case cases[] = {
        { false, false, false, { true, true } },
        { false, false, true, { false, true } },
        { false, true, false, { true, true } },
        { true, true, false, { true, true } },
        { true, true, true, { false, true } },
        { true, false, true, { false, true } },
        { true, false, false, { false, false } },
    };
    for (const Case& c : cases) {
        const ZoomDecision d = zoomBoxDecision(c.normal, c.option, c.smallBefore);
        EXPECT_EQ(d.windowSmall, c.expected.windowSmall) << c.normal << c.option << c.smallBefore;
        EXPECT_EQ(d.handled, c.expected.handled) << c.normal << c.option << c.smallBefore;
    }
}

class WindowZoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
        // The Normal switch is static like the settings, so it is put back before and after each
        // test.
        WindowZoom::setNormal(false);
        zoom.UpdateWindowSmall = [this] { ++updates; };
        zoom.ToolbarVisible = [this] { return toolbarShown; };
        CarbonEvents::AddAhandler(&zoom, &window);
        CarbonEvents::AddEvent(&zoom, ZoomBoxEvent::eventType());
        CarbonEvents::AddEvent(&zoom, ToolbarButtonEvent::eventType());
    }
    void TearDown() override
    {
        CarbonEvents::RemoveAhandler(&zoom);
        WindowZoom::setNormal(false);
        Globals::resetModuleState();
        MainWindowSettings::resetModuleState();
    }

    bool click(bool option)
    {
        ZoomBoxEvent event(option);
        QCoreApplication::sendEvent(&window, &event);
        return event.isAccepted();
    }

    QWidget window;
    WindowZoom zoom;
    int updates = 0;
    bool toolbarShown = true;
};

TEST_F(WindowZoomTest, EveryClickSwitchesSmallModeWhenNotNormal)
{
    EXPECT_TRUE(click(false));
    EXPECT_TRUE(MainWindowSettings::WindowSmall);
    EXPECT_TRUE(click(false));
    EXPECT_FALSE(MainWindowSettings::WindowSmall);
    EXPECT_EQ(updates, 2);
}

TEST_F(WindowZoomTest, NormalLetsAPlainClickZoomTheWindow)
{
    WindowZoom::setNormal(true);
    EXPECT_FALSE(click(false));
    EXPECT_FALSE(MainWindowSettings::WindowSmall);
    EXPECT_TRUE(click(true));
    EXPECT_TRUE(MainWindowSettings::WindowSmall);
    EXPECT_TRUE(click(false));
    EXPECT_FALSE(MainWindowSettings::WindowSmall);
    // Three clicks give three updates: the callback also runs for the first click, which was not
    // handled and left WindowSmall as it was.
    EXPECT_EQ(updates, 3);
}

TEST_F(WindowZoomTest, ToolbarButtonStoresTheStateAboutToBeTaken)
{
    MainWindowSettings::GlimWaverToolbarVisible = true;
    ToolbarButtonEvent event;
    QCoreApplication::sendEvent(&window, &event);
    // The toolbar is still visible when the event arrives, so false is stored as the state to
    // come. The event stays unaccepted, which leaves the actual switching to others.
    EXPECT_FALSE(event.isAccepted());
    EXPECT_FALSE(MainWindowSettings::GlimWaverToolbarVisible);
}

TEST_F(WindowZoomTest, MaximisingTheWindowSwitchesSmallModeInstead)
{
    watchZoomBox(&window);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(MainWindowSettings::WindowSmall);
    // The mode changes at once, but the window leaves the maximised state later, so the test has
    // to wait for it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window.isMaximized(); }));
    QTest::qWait(20); // the platform's own word on the restored state

    // With Normal on, a plain maximise is the system's zoom and stays.
    MainWindowSettings::WindowSmall = false;
    WindowZoom::setNormal(true);
    window.setWindowState(Qt::WindowMaximized);
    QTest::qWait(20);
    EXPECT_FALSE(MainWindowSettings::WindowSmall);
    EXPECT_TRUE(window.isMaximized());
}

} // namespace
