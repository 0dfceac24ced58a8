#include "controls/sliders/knob_model.h"

#include "services/appearance.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <algorithm>
#include <cmath>

using GlobalMethods::Limit;
using GlobalMethods::truncated;

void KnobModel::open(int width, int height)
{
    knobRangeRads = degreesTOradians(knobRange);
    knobStartAngleRads = degreesTOradians(knobStartAngle);
    LabelHeight = truncated(TextSize * 0.8);
    knobXoffset = truncated(width / 2.0);
    knobYoffset = truncated(height / 2.0);
    MinScaled = Min * valueScaleFactor;
    MaxScaled = Max * valueScaleFactor;
    Value = kNoValue;
}

double KnobModel::xyToCursorAngle(int x, int y) const
{
    const int dx = knobXoffset - x;
    const int dy = y - knobYoffset;
    double angle = std::atan2(double(dx), double(dy));
    if (dx < 0)
        angle += kFullTurn;
    return angle;
}

double KnobModel::convert2Value(double angle) const
{
    if (knobRangeRads == 0.0)
        return MinScaled;
    const double v = (angle * (Max - Min) / knobRangeRads + Min) * valueScaleFactor;
    return snapped(Limit(v, MinScaled, MaxScaled));
}

double KnobModel::snapped(double v) const
{
    if (AdjValueDisplay && displayMult != 0.0)
        return displayMult * std::round(v / displayMult);
    return v;
}

double KnobModel::convert2Angle(double v) const
{
    if (valueScaleFactor == 0.0 || Max == Min || knobRangeRads == 0.0)
        return 0.0;
    const double a = (v / valueScaleFactor - Min) / ((Max - Min) / knobRangeRads);
    return Limit(a, 0.0, knobRangeRads);
}

void KnobModel::SetValue(double v)
{
    Value = std::min(v, MaxScaled);
    knobAngle = convert2Angle(Value);
    userChanged = false;
    redraw();
}

void KnobModel::Update()
{
    knobAngle = convert2Angle(Value);
    onValueChanged();
    userChanged = false;
    redraw();
}

QString KnobModel::caption() const
{
    if (!showValue)
        return knobText;
    const double shown = std::max(0.0, Value * displayMult);
    return QString::number(static_cast<long long>(std::round(shown))) + units;
}

double KnobModel::drawnNumber() const
{
    if (isPan())
        return panOf(Value);
    if (!showValue)
        return Value * displayMult;
    return std::round(std::max(0.0, Value * displayMult));
}

double KnobModel::drawnMinimum() const
{
    if (isPan())
        return -100;
    return std::min(MinScaled * displayMult, MaxScaled * displayMult);
}

double KnobModel::drawnMaximum() const
{
    if (isPan())
        return 100;
    return std::max(MinScaled * displayMult, MaxScaled * displayMult);
}

double KnobModel::drawnStep() const
{
    if (!isPan())
        return std::abs(valueScaleFactor * displayMult);
    const double step = std::abs(valueScaleFactor);
    if (Value + step <= MaxScaled)
        return panOf(Value + step) - panOf(Value);
    return panOf(Value) - panOf(Value - step);
}

double KnobModel::valueOfDrawn(double drawn) const
{
    if (!isPan())
        return displayMult != 0.0 ? drawn / displayMult : drawn;
    const double side = drawn < 0 ? panCentre - MinScaled : MaxScaled - panCentre;
    const double v = panCentre + std::clamp(drawn, -100.0, 100.0) / 100 * side;
    return valueScaleFactor != 0.0 ? valueScaleFactor * std::round(v / valueScaleFactor) : v;
}

double KnobModel::panOf(double v) const
{
    const double side = v < panCentre ? panCentre - MinScaled : MaxScaled - panCentre;
    return side > 0 ? std::clamp((v - panCentre) / side * 100, -100.0, 100.0) : 0.0;
}

QString KnobModel::panText() const
{
    if (Value == panCentre)
        return QStringLiteral("centre");
    const double pan = panOf(Value);
    // Off the centre is never read as it.
    const long long amount = std::max(1LL, std::llround(std::abs(pan)));
    return QString::number(amount) + (pan < 0 ? QStringLiteral(" left") : QStringLiteral(" right"));
}

double KnobModel::tickRotation(int i) const
{
    const double step = numTicks >= 2 ? (kFullTurn - 2 * knobStartAngleRads) / (numTicks - 1) : 0.0;
    return knobStartAngleRads + i * step;
}

void KnobModel::press(int x, int y)
{
    if (enabled) {
        userChanged = true;
        const double c = xyToCursorAngle(x, y);
        if (jumpToCursor) {
            knobAngle = Limit(c - knobStartAngleRads, 0.0, knobRangeRads);
            knobDelta = knobStartAngleRads;
        } else {
            knobDelta = c - knobAngle;
        }
        oldCursorAngle = c;
    }
    onMouseDown(x, y);
}

void KnobModel::drag(int x, int y)
{
    if (!enabled)
        return;
    double c = xyToCursorAngle(x, y);
    const double diff = c - oldCursorAngle;
    // The previous angle stays unwrapped: a drag through straight down keeps
    // turning the same way instead of jumping to the other end.
    if (std::abs(diff) > kHalfTurn)
        c = diff > 0 ? c - kFullTurn : c + kFullTurn;
    oldCursorAngle = c;
    knobAngle = Limit(c - knobDelta, 0.0, knobRangeRads);
    Value = convert2Value(knobAngle);
    redraw();
    onValueChanged();
}

void KnobModel::release(int x, int y)
{
    userChanged = false;
    onMouseUp(x, y);
}

void KnobModel::wheel(int x, int y, int dx, int dy)
{
    const int direction = dx != 0 ? (dx > 0 ? 1 : -1) : (dy > 0 ? 1 : (dy < 0 ? -1 : 0));
    step(x, y, dx, dy, direction * Appearance::mouseWheelSign);
}

void KnobModel::step(int x, int y, int dx, int dy, int steps)
{
    if (enabled) {
        userChanged = true;
        Value = Limit(Value + steps * valueScaleFactor, MinScaled, MaxScaled);
        Update();
        onMouseWheel(x, y, dx, dy);
    }
}

void KnobModel::stepBy(int steps)
{
    // A notch of the vertical wheel that turns the knob up the scale.
    const int dy = steps * Appearance::mouseWheelSign > 0 ? 1 : -1;
    step(knobXoffset, knobYoffset, 0, dy, steps);
}

void KnobModel::setByUser(double v)
{
    if (!enabled)
        return;
    userChanged = true;
    onMouseDown(knobXoffset, knobYoffset);
    Value = snapped(Limit(v, MinScaled, MaxScaled));
    knobAngle = convert2Angle(Value);
    redraw();
    onValueChanged();
    userChanged = false;
    onMouseUp(knobXoffset, knobYoffset);
}

void KnobModel::enter()
{
    onMouseEnter();
}

void KnobModel::exit()
{
    onMouseExit();
}
