#include "controls/sliders/slider_model.h"

#include "services/appearance.h"
#include "services/global_methods.h"
#include "services/globals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using GlobalMethods::rounded;
using GlobalMethods::truncated;

namespace {
// ln 10 cut to seven decimals, as the slider's own log mapping has it.
constexpr double kLn10 = 2.3025851;
} // namespace

void SliderModel::setValueProperty(int v)
{
    SetValue(v);
    Update();
}

void SliderModel::SetValue(int v)
{
    prevValue = v;
    mValue = limited(v);
    redraw();
}

int SliderModel::limited(int v) const
{
    const double scale = valueScaleFactor != 0.0 ? valueScaleFactor : 1.0;
    const double stepped = scale * rounded(v / scale);
    const double low = Minimum * scale + valueOffset;
    const double high = Maximum * scale + valueOffset;
    return truncated(GlobalMethods::Limit(truncated(stepped), low, high));
}

void SliderModel::Update()
{
    onValueChanged();
    userChanged = false;
}

void SliderModel::CallValueChanged(int v)
{
    SetValue(v);
    userChanged = false;
    onValueChanged();
}

void SliderModel::setEnabled(bool on)
{
    mEnabled = on;
    redraw();
}

int SliderModel::GetValueFromCoords(int x, int y)
{
    const int pos = IsHorizontal ? x : y;
    const int length = trackLength();
    double f = length > 0 ? std::max(0.0, double(pos - 6 - LeftMargin) / length) : 0.0;
    sliderFraction = f;
    if (reverseDirection)
        f = 1.0 - f;
    double step;
    if (LogValue)
        step = rounded((Maximum - Minimum) * (std::pow(10.0, f) - 1.0) / 9.0 + Minimum);
    else
        step = rounded(f * (Maximum - Minimum) + Minimum);
    step = GlobalMethods::Limit(step, Minimum, Maximum);
    return rounded(step * valueScaleFactor + valueOffset);
}

double SliderModel::fractionOf(int v) const
{
    if (!rangeUsable())
        return 0.0;
    return std::max(0.0, ((v - valueOffset) / valueScaleFactor - Minimum) / (Maximum - Minimum));
}

int SliderModel::coordsOf(double f) const
{
    if (LogValue)
        f = std::log(9.0 * f + 1.0) / kLn10;
    if (reverseDirection)
        f = 1.0 - f;
    return rounded(f * trackLength() + 6 + LeftMargin);
}

int SliderModel::GetCoordsFromValue(int v)
{
    sliderFraction = fractionOf(v);
    return coordsOf(sliderFraction);
}

int SliderModel::thumbMiddleAt(int v) const
{
    return coordsOf(fractionOf(v));
}

int SliderModel::GetPixelFromDigit(int digit) const
{
    double f = 0.0;
    if (EndDigit > StartDigit)
        f = std::max(0.0, double(digit - StartDigit) / (EndDigit - StartDigit));
    if (LogValue)
        f = std::log(9.0 * f + 1.0) / kLn10;
    if (reverseDirection)
        f = 1.0 - f;
    return rounded(f * trackLength() + 6 + LeftMargin);
}

int SliderModel::GetThumbHalfWidth() const
{
    if (small)
        return 6;
    if (Round)
        return 4;
    return 8;
}

int SliderModel::GetBits() const
{
    // Horizontal track (bit 0), right to left (bit 1), the theme draws no
    // thumb (bit 2 off), bit 3 always on.
    return (IsHorizontal ? 1 : 0) | (reverseDirection ? 2 : 0) | 8;
}

void SliderModel::TrackSetup()
{
    trackWidth = width - LeftMargin - RightMargin - 12;
    trackRight = width - RightMargin - 6;
    trackHeight = height - 12;
    ThumbHalfWidth = GetThumbHalfWidth();
    IsHorizontal = height < width;
    if (TextFont.isEmpty())
        TextFont = QStringLiteral("System");
    if (TextSize == 0)
        TextSize = 10;
    if (!Label.isEmpty())
        HasLabel = true;
    SliderHeight = 5;
    if (PointsDownRight) {
        if (HasLabel) {
            LabelY = TextSize - 2;
            SliderTop = TextSize + 2;
        } else {
            SliderTop = 3;
        }
        SliderBottom = SliderTop + SliderHeight;
        TickTop = SliderBottom + 1;
        TickBottom = TickTop + 3;
    } else {
        if (HasLabel) {
            LabelY = height - 2;
            SliderTop = height - TextSize - SliderHeight - 3;
        } else {
            SliderTop = height - SliderHeight - 2;
        }
        SliderBottom = SliderTop + SliderHeight;
        TickTop = SliderTop - 3;
        TickBottom = SliderTop + 1;
    }
    redraw();
}

int SliderModel::digitTextX(int tickX, int textWidth) const
{
    const int u = textWidth / 2;
    // A centred text that would reach the last column ends at its tick
    // instead: a glyph drawn to the very edge loses its last pixels there.
    return tickX - u + textWidth >= width ? tickX - (2 * u - 1) : tickX - u;
}

int SliderModel::tickStartY() const
{
    return PointsDownRight ? TickTop : TickBottom;
}

int SliderModel::digitBaseline() const
{
    return PointsDownRight ? TickBottom + (DigitSize != 0 ? DigitSize : TextSize) + 1 : TickTop - 2;
}

std::vector<SliderModel::Tick> SliderModel::ticks()
{
    std::vector<Tick> result;
    if (TickSpacing == 0) {
        StartDigit = Minimum;
        EndDigit = Maximum;
        TickSpacing = NumTickMarks != 0 ? (Maximum - Minimum) / NumTickMarks : 0;
        DigitSpacing = 2 * TickSpacing;
    }
    if (DigitSize == 0)
        DigitSize = TextSize;
    // Digits advance by TickSpacing across StartDigit..EndDigit: anything else
    // would never end or would divide by zero.
    if (TickSpacing < 1 || EndDigit < StartDigit)
        return result;
    int d = StartDigit;
    while (d <= EndDigit) {
        Tick tick;
        tick.digit = d;
        tick.x = GetPixelFromDigit(d);
        tick.labelled = DigitSpacing >= 1 && d % DigitSpacing == 0;
        if (tick.labelled)
            tick.text = QString::number(d);
        result.push_back(tick);
        const bool multiple = DigitSpacing != 0 ? d % DigitSpacing == 0 : d == 0;
        if (d == StartDigit && StartDigit < TickSpacing && !multiple)
            d = TickSpacing;
        else if (d > EndDigit - TickSpacing)
            break; // the next tick lies past the end (and d + TickSpacing might overflow)
        else
            d += TickSpacing;
    }
    return result;
}

QString SliderModel::valueBoxText() const
{
    return QString::number(mValue * displayScaleFactor) + units;
}

bool SliderModel::drawsDigits(int& start, int& end) const
{
    int tick = TickSpacing;
    int digit = DigitSpacing;
    start = StartDigit;
    end = EndDigit;
    if (tick == 0) {
        start = Minimum;
        end = Maximum;
        tick = NumTickMarks != 0 ? (Maximum - Minimum) / NumTickMarks : 0;
        digit = 2 * tick;
    }
    return TickDigits && !Round && tick >= 1 && digit >= 1 && end > start && rangeUsable();
}

double SliderModel::stepOf(double v) const
{
    return valueScaleFactor != 0.0 ? (v - valueOffset) / valueScaleFactor : v;
}

double SliderModel::valueOfStep(double step) const
{
    return step * valueScaleFactor + valueOffset;
}

double SliderModel::drawnOfStep(double step) const
{
    int start = 0;
    int end = 0;
    double drawn = valueOfStep(step) * displayScaleFactor;
    // The value box, when shown, draws its number; the digits are drawn
    // along the track, on the same line from Minimum to Maximum.
    if (!showValue && drawsDigits(start, end))
        drawn = start + (step - Minimum) * (end - start) / (Maximum - Minimum);
    // As a number is written: 0.30000000000000004 is drawn 0.3.
    return QString::number(drawn).toDouble();
}

double SliderModel::drawnOf(int v) const
{
    return drawnOfStep(stepOf(v));
}

double SliderModel::drawnMinimum() const
{
    return std::min(drawnOfStep(Minimum), drawnOfStep(Maximum));
}

double SliderModel::drawnMaximum() const
{
    return std::max(drawnOfStep(Minimum), drawnOfStep(Maximum));
}

double SliderModel::drawnStep() const
{
    int start = 0;
    int end = 0;
    double step = std::abs(valueScaleFactor * displayScaleFactor);
    if (!showValue && drawsDigits(start, end))
        step = double(end - start) / (Maximum - Minimum);
    return QString::number(step).toDouble();
}

int SliderModel::valueOfDrawn(double drawn) const
{
    int start = 0;
    int end = 0;
    if (!showValue && drawsDigits(start, end))
        return rounded(valueOfStep(Minimum + (drawn - start) * (Maximum - Minimum) / (end - start)));
    return rounded(displayScaleFactor != 0.0 ? drawn / displayScaleFactor : drawn);
}

bool SliderModel::press(int x, int y)
{
    if (!mEnabled)
        return false;
    userChanged = true;
    startValue = mValue;
    onMouseDown(x, y);
    // A press on the thumb takes hold of it where it is: the value stays,
    // and the drag moves the thumb by as much as the mouse moves. Read back
    // from its pixel, the thumb's value could be a step away (a track has
    // fewer pixels than steps).
    const int along = IsHorizontal ? x : y;
    const int thumb = GetCoordsFromValue(mValue);
    m_pressAlong = along;
    m_thumbHeld = std::abs(along - thumb) <= ThumbHalfWidth;
    m_heldOffset = m_thumbHeld ? along - thumb : 0;
    if (!m_thumbHeld) {
        mValue = GetValueFromCoords(x, y);
        if (LiveScroll && mValue != prevValue) {
            prevValue = mValue;
            onValueChanged();
        }
    }
    ThumbPressed = true;
    redraw();
    return true;
}

int SliderModel::draggedValue(int x, int y)
{
    const int along = IsHorizontal ? x : y;
    // Back where the press held the thumb: the value it held.
    if (m_thumbHeld && along == m_pressAlong)
        return startValue;
    return IsHorizontal ? GetValueFromCoords(x - m_heldOffset, y) : GetValueFromCoords(x, y - m_heldOffset);
}

void SliderModel::drag(int x, int y)
{
    if (mEnabled) {
        const auto liveStep = [this] {
            if (LiveScroll && mValue != prevValue) {
                onValueChanged();
                prevValue = mValue;
                redraw();
            }
        };
        if (!AbortOnDragOut) {
            mValue = draggedValue(x, y);
            liveStep();
        } else if (x > 0 && x < width && y > 0 && y < height) {
            mValue = draggedValue(x, y);
            ThumbPressed = true;
            refreshed = false;
            liveStep();
        } else if (!refreshed) {
            ThumbPressed = false;
            mValue = startValue;
            prevValue = startValue;
            onValueChanged();
            redraw();
            refreshed = true;
        }
    }
    onMouseDrag(x, y);
}

void SliderModel::release(int x, int y)
{
    ThumbPressed = false;
    knobAlert = false;
    if (!LiveScroll && mValue != prevValue) {
        onValueChanged();
        prevValue = mValue;
    }
    userChanged = false;
    redraw();
    onMouseUp(x, y);
}

void SliderModel::wheel(int x, int y, int dx, int dy, bool shift)
{
    int steps = shift ? 10 : 1;
    steps *= dx != 0 ? (dx > 0 ? 1 : -1) : (dy > 0 ? 1 : (dy < 0 ? -1 : 0));
    step(x, y, steps * Appearance::mouseWheelSign);
}

void SliderModel::step(int x, int y, int steps)
{
    if (mEnabled) {
        userChanged = true;
        ThumbPressed = true;
        mValue = truncated(mValue + steps * valueScaleFactor);
        SetValue(mValue);
        Update();
    }
    onMouseUp(x, y);
}

QPoint SliderModel::thumbAt(int v)
{
    const int along = GetCoordsFromValue(v);
    return IsHorizontal ? QPoint(along, height / 2) : QPoint(width / 2, along);
}

void SliderModel::stepBy(int steps)
{
    if (!mEnabled)
        return;
    const QPoint at = thumbAt(mValue);
    step(at.x(), at.y(), steps);
}

void SliderModel::setByUser(int v)
{
    if (!mEnabled)
        return;
    const QPoint at = thumbAt(limited(v));
    userChanged = true;
    startValue = mValue;
    onMouseDown(at.x(), at.y());
    mValue = limited(v);
    if (mValue != prevValue) {
        prevValue = mValue;
        onValueChanged();
    }
    userChanged = false;
    redraw();
    onMouseUp(at.x(), at.y());
}

void SliderModel::enter()
{
    cursorIn = true;
    onMouseEnter();
    if (showValue && mEnabled)
        redraw();
}

void SliderModel::exit()
{
    ThumbPressed = false;
    knobAlert = false;
    cursorIn = false;
    onMouseExit();
    if (showValue && mEnabled)
        redraw();
}
