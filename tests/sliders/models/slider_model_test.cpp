/*
 * Checks a slider's value arithmetic, mouse gestures and layout without a widget, through a
 * subclass that lists the events raised. lay sets the range and size and runs TrackSetup, after
 * which x = 6 stands for the minimum and x = 206 for the maximum. The gesture tests then feed
 * press, drag, release and wheel calls and compare the whole event list, so a missing, extra or
 * misplaced event fails. Later tests cover the vertical layout, ticks and their digits, and
 * settings that would make a divisor zero.
 */
#include "controls/sliders/slider_model.h"

#include "services/globals.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A slider without a widget that writes down every event it raises, with the
// value and userChanged as the owner would read them in its handler.
class RecordingSlider : public SliderModel {
public:
    QStringList events;

protected:
    void onValueChanged() override
    {
        events << QStringLiteral("ValueChanged %1%2").arg(value()).arg(userChanged ? " user" : "");
    }
    void onMouseDown(int, int) override { events << "MouseDown"; }
    void onMouseUp(int, int) override { events << "MouseUp"; }
    void onMouseDrag(int, int) override { events << "MouseDrag"; }
    void onMouseEnter() override { events << "MouseEnter"; }
    void onMouseExit() override { events << "MouseExit"; }
};

// 212 by 34 pixels: a horizontal track of 200 pixels starting at x = 6.
void lay(SliderModel& s, int min, int max)
{
    // Range and size go in before TrackSetup, which lays out the track from them. On 0..100 each
    // value is then 2 pixels wide.
    s.Minimum = min;
    s.Maximum = max;
    s.setSize(212, 34);
    s.TrackSetup();
}

TEST(SliderModel, SetValueRoundsToTheScaleAndLimits)
{
    struct Case {
        int v;
        int stored;
    };
    // Minimum and Maximum count in units of the scale, so 0..10 at scale 5 allows 0 to 50. 7 / 5 =
    // 1.4 rounds to 1 and stores 5, 8 / 5 = 1.6 rounds to 2 and stores 10.
    const Case cases[] { { 7, 5 }, { 8, 10 }, { 60, 50 }, { -3, 0 }, { 50, 50 }, { 0, 0 } };
    for (const auto& c : cases) {
        RecordingSlider s;
        lay(s, 0, 10);
        s.valueScaleFactor = 5;
        s.SetValue(c.v);
        EXPECT_EQ(s.value(), c.stored) << c.v;
        // prevValue keeps the number as it was passed in, before rounding and limits: 60 stays 60
        // here while 50 is stored.
        EXPECT_EQ(s.prevValue, c.v);
        EXPECT_TRUE(s.events.isEmpty());
    }
}

TEST(SliderModel, PressPositions)
{
    struct Case {
        const char* name;
        bool log;
        bool reverse;
        int x;
        int value;
    };
    // The linear middle is (106 - 6) / 200 = 0.5 of the range. Points beside the track count as
    // its nearer end, so 3 gives 0 and 212 gives 100.
    const Case cases[] {
        { "middle, linear", false, false, 106, 50 },
        { "middle, logarithmic", true, false, 106, 24 },
        { "left of the track", false, false, 3, 0 },
        { "track start", false, false, 6, 0 },
        { "right edge", false, false, 212, 100 },
        { "reversed, track start", false, true, 6, 100 },
        { "reversed, right edge", false, true, 206, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSlider s;
        lay(s, 0, 100);
        s.LogValue = c.log;
        s.reverseDirection = c.reverse;
        EXPECT_EQ(s.GetValueFromCoords(c.x, 10), c.value);
    }
    RecordingSlider log;
    lay(log, 0, 100);
    log.LogValue = true;
    // The way back from value to x may be a pixel off, because both directions work in whole
    // numbers.
    EXPECT_NEAR(log.GetCoordsFromValue(24), 106, 1);
}

// Gestures on a 0..100 slider, each a list of steps, and the events the
// owner hears, in order.
TEST(SliderModel, GestureEvents)
{
    using Gesture = std::function<void(RecordingSlider&)>;
    // settings prepares the slider and its events are dropped; only what gesture raises is
    // compared with events.
    struct Case {
        const char* name;
        std::function<void(RecordingSlider&)> settings;
        Gesture gesture;
        QStringList events;
        int value;
    };
    const auto none = [](RecordingSlider&) {};
    const auto live = [](RecordingSlider& s) { s.LiveScroll = true; };
    const Case cases[] {
        { "live press, drag, release", live,
            [](RecordingSlider& s) {
                // 106 gives 50 and 156 gives (156 - 6) / 200 = 75. The second drag moves only in
                // y, so the value stays and MouseDrag comes alone. Where the value does change,
                // ValueChanged comes before MouseDrag.
                s.press(106, 10);
                s.drag(156, 10);
                s.drag(156, 12);
                s.release(156, 12);
            },
            { "MouseDown", "ValueChanged 50 user", "ValueChanged 75 user", "MouseDrag", "MouseDrag",
                "MouseUp" },
            75 },
        { "not live: one ValueChanged at the release", none,
            [](RecordingSlider& s) {
                // Without LiveScroll the 50 of the press is never reported; the owner hears only
                // the 75 reached at the release, just before MouseUp.
                s.press(106, 10);
                s.drag(156, 10);
                s.release(156, 10);
            },
            { "MouseDown", "MouseDrag", "ValueChanged 75 user", "MouseUp" }, 75 },
        { "not live: release at the reported value says nothing", none,
            [](RecordingSlider& s) {
                // The first release reports 50. The second round ends at 50 again, which the owner
                // already knows, so only the mouse events follow.
                s.press(106, 10);
                s.release(106, 10);
                s.press(106, 10);
                s.release(106, 10);
            },
            { "MouseDown", "ValueChanged 50 user", "MouseUp", "MouseDown", "MouseUp" }, 50 },
        { "a press on the thumb holds it where it is; the drag moves it by the mouse's move",
            [](RecordingSlider& s) {
                s.LiveScroll = true;
                s.SetValue(50); // the thumb's middle at x = 106
            },
            [](RecordingSlider& s) {
                // The press is 4 pixels right of the thumb's middle and changes nothing; taken as
                // a position it would give 52. The drag of 50 pixels then adds 25, and the way
                // back takes it off again.
                s.press(110, 10);
                s.drag(160, 10);
                s.drag(110, 10);
                s.release(110, 10);
            },
            { "MouseDown", "ValueChanged 75 user", "MouseDrag", "ValueChanged 50 user", "MouseDrag",
                "MouseUp" },
            50 },
        { "drag out restores the press value once",
            [](RecordingSlider& s) {
                s.LiveScroll = true;
                s.AbortOnDragOut = true;
                s.SetValue(20);
            },
            [](RecordingSlider& s) {
                // The press moves 20 to 50. At x = 300 the mouse is outside the 212 pixel control,
                // so 20 comes back; at 400 it is already restored and no further ValueChanged is
                // raised. Coming back in to 156 resumes the drag at 75.
                s.press(106, 10);
                s.drag(300, 10);
                s.drag(400, 10);
                s.drag(156, 10);
                s.release(156, 10);
            },
            { "MouseDown", "ValueChanged 50 user", "ValueChanged 20 user", "MouseDrag", "MouseDrag",
                "ValueChanged 75 user", "MouseDrag", "MouseUp" },
            75 },
        { "wheel toward the user lowers", [](RecordingSlider& s) { s.SetValue(50); },
            [](RecordingSlider& s) { s.wheel(5, 5, 0, 1, false); }, { "ValueChanged 49 user", "MouseUp" },
            49 },
        { "wheel away raises, Shift by ten", [](RecordingSlider& s) { s.SetValue(50); },
            [](RecordingSlider& s) { s.wheel(5, 5, 0, -1, true); }, { "ValueChanged 60 user", "MouseUp" },
            60 },
        { "the horizontal wheel wins", [](RecordingSlider& s) { s.SetValue(50); },
            [](RecordingSlider& s) { s.wheel(5, 5, -1, 1, false); }, { "ValueChanged 51 user", "MouseUp" },
            51 },
        { "wheel stops at the range", [](RecordingSlider& s) { s.SetValue(3); },
            [](RecordingSlider& s) { s.wheel(5, 5, 0, 1, true); }, { "ValueChanged 0 user", "MouseUp" }, 0 },
        { "disabled: press and drag ignored, wheel still MouseUp",
            [](RecordingSlider& s) {
                s.SetValue(50);
                s.setEnabled(false);
            },
            [](RecordingSlider& s) {
                // press returns false when it is refused, and neither it nor the wheel raises
                // ValueChanged.
                EXPECT_FALSE(s.press(106, 10));
                s.wheel(5, 5, 0, 1, false);
            },
            { "MouseUp" }, 50 },
        { "assigning the value always raises ValueChanged", [](RecordingSlider& s) { s.SetValue(30); },
            [](RecordingSlider& s) { s.setValueProperty(30); }, { "ValueChanged 30" }, 30 },
        { "enter and exit", none,
            [](RecordingSlider& s) {
                s.enter();
                EXPECT_TRUE(s.cursorIn);
                s.exit();
            },
            { "MouseEnter", "MouseExit" }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSlider s;
        lay(s, 0, 100);
        c.settings(s);
        // Leaves only the gesture's own events to compare, whatever the settings raised.
        s.events.clear();
        c.gesture(s);
        EXPECT_EQ(s.events, c.events);
        EXPECT_EQ(s.value(), c.value);
        // The flag holds only during a user's event; left set, it would make a later change by
        // code look like the user's.
        EXPECT_FALSE(s.userChanged);
    }
}

TEST(SliderModel, LayoutPointingDownWithACaption)
{
    RecordingSlider s;
    s.PointsDownRight = true;
    s.TickDigits = true;
    s.Label = QStringLiteral("Volume");
    s.TextSize = 9;
    s.DigitSize = 9;
    // Laid out last, so that the caption, digits and text sizes set above count in the positions
    // checked below.
    lay(s, 0, 100);
    EXPECT_EQ(s.LabelY, 7);
    // The rows stack downward without overlap: caption baseline at 7, thumb from 11 to 16, ticks
    // from 17 to 20, digits standing on 30.
    EXPECT_EQ(s.SliderTop, 11);
    EXPECT_EQ(s.SliderBottom, 16);
    EXPECT_EQ(s.TickTop, 17);
    EXPECT_EQ(s.TickBottom, 20);
    EXPECT_EQ(s.digitBaseline(), 30);
    EXPECT_EQ(s.trackWidth, 200);
    EXPECT_EQ(s.trackRight, 206);
    EXPECT_EQ(s.GetBits(), 9);
    // Reversing adds 2 to the bits, 9 to 11, and needs no new TrackSetup.
    s.reverseDirection = true;
    EXPECT_EQ(s.GetBits(), 11);

    // With no text size or font set, the slider ends up with size 10 and the System font.
    RecordingSlider plain;
    lay(plain, 0, 10);
    EXPECT_EQ(plain.TextSize, 10);
    EXPECT_EQ(plain.TextFont, "System");
}

TEST(SliderModel, TicksAndDigits)
{
    struct Case {
        int start, end, digitSpacing, tickSpacing;
        std::vector<int> ticks;
        QStringList labels;
    };
    // Ticks after the first fall on multiples of the spacing, not at start plus spacing: from 1 by
    // 5 they go 1, 5, 10 and not 1, 6, 11. Labels follow the same rule with DigitSpacing, so the
    // start has one only if it is a multiple: -12 does for 6, but 1 does not for 20.
    const Case cases[] {
        { -12, 12, 6, 3, { -12, -9, -6, -3, 0, 3, 6, 9, 12 }, { "-12", "-6", "0", "6", "12" } },
        { 1, 60, 20, 5, { 1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60 }, { "20", "40", "60" } },
        { 10, 300, 60, 10, {}, { "60", "120", "180", "240", "300" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        RecordingSlider s;
        s.TickDigits = true;
        s.PointsDownRight = true;
        s.StartDigit = c.start;
        s.EndDigit = c.end;
        s.DigitSpacing = c.digitSpacing;
        s.TickSpacing = c.tickSpacing;
        lay(s, c.start, c.end);
        std::vector<int> digits;
        QStringList labels;
        for (const auto& tick : s.ticks()) {
            digits.push_back(tick.digit);
            if (tick.labelled)
                labels << tick.text;
        }
        // An empty list means that only the count is checked: 10 to 300 by 10 makes 30 ticks.
        if (!c.ticks.empty())
            EXPECT_EQ(digits, c.ticks);
        else
            EXPECT_EQ(digits.size(), 30u);
        EXPECT_EQ(labels, c.labels);
        // The first and last ticks sit exactly on the ends of the track, whatever the range.
        EXPECT_EQ(s.ticks().front().x, 6);
        EXPECT_EQ(s.ticks().back().x, 206);
    }
}

TEST(SliderModel, DigitTextsCentreOnTheirTickUnlessTheyWouldRunOffTheRightEdge)
{
    RecordingSlider s;
    lay(s, 0, 100); // 212 wide
    struct Case {
        // Centred, x is tickX less half the width in whole pixels: 106 - 13 / 2 = 100. Otherwise
        // the text's last pixel is on the tick, x = tickX - textWidth + 1: at 206 with width 18,
        // centring gives 197 and an end at 215, past 212, so x is 189.
        int tickX, textWidth, x;
    };
    // A text that would reach the last column (x + width = 212) ends at its
    // tick too: the last two cases.
    const Case cases[] { { 6, 8, 2 }, { 106, 13, 100 }, { 206, 18, 189 }, { 201, 24, 178 }, { 199, 24, 187 },
        { 200, 24, 177 }, { 206, 12, 195 } };
    for (const auto& c : cases)
        EXPECT_EQ(s.digitTextX(c.tickX, c.textWidth), c.x) << c.tickX << " " << c.textWidth;
}

TEST(SliderModel, BrokenSettingsNeitherDivideByZeroNorHang)
{
    struct Case {
        const char* name;
        int min, max, width;
        double scale;
        int tickSpacing, numTickMarks;
    };
    // Each case takes away one divisor or step: the range, the scale, the track's width (8
    // pixels), the tick spacing, or a whole step between ticks (10 marks over a range of 3).
    const Case cases[] {
        { "equal range", 5, 5, 212, 1, 0, 4 },
        { "scale 0", 0, 10, 212, 0, 2, 0 },
        { "no room for the track", 0, 10, 8, 1, 1, 0 },
        { "tick spacing 0, no tick count", 0, 10, 212, 1, 0, 0 },
        { "more ticks than steps", 0, 3, 212, 1, 0, 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSlider s;
        s.TickDigits = true;
        s.valueScaleFactor = c.scale;
        s.TickSpacing = c.tickSpacing;
        s.NumTickMarks = c.numTickMarks;
        s.Minimum = c.min;
        s.Maximum = c.max;
        s.setSize(c.width, 34);
        s.TrackSetup();
        // From here each kind of call that converts between value and position runs once;
        // finishing without a crash or an endless loop is most of the test.
        s.SetValue(4);
        (void)s.GetCoordsFromValue(s.value());
        (void)s.press(c.width / 2, 10);
        s.drag(c.width, 10);
        s.release(c.width, 10);
        s.wheel(1, 1, 0, 1, false);
        // A loose upper bound: it catches a tick loop that runs away without fixing how many ticks
        // a broken setting yields.
        EXPECT_LE(s.ticks().size(), 12u);
    }
}

} // namespace
