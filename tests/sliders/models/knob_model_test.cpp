/*
 * Exercises a knob's arithmetic and events without a widget: a subclass writes the hook calls into
 * a list while the tests call press, drag, release and wheel directly. volumeKnob gives most tests
 * the same set-up, where values run from 0 to 100 over a turn of 270 degrees. Settings go in
 * before open, and values and gestures follow it. Two kinds of angle occur: the cursor's is 0
 * straight down and grows clockwise, the knob's own is 0 at the first tick, which lies at 45
 * degrees.
 */
#include "controls/sliders/knob_model.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class RecordingKnob : public KnobModel {
public:
    QStringList events;

protected:
    void onValueChanged() override
    {
        // userChanged has to be read while the handler runs: it is false again once the wheel or
        // release call has returned.
        events << QStringLiteral("ValueChanged %1%2").arg(Value).arg(userChanged ? " user" : "");
    }
    void onMouseDown(int, int) override { events << "MouseDown"; }
    void onMouseUp(int, int) override { events << "MouseUp"; }
    void onMouseWheel(int, int, int, int) override { events << "MouseWheel"; }
};

// The mood editor's volume knob: 0..200 in halves, shown doubled as percent,
// on a 60 by 60 control (centre 30, 30).
void volumeKnob(RecordingKnob& k)
{
    k.Min = 0;
    k.Max = 200;
    k.valueScaleFactor = 0.5;
    k.displayMult = 2;
    k.units = QStringLiteral("%");
    k.open(60, 60);
}

TEST(KnobModel, OpeningDerivesTheRangeAndLeavesTheValueUnset)
{
    RecordingKnob k;
    volumeKnob(k);
    EXPECT_EQ(k.MinScaled, 0);
    EXPECT_EQ(k.MaxScaled, 100);
    // Before the first SetValue, Value holds the lowest 32-bit integer, yet the caption reads 0%
    // and not that number doubled.
    EXPECT_EQ(k.Value, -2147483648.0);
    EXPECT_EQ(k.caption(), "0%");
    EXPECT_EQ(k.knobXoffset, 30);
    EXPECT_EQ(k.LabelHeight, 7);
}

TEST(KnobModel, HalfATurnIsHalfTheRange)
{
    RecordingKnob k;
    volumeKnob(k);
    // 135 degrees in radians, half of the 270 degree turn, so the value is 50 and the caption 50 ×
    // 2 = 100%.
    k.Value = k.convert2Value(2.35619449);
    EXPECT_NEAR(k.Value, 50, 1e-6);
    EXPECT_EQ(k.caption(), "100%");
    k.showValue = false;
    k.knobText = QStringLiteral("Pan");
    EXPECT_EQ(k.caption(), "Pan");
}

TEST(KnobModel, CursorAngles)
{
    RecordingKnob k;
    volumeKnob(k);
    struct Case {
        int x, y;
        double angle;
    };
    const Case cases[] { { 30, 50, 0 }, { 10, 30, M_PI / 2 }, { 30, 10, M_PI }, { 50, 30, 3 * M_PI / 2 } };
    for (const auto& c : cases)
        EXPECT_NEAR(k.xyToCursorAngle(c.x, c.y), c.angle, 1e-6) << c.x << "," << c.y;
}

TEST(KnobModel, SnappingToTheDisplayStep)
{
    RecordingKnob k;
    volumeKnob(k);
    k.AdjValueDisplay = true;
    // Values land on multiples of 2 here: 50.7 / 2 = 25.35 rounds to 25 and gives 50, 51.2 / 2 =
    // 25.6 rounds to 26 and gives 52.
    EXPECT_DOUBLE_EQ(k.convert2Value(k.convert2Angle(50.7)), 50);
    EXPECT_DOUBLE_EQ(k.convert2Value(k.convert2Angle(51.2)), 52);
}

TEST(KnobModel, SetValueCapsAboveOnlyAndRaisesNothing)
{
    RecordingKnob k;
    volumeKnob(k);
    k.userChanged = true;
    k.SetValue(150);
    EXPECT_EQ(k.Value, 100);
    EXPECT_FALSE(k.userChanged);
    k.SetValue(-5);
    EXPECT_EQ(k.Value, -5);
    EXPECT_EQ(k.knobAngle, 0);
    EXPECT_TRUE(k.events.isEmpty());
}

TEST(KnobModel, WheelSteps)
{
    struct Case {
        double start;
        int dx, dy;
        double value;
    };
    // +1 is a turn toward the user: with the program's sign it lowers.
    const Case cases[] {
        { 50, 1, -3, 49.5 },
        { 50, 0, -1, 50.5 },
        { 0, 0, 1, 0 },
        { 100, 0, -1, 100 },
    };
    for (const auto& c : cases) {
        RecordingKnob k;
        volumeKnob(k);
        k.SetValue(c.start);
        k.wheel(1, 1, c.dx, c.dy);
        EXPECT_DOUBLE_EQ(k.Value, c.value);
        // ValueChanged comes before MouseWheel, and it comes even when the value is already at its
        // limit, as in the cases at 0 and 100.
        EXPECT_EQ(
            k.events, QStringList({ QStringLiteral("ValueChanged %1 user").arg(c.value), "MouseWheel" }));
        EXPECT_FALSE(k.userChanged);
    }
}

TEST(KnobModel, DisabledKnobChangesNothingButStillHearsThePress)
{
    RecordingKnob k;
    volumeKnob(k);
    k.SetValue(40);
    k.enabled = false;
    k.press(30, 50);
    k.drag(50, 30);
    k.wheel(1, 1, 0, 1);
    EXPECT_EQ(k.Value, 40);
    EXPECT_EQ(k.events, QStringList({ "MouseDown" }));
}

TEST(KnobModel, DragTurnsByTheCursorsTurnNotToIt)
{
    RecordingKnob k;
    volumeKnob(k);
    k.SetValue(50); // pointing straight up
    k.press(10, 30); // a quarter turn left of it
    k.drag(30, 10); // a quarter turn clockwise
    // The press at 90 degrees and the drag to 180 turn the knob by 90: 135 + 90 = 225 of 270
    // degrees, which is 83.33.
    EXPECT_NEAR(k.knobAngle, 135 * KnobModel::kDegToRad + M_PI / 2, 1e-6);
    EXPECT_NEAR(k.Value, 50 + 100.0 / 3, 1e-6);
    k.release(30, 10);
    EXPECT_EQ(k.events.first(), "MouseDown");
    EXPECT_TRUE(k.events[1].endsWith(" user"));
    EXPECT_EQ(k.events.last(), "MouseUp");
    EXPECT_FALSE(k.userChanged);
}

TEST(KnobModel, DraggingThroughTheDeadZoneNeverFlipsToTheStart)
{
    RecordingKnob k;
    volumeKnob(k);
    // 95 lies at 256.5 degrees, so the first move, about 37 degrees clockwise, already passes the
    // end at 270. The path then crosses straight down, where the cursor angle wraps from 360 to 0;
    // a turn taken from the raw difference of the angles would throw the value back to 0.
    k.SetValue(95);
    k.press(50, 30); // right of the centre
    const int path[][2] { { 50, 45 }, { 40, 50 }, { 30, 55 }, { 20, 50 }, { 10, 45 }, { 5, 30 } };
    for (const auto& at : path) {
        k.drag(at[0], at[1]);
        EXPECT_DOUBLE_EQ(k.Value, 100) << at[0] << "," << at[1];
    }
}

TEST(KnobModel, JumpToCursorSetsTheAngleButNotTheValue)
{
    RecordingKnob k;
    volumeKnob(k);
    k.jumpToCursor = true;
    k.SetValue(60);
    k.press(30, 50);
    EXPECT_EQ(k.knobAngle, 0);
    EXPECT_EQ(k.Value, 60);
}

TEST(KnobModel, TickRotations)
{
    RecordingKnob k;
    k.numTicks = 3;
    k.open(60, 60);
    EXPECT_NEAR(KnobModel::radiansTOdegrees(k.tickRotation(0)), 45, 1e-6);
    EXPECT_NEAR(KnobModel::radiansTOdegrees(k.tickRotation(1)), 180, 1e-6);
    EXPECT_NEAR(KnobModel::radiansTOdegrees(k.tickRotation(2)), 315, 1e-6);
    // Takes effect without another open. Eleven ticks leave ten gaps, 270 / 10 = 27 degrees each.
    k.numTicks = 11;
    EXPECT_NEAR(KnobModel::radiansTOdegrees(k.tickRotation(1) - k.tickRotation(0)), 27, 1e-6);
}

TEST(KnobModel, BrokenSettingsRestAtTheStart)
{
    RecordingKnob k;
    // Range, turn, scale and display factor are all zero at once, so each conversion between value
    // and angle meets a zero divisor.
    k.Min = 5;
    k.Max = 5;
    k.knobRange = 0;
    k.valueScaleFactor = 0;
    k.AdjValueDisplay = true;
    k.displayMult = 0;
    k.open(60, 60);
    k.SetValue(3);
    k.press(30, 50);
    k.drag(10, 30);
    k.wheel(1, 1, 0, 1);
    EXPECT_TRUE(std::isfinite(k.Value));
    EXPECT_EQ(k.knobAngle, 0);
}

} // namespace
