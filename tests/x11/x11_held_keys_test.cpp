#include "program_on_x_server.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

// Keys held down on the program itself, on an X server that repeats them as
// a keyboard held down does (Xvfb's own repeat: after 660 ms, 25 a second),
// each pair of a repeat's release and press sent with the same time. Qt's X11
// plugin tells such a pair from a new press only when the press is already in
// its queue as it handles the release: under a window manager it often is
// not, and a held key would act again. Every wait has a bound.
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

class HeldKeys : public ProgramOnXServer, public ::testing::WithParamInterface<bool> {
protected:
    // The Pause/Play button as the screen shows it: one face while the mood
    // plays, another while it is paused.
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

private:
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

// Space held in the main window, where the moods list has the keyboard, is
// the menu bar's Pause: each of ten holds pauses or plays the mood once, as
// the Pause/Play button shows it, however the server's repeats reach Qt.
TEST_P(HeldKeys, SpacePausesOrPlaysOncePerHold)
{
    const bool windowManager = GetParam();
    if (windowManager && lacks("openbox"))
        GTEST_SKIP() << "openbox is needed";
    ASSERT_TRUE(startShown(QSize(1280, 800), windowManager));
    ASSERT_TRUE(giveKeyboard(main));
    std::vector<uint32_t> face = pauseButton();
    changesUntilSettled(face, 0);

    std::vector<int> perHold;
    for (int hold = 0; hold < 10; ++hold) {
        xdotool({ QStringLiteral("keydown"), QStringLiteral("space") });
        int changed = changesWithin(face, kHoldMs);
        xdotool({ QStringLiteral("keyup"), QStringLiteral("space") });
        changed += changesUntilSettled(face, changed == 0 ? 1 : 0);
        perHold.push_back(changed);
        if (changed == 0)
            break; // the program no longer follows the keys
    }
    EXPECT_EQ(perHold, std::vector<int>(10, 1)) << "the button's changes of face in each hold\n" << state();
    EXPECT_TRUE(quit());
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, HeldKeys, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& row) {
        return row.param ? "UnderOpenbox" : "WithoutAWindowManager";
    });

#endif

} // namespace
