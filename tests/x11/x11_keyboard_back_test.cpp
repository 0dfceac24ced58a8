#include "program_with_screen_reader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The keyboard after a window of the program's closes, under openbox and
// under mutter (GNOME's window manager, on X11): on a busy machine, where the
// window manager gets to the program's requests only once that window has
// gone; and after a file dialog closed by Return on its file-name
// suggestions, with a screen reader's bridge passing each key on.
namespace {

#ifdef GLIMWAVER_HAVE_XCB

// A screen reader hears the program's news of the focus within this.
constexpr int kToldWithinMs = 3000;

class KeyboardBack : public ProgramWithScreenReader, public ::testing::WithParamInterface<Desktop> {
protected:
    ::testing::AssertionResult desktopThere() const
    {
        if (lacks(desktopName(GetParam())))
            return ::testing::AssertionFailure() << desktopName(GetParam()) << " is needed";
        if (GetParam() == Desktop::Mutter && lacks("dbus-daemon"))
            return ::testing::AssertionFailure() << "dbus-daemon is needed for mutter's session bus";
        return ::testing::AssertionSuccess();
    }
    // The first element named so that the program tells the screen reader
    // has the focus, after the first `from` state changes it told; waited
    // for, none when it tells of none.
    AtspiElement focusTold(std::size_t from, const QString& name) const
    {
        QElapsedTimer waited;
        waited.start();
        do {
            const std::vector<ToldState> told = bus->toldStates();
            for (; from < told.size(); ++from)
                if (told[from].state == QLatin1String("focused") && told[from].set
                    && bus->name(told[from].element) == name)
                    return told[from].element;
            QThread::msleep(20);
        } while (waited.elapsed() < kToldWithinMs);
        return {};
    }
    // Whether the element's window, as a screen reader finds it, is the
    // program's window of that name, active.
    ::testing::AssertionResult inActiveWindow(const AtspiElement& element, const QString& name) const
    {
        if (element.path.isEmpty())
            return ::testing::AssertionFailure() << "no focus told";
        const AtspiElement window = bus->windowOf(element);
        if (bus->name(window) == name
            && (bus->states(window) & (quint64(1) << AccessibilityBus::kStateActive)) != 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "the focus (" << bus->describe(element) << ") is found in " << bus->describe(window)
            << ", not in the active " << name.toStdString();
    }
};

// The Volumes window brought in front by Cycle Forward (Ctrl+`) from the
// main window and closed by its close box a second later, while the window
// manager is stopped (as a busy one is) and so never gives it the keyboard:
// the main window keeps the keyboard all along, and once the window manager
// goes on, its shortcuts answer (Ctrl+5 opens Mood Colors).
TEST_P(KeyboardBack, AWindowClosedBeforeTheWindowManagerGaveItTheKeyboardLeavesTheShortcutsAnswering)
{
    if (const ::testing::AssertionResult there = desktopThere(); !there)
        GTEST_SKIP() << there.message();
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

// A picture added to the Picture List by its whole path typed into the file
// dialog, the file-name suggestions shown, and Return: the Picture List has
// the keyboard again, its Tab told to the screen reader in it, active. With
// a screen reader listening, Qt's bridge passes each key on before the
// program acts on it, and the dialog's Return came as the suggestions were
// still open as it closed.
TEST_P(KeyboardBack, APictureChosenByItsPathFromTheSuggestionsLeavesThePictureListWithTheKeyboard)
{
    if (const ::testing::AssertionResult there = desktopThere(); !there)
        GTEST_SKIP() << there.message();
    if (lacksAccessibilityBus())
        GTEST_SKIP() << "at-spi2-core and dbus-daemon are needed";
    const QString picture = home.filePath(QStringLiteral("pictures/sunset.png"));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("pictures"))));
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    ASSERT_TRUE(startListenedTo(QSize(1280, 800), GetParam()));

    const std::optional<ShownWindow> list
        = open(main, QStringLiteral("alt+b"), QStringLiteral("Picture List"));
    ASSERT_TRUE(list) << "Alt+B opened no Picture List\n" << state();
    ASSERT_TRUE(giveKeyboard(*list));
    const QString add = QStringLiteral("Add Pictures to the list");
    bool onAdd = false;
    for (int tabs = 0; tabs < 10 && !onAdd; ++tabs) {
        const std::size_t before = bus->toldStates().size();
        xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
        onAdd = !focusTold(before, add).path.isEmpty();
    }
    ASSERT_TRUE(onAdd) << "Tab never reached " << add.toStdString() << "\n" << state();
    xdotool({ QStringLiteral("key"), QStringLiteral("space") });
    const std::optional<ShownWindow> dialog = server->waitFor(QStringLiteral("Add Picture File(s)"));
    ASSERT_TRUE(dialog) << "Space on Add Pictures opened no dialog\n" << state();
    ASSERT_TRUE(server->focused(dialog->client, kWindowMs)) << state();
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), picture });
    ASSERT_TRUE(server->suggestionsShown(kWindowMs))
        << "no file-name suggestions for " << picture.toStdString();
    const std::size_t beforeReturn = bus->toldStates().size();
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    ASSERT_TRUE(server->gone(dialog->id)) << "Return did not close the dialog\n" << state();
    const QDir scenes(home.filePath(QStringLiteral("data/GlimWaver/Scenes")));
    const auto added
        = [&scenes] { return !scenes.entryList({ QStringLiteral("Scene*") }, QDir::Files).isEmpty(); };
    QElapsedTimer waited;
    waited.start();
    while (!added() && waited.elapsed() < kWindowMs)
        QThread::msleep(50);
    EXPECT_TRUE(added()) << "no picture added";
    ASSERT_TRUE(server->focused(list->client, kWindowMs)) << state();

    // The focus back where it was, told; then Tab goes on from there.
    const AtspiElement back = focusTold(beforeReturn, add);
    EXPECT_TRUE(inActiveWindow(back, QStringLiteral("Picture List")));
    const std::size_t beforeTab = bus->toldStates().size();
    xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
    EXPECT_TRUE(inActiveWindow(focusTold(beforeTab, QStringLiteral("Remove Pictures from the list")),
        QStringLiteral("Picture List")))
        << state();
    // Ended by a termination request: Qt's bridge may still hold copies of
    // the last keys for the bus's answer, which it never frees (Qt's leak,
    // which the sanitized build's leak check counts).
    EXPECT_TRUE(endsOnTermination(0));
}

INSTANTIATE_TEST_SUITE_P(Desktops, KeyboardBack, ::testing::Values(Desktop::Openbox, Desktop::Mutter),
    [](const ::testing::TestParamInfo<Desktop>& row) {
        return std::string(row.param == Desktop::Mutter ? "UnderMutter" : "UnderOpenbox");
    });

#endif

} // namespace
