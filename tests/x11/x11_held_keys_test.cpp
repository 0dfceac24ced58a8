#include "program_with_a_reader.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Space tapped and held on the program itself, on an X server that repeats a
// held key as a keyboard held down does (Xvfb's own repeat: after 660 ms, 25
// a second), with no screen reader and then with one listening. Without a
// request of the program's, the server sends each repeat as a release and a
// press with the same time, which Qt's X11 plugin tells from a new press only
// when the press is already in its queue as it handles the release; with a
// screen reader listening, Qt's accessibility bridge takes each key event,
// passes it on and delivers a copy without its time. Either way a tap must
// act once and a hold once. Every wait has a bound.
namespace {

#ifdef GLIMWAVER_HAVE_XCB

// The Pause/Play button's place in the main window's content (the panel on
// top), below the menu bar.
const QRect kPauseButton(55, 11, 40, 40);
// A key held as long as a person holds it to mean one press, well past the
// server's first repeat.
constexpr int kHoldMs = 1000;
// How often the button is looked at while the key is held: well within the
// 40 ms between two repeats.
constexpr int kLookEveryMs = 5;
// The button counts as settled once its face has stayed this long.
constexpr int kSettledMs = 400;
// A busy machine's program shows a pause or play at most this late.
constexpr int kShownWithinMs = 3000;
// Shift+Tab goes from the moods list to the Pause button in fewer keys.
constexpr int kMostTabs = 30;
// A busy machine's program shows where the focus went at most this late
// (the next Shift+Tab waits for it).
constexpr int kFocusShownWithinMs = 500;
// How long a key given to the program waits to be heard by the screen
// reader once it listens.
constexpr int kHeardWithinMs = 1000;

class HeldKeys : public ProgramWithAReader, public ::testing::WithParamInterface<bool> {
protected:
    // The Pause/Play button as the screen shows it: one face while the mood
    // plays, another while it is paused, each with the focus ring when the
    // button has the focus.
    std::vector<uint32_t> pauseButton() const
    {
        const QPoint content(main.content.left(), main.content.bottom() + 1 - kMainContentHeight);
        return server->shown(kPauseButton.translated(content));
    }
    // How many times the button changes its face (from `face`, which
    // follows it) in the next `ms`.
    int changesWithin(std::vector<uint32_t>& face, int ms) const
    {
        return changes(face, [ms](int, qint64 elapsed, qint64) { return elapsed < ms; });
    }
    // How many times it changes its face until it has changed at least
    // `atLeast` times and then kept it for kSettledMs; kShownWithinMs at
    // most.
    int changesUntilSettled(std::vector<uint32_t>& face, int atLeast) const
    {
        return changes(face, [atLeast](int changed, qint64 elapsed, qint64 kept) {
            return elapsed < kShownWithinMs && (changed < atLeast || kept < kSettledMs);
        });
    }
    // Space held `holds` times, a second each, where the focus is: how
    // many times each hold paused or played (the button's changes of face).
    std::vector<int> holdSpace(std::vector<uint32_t>& face, int holds)
    {
        std::vector<int> perHold;
        for (int hold = 0; hold < holds; ++hold) {
            xdotool({ QStringLiteral("keydown"), QStringLiteral("space") });
            int changed = changesWithin(face, kHoldMs);
            xdotool({ QStringLiteral("keyup"), QStringLiteral("space") });
            changed += changesUntilSettled(face, changed == 0 ? 1 : 0);
            perHold.push_back(changed);
            if (changed == 0)
                break; // the program no longer follows the keys
        }
        return perHold;
    }
    // Space tapped `taps` times, each once the last has shown: the same.
    std::vector<int> tapSpace(std::vector<uint32_t>& face, int taps)
    {
        std::vector<int> perTap;
        for (int tap = 0; tap < taps; ++tap) {
            xdotool({ QStringLiteral("key"), QStringLiteral("space") });
            perTap.push_back(changesUntilSettled(face, 1));
        }
        return perTap;
    }
    // Shift+Tab from the moods list until the Pause button shows the focus
    // ring: how many keys it took (0: it never did).
    int focusPauseButton(std::vector<uint32_t>& face)
    {
        for (int tabs = 1; tabs <= kMostTabs; ++tabs) {
            xdotool({ QStringLiteral("key"), QStringLiteral("shift+Tab") });
            if (changesWithin(face, kFocusShownWithinMs) > 0) {
                changesUntilSettled(face, 0);
                return tabs;
            }
        }
        return 0;
    }
    // Ctrl, which does nothing in the main window, tapped until the screen
    // reader hears it (`heard`) or no longer does: whether Qt's bridge
    // passes the keys on.
    ::testing::AssertionResult bridgePasses(bool heard)
    {
        const QString ctrl = QStringLiteral("Control_L");
        for (int tries = 0; tries < 10; ++tries) {
            const int before = bus->heard(ctrl, false);
            xdotool({ QStringLiteral("key"), QStringLiteral("ctrl") });
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < kHeardWithinMs && bus->heard(ctrl, false) == before)
                QThread::msleep(20);
            if ((bus->heard(ctrl, false) > before) == heard)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
            << "the screen reader " << (heard ? "hears none" : "still hears each")
            << " of the program's keys\n"
            << state();
    }

    // The element the program tells the screen reader has the focus next,
    // after the first `from` state changes it told; waited for, none when
    // it tells of none.
    AtspiElement focusTold(std::size_t from) const
    {
        AtspiElement focused;
        waitForTold(
            [&focused](const ToldState& told) {
                if (told.state == QLatin1String("focused") && told.set)
                    focused = told.element;
                return !focused.path.isEmpty();
            },
            from);
        return focused;
    }
    // The checked states the program tells of the element after the first
    // `from` state changes, each as it told it: waited for until it told
    // one, then as long again for any more.
    std::vector<bool> checksTold(const AtspiElement& element, std::size_t from) const
    {
        const auto isCheck = [&element](const ToldState& told) {
            return told.state == QLatin1String("checked") && told.element == element;
        };
        waitForTold(isCheck, from);
        QThread::msleep(kHeardWithinMs);
        std::vector<bool> checks;
        const std::vector<ToldState> told = bus->toldStates();
        for (std::size_t i = from; i < told.size(); ++i) {
            if (isCheck(told[i]))
                checks.push_back(told[i].set);
        }
        return checks;
    }
    // Whether the element's window, as a screen reader finds it, is the
    // program's window titled so, read as a frame and active.
    ::testing::AssertionResult inActiveFrame(const AtspiElement& element, const QString& titleStart) const
    {
        const AtspiElement window = bus->windowOf(element);
        if (bus->role(window) == AccessibilityBus::kRoleFrame && bus->name(window).startsWith(titleStart)
            && (bus->states(window) & (quint64(1) << AccessibilityBus::kStateActive)) != 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "the focus (" << bus->describe(element) << ") is found in " << bus->describe(window)
            << ", not the active frame \"" << titleStart.toStdString() << "...\"";
    }

private:
    // Goes through the state changes told after the first `from` until
    // `found` takes one; waits `ms` at most for it.
    template <typename Found> void waitForTold(Found found, std::size_t from, int ms = kHeardWithinMs) const
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const std::vector<ToldState> told = bus->toldStates();
            for (std::size_t i = from; i < told.size(); ++i) {
                if (found(told[i]))
                    return;
            }
            from = std::max(from, told.size());
            if (waited.elapsed() >= ms)
                return;
            QThread::msleep(20);
        }
    }

    template <typename Going> int changes(std::vector<uint32_t>& face, Going going) const
    {
        int changed = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        QElapsedTimer kept;
        kept.start();
        while (going(changed, elapsed.elapsed(), kept.elapsed())) {
            QThread::msleep(kLookEveryMs);
            std::vector<uint32_t> now = pauseButton();
            if (now != face) {
                face = std::move(now);
                ++changed;
                kept.restart();
            }
        }
        return changed;
    }
};

// In the main window, Space on the moods list is the menu bar's Pause; on
// the focused Pause button it presses the button. Each of ten holds on the
// list pauses or plays the mood once, and so does each of four taps and five
// holds on the button, as the button shows it: with a screen reader
// listening, which hears each key once, and with none. While it listens,
// each move of the focus is told in its window, the one in front, found
// active (in the main window and in Preferences), the focus of the mood
// search field before anything of its text, and each Space on a check box
// in Preferences is told once, with the state the box has then.
TEST_P(HeldKeys, SpacePausesOrPlaysOncePerTapAndHoldWithAScreenReaderAndWithout)
{
    const bool windowManager = GetParam();
    if (windowManager && lacks("openbox"))
        GTEST_SKIP() << "openbox is needed";
    if (const QString missing = readerMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    // A screen reader listening on the desktop's accessibility bus as the
    // program starts.
    ASSERT_TRUE(startWithAReader(QSize(1280, 800), windowManager ? Desktop::Openbox : Desktop::None));
    ASSERT_TRUE(giveKeyboard(main));
    ASSERT_TRUE(bridgePasses(true));

    // Preferences, from its shortcut: Tab goes to a check box, told in the
    // Preferences window, active; each of two Spaces there is told once,
    // with the state the box has then.
    const std::optional<ShownWindow> preferences
        = open(main, QStringLiteral("ctrl+comma"), QStringLiteral("Preferences"));
    ASSERT_TRUE(preferences.has_value()) << state();
    ASSERT_TRUE(giveKeyboard(*preferences));
    AtspiElement box;
    for (int tabs = 0; tabs < kMostTabs && box.path.isEmpty(); ++tabs) {
        const std::size_t before = bus->toldStates().size();
        xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
        const AtspiElement focused = focusTold(before);
        if (bus->role(focused) == AccessibilityBus::kRoleCheckBox)
            box = focused;
    }
    ASSERT_FALSE(box.path.isEmpty()) << "Tab reached no check box in Preferences\n" << state();
    EXPECT_TRUE(inActiveFrame(box, QStringLiteral("Preferences")));
    for (int press = 0; press < 2; ++press) {
        const std::size_t before = bus->toldStates().size();
        xdotool({ QStringLiteral("key"), QStringLiteral("space") });
        const std::vector<bool> told = checksTold(box, before);
        const bool checked = (bus->states(box) & (quint64(1) << AccessibilityBus::kStateChecked)) != 0;
        EXPECT_EQ(told, std::vector<bool> { checked })
            << "Space " << press + 1 << " on " << bus->describe(box);
    }
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+w") });
    ASSERT_TRUE(server->gone(preferences->id)) << state();
    ASSERT_TRUE(giveKeyboard(main));
    const QString space = QStringLiteral("space");
    const int releasesBefore = bus->heard(space, false);
    const int pressesBefore = bus->heard(space, true);

    std::vector<uint32_t> face = pauseButton();
    changesUntilSettled(face, 0);
    const auto once = [](int times) { return std::vector<int>(static_cast<std::size_t>(times), 1); };

    EXPECT_EQ(holdSpace(face, 10), once(10))
        << "each hold's changes on the moods list, a screen reader listening\n"
        << state();
    const std::size_t beforeTabs = bus->toldStates().size();
    const int tabs = focusPauseButton(face);
    ASSERT_GT(tabs, 0) << "Shift+Tab never reached the Pause button\n" << state();
    // Each move of the focus told in the main window itself, active (Orca
    // leaves a move in a window that is not active unspoken). On the way,
    // the mood search field's focus is told before anything of its text or
    // caret (its prompt cleared as the focus comes): Orca takes the first
    // news of a field for its focus and says nothing of a focus told after.
    int focusesTold = 0;
    std::optional<std::size_t> searchFocus;
    const std::vector<ToldState> toldOnTheWay = bus->toldStates();
    for (std::size_t i = beforeTabs; i < toldOnTheWay.size(); ++i) {
        if (toldOnTheWay[i].event != QLatin1String("StateChanged")
            || toldOnTheWay[i].state != QLatin1String("focused") || !toldOnTheWay[i].set)
            continue;
        ++focusesTold;
        EXPECT_TRUE(inActiveFrame(toldOnTheWay[i].element, QStringLiteral("GlimWaver")));
        if (!searchFocus && bus->name(toldOnTheWay[i].element) == QLatin1String("Search Moods"))
            searchFocus = i;
    }
    EXPECT_GE(focusesTold, tabs) << "foci told for " << tabs << " Shift+Tabs";
    EXPECT_TRUE(searchFocus.has_value()) << "no focus told of Search Moods on the way to Pause";
    for (std::size_t i = beforeTabs; searchFocus && i < *searchFocus; ++i) {
        EXPECT_FALSE(toldOnTheWay[i].element == toldOnTheWay[*searchFocus].element)
            << toldOnTheWay[i].event.toStdString() << " " << toldOnTheWay[i].state.toStdString()
            << " told of Search Moods before its focus";
    }
    EXPECT_EQ(tapSpace(face, 4), once(4))
        << "each tap's changes on the Pause button, a screen reader listening\n"
        << state();
    EXPECT_EQ(holdSpace(face, 5), once(5))
        << "each hold's changes on the Pause button, a screen reader listening\n"
        << state();
    // Each tap and hold let go once, as the screen reader heard them, and
    // each press on the button heard (on the list the menu's shortcut takes
    // Space before the bridge).
    EXPECT_EQ(bus->heard(space, false) - releasesBefore, 10 + 4 + 5);
    EXPECT_GE(bus->heard(space, true) - pressesBefore, 4 + 5);

    // The screen reader no longer listens: the bridge leaves the keys alone.
    ASSERT_TRUE(bus->listenForEvents(false));
    ASSERT_TRUE(bridgePasses(false));
    const int heardBefore = bus->heard(space, false);
    EXPECT_EQ(tapSpace(face, 4), once(4)) << "each tap's changes on the Pause button\n" << state();
    EXPECT_EQ(holdSpace(face, 5), once(5)) << "each hold's changes on the Pause button\n" << state();
    for (int tab = 0; tab < tabs; ++tab)
        xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
    changesUntilSettled(face, 1); // the focus ring goes
    EXPECT_EQ(holdSpace(face, 10), once(10)) << "each hold's changes on the moods list\n" << state();
    EXPECT_EQ(bus->heard(space, false), heardBefore) << "the bridge passed keys on with no one listening";
    // Ended by a termination request, not by Ctrl+Q: Qt's bridge, on while
    // the accessibility bus runs, may still hold copies of Ctrl+Q's releases
    // for the bus's answer as the program ends, and never frees them (Qt's
    // leak, which the sanitized build's leak check counts).
    EXPECT_TRUE(endsOnTermination(0));
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, HeldKeys, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& row) {
        return row.param ? "UnderOpenbox" : "WithoutAWindowManager";
    });

#endif

} // namespace
