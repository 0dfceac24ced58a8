#include "program_with_screen_reader.h"

#include <QElapsedTimer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Which of the program's windows has the keyboard, as a screen reader hears
// it from Qt's accessibility bridge: the program itself on a desktop's
// accessibility bus, under openbox and under mutter, the window manager
// moving the keyboard as a person or the window manager itself does, with
// no key to the program. Every wait has a bound.
namespace {

#ifdef GLIMWAVER_HAVE_XCB

// How long news of a window's activation takes at most to be told, once
// the keyboard has moved.
constexpr int kToldWithinMs = 1500;

class ToldActivations : public ProgramWithScreenReader, public ::testing::WithParamInterface<Desktop> {
protected:
    // The frames' activations told after the first `from` state changes, in
    // order ("GlimWaver off, Mini Control Window on"): waited for
    // kToldWithinMs after the last one came.
    std::string activationsTold(std::size_t from) const
    {
        QStringList told;
        QElapsedTimer quiet;
        quiet.start();
        std::size_t seen = from;
        while (quiet.elapsed() < kToldWithinMs) {
            const std::vector<ToldState> states = bus->toldStates();
            for (; seen < states.size(); ++seen) {
                const ToldState& s = states[seen];
                if (s.state != QLatin1String("active")
                    || bus->role(s.element) != AccessibilityBus::kRoleFrame)
                    continue;
                told << bus->name(s.element) + (s.set ? QStringLiteral(" on") : QStringLiteral(" off"));
                quiet.restart();
            }
            QThread::msleep(20);
        }
        return told.join(QStringLiteral(", ")).toStdString();
    }
    std::size_t toldSoFar() const { return bus->toldStates().size(); }

    // Audio Record opened from the main window by its shortcut and closed
    // by its close box (as a title bar's asks): the keyboard back at the
    // main window, the program's doing.
    ::testing::AssertionResult openAndCloseAudioRecord()
    {
        const std::optional<ShownWindow> record
            = open(main, QStringLiteral("ctrl+6"), QStringLiteral("Audio Record"));
        if (!record)
            return ::testing::AssertionFailure() << "Ctrl+6 opened no Audio Record\n" << state();
        if (!server->focused(record->client, kWindowMs))
            return ::testing::AssertionFailure() << "Audio Record did not take the keyboard\n" << state();
        activationsTold(toldSoFar());
        server->askToClose(record->client);
        if (!server->gone(record->id))
            return ::testing::AssertionFailure() << "Audio Record did not close\n" << state();
        if (!server->focused(main.client, kWindowMs))
            return ::testing::AssertionFailure() << "the main window did not take the keyboard back\n"
                                                 << state();
        activationsTold(toldSoFar());
        return ::testing::AssertionSuccess();
    }
};

// With the mini controller open, Audio Record opens and closes and the main
// window has the keyboard back; another client starts and stops listening
// (Qt's bridge puts its watch of the program's events first again). The
// window manager's round trip by the mini controller is not told; where it
// leaves the keyboard at the mini controller, the person's next key hears
// that, once. And a program that takes the keyboard just after a window
// closes is heard at once (the main window deactivated, and drawn so), and
// so is the main window's return.
TEST_P(ToldActivations, EachChangeIsToldOnceByTheNextKeyWhateverClientsComeAndGo)
{
    const Desktop desktop = GetParam();
    if (lacks(desktopName(desktop)))
        GTEST_SKIP() << desktopName(desktop) << " is needed";
    if (lacksAccessibilityBus())
        GTEST_SKIP() << "at-spi2-core and dbus-daemon are needed";
    ASSERT_TRUE(startListenedTo(QSize(1280, 800), desktop));
    const std::optional<ShownWindow> mini
        = open(main, QStringLiteral("ctrl+9"), QStringLiteral("Mini Control Window"));
    ASSERT_TRUE(mini) << "Ctrl+9 opened no mini controller\n" << state();
    ASSERT_TRUE(server->focused(mini->client, kWindowMs)) << state();
    ASSERT_TRUE(giveKeyboard(main));
    ASSERT_TRUE(openAndCloseAudioRecord());

    ASSERT_TRUE(bus->anotherClientListensAWhile());
    QThread::msleep(kToldWithinMs);
    std::size_t from = toldSoFar();
    server->bringToFront(mini->client);
    ASSERT_TRUE(server->focused(mini->client, kWindowMs)) << state();
    server->bringToFront(main.client);
    ASSERT_TRUE(server->focused(main.client, kWindowMs)) << state();
    EXPECT_EQ(activationsTold(from), "") << "told of the window manager's round trip";

    server->bringToFront(mini->client);
    ASSERT_TRUE(server->focused(mini->client, kWindowMs)) << state();
    EXPECT_EQ(activationsTold(from), "") << "told of the keyboard's stop before the person met it";
    xdotool({ QStringLiteral("key"), QStringLiteral("shift") });
    EXPECT_EQ(activationsTold(from), "GlimWaver off, Mini Control Window on")
        << "told at the person's next key";

    ASSERT_TRUE(giveKeyboard(main));
    ASSERT_TRUE(openAndCloseAudioRecord());
    const QRect themes(main.content.left() + 20, main.content.top() + 140, 100, 60);
    const std::vector<uint32_t> activeLook = server->shown(themes);
    from = toldSoFar();
    const xcb_window_t other
        = server->showOthers(QStringLiteral("Another program"), QRect(900, 500, 200, 100));
    ASSERT_TRUE(server->focused(other, kWindowMs)) << state();
    EXPECT_EQ(activationsTold(from), "GlimWaver off") << "told as another program took the keyboard";
    EXPECT_NE(server->shown(themes), activeLook) << "the main window still looks active";
    server->bringToFront(main.client);
    ASSERT_TRUE(server->focused(main.client, kWindowMs)) << state();
    EXPECT_EQ(activationsTold(from), "GlimWaver off, GlimWaver on")
        << "told as the main window took the keyboard back";
    EXPECT_EQ(server->shown(themes), activeLook);
    server->closeOthers(other);
    // Ended by a termination request, as the held keys' test ends it (Qt's
    // bridge may still hold copies of the last keys).
    EXPECT_TRUE(endsOnTermination(0));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ToldActivations, ::testing::Values(Desktop::Openbox, Desktop::Mutter),
    [](const ::testing::TestParamInfo<Desktop>& row) {
        return std::string(row.param == Desktop::Mutter ? "UnderMutter" : "UnderOpenbox");
    });

#endif

} // namespace
