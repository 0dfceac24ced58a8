/*
 * Sets the look and ranges of controls the caller has already made, writing straight into their
 * models and fields. A slider is set up by two functions, one for its range and style and one for
 * its scale; they write different fields, so either may run first. No state is kept here, and
 * every pointer passed in must be valid.
 */
#include "windows/editor/editor_design.h"

#include "controls/drawn/button_canvas.h"
#include "undo/widgets/undoable_slider.h"

#include <QApplication>
#include <QLabel>

namespace EditorDesign {

// A program change of a drawn button: its value, no user flag, then Action
// (the undoable button records only a user's click).
void setButtonNoUndo(ButtonCanvas* button, bool value)
{
    // Value and flag are set before the signal, since directly connected slots run inside the emit
    // and would otherwise see the old value or a leftover click flag.
    button->setValue(value);
    button->userClicked = false;
    Q_EMIT button->Action();
}

QFont pixelFont(int pixels, bool bold)
{
    // This is a copy, so the application's own font stays unchanged; pixels must be above 0.
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The designer settings every slider of the page shares.
void designSlider(UndoableSuperSlider* s, const QString& label, int minimum, int maximum, double scale)
{
    SliderModel& m = s->model();
    m.valueScaleFactor = scale;
    m.displayScaleFactor = 1;
    m.small = true;
    m.HasLabel = true;
    m.Label = label;
    m.TextSize = 9;
    m.DigitSize = 9;
    m.Bold = false;
    m.TickDigits = true;
    m.TickMarks = false;
    m.PointsDownRight = true;
    m.LiveScroll = true;
    m.Minimum = minimum;
    m.Maximum = maximum;
}

// Leaves Minimum and Maximum as they are.
void digits(UndoableSuperSlider* s, int start, int end, int digitSpacing, int tickSpacing)
{
    SliderModel& m = s->model();
    m.StartDigit = start;
    m.EndDigit = end;
    m.DigitSpacing = digitSpacing;
    m.TickSpacing = tickSpacing;
}

void designKnob(UndoableRotaryKnob* k, const QString& label, double maximum, double scale, double displayMult,
    int ticks, bool showValue)
{
    KnobModel& m = k->model();
    m.Min = 0;
    m.Max = maximum;
    m.valueScaleFactor = scale;
    m.displayMult = displayMult;
    // The sweep runs from 45 to 45 + 270 = 315, leaving a gap of 90 in the full turn.
    m.knobStartAngle = 45;
    m.knobRange = 270;
    m.knobDiameter = 28;
    m.tickLen = 10;
    m.jumpToCursor = true;
    m.useRealKnob = true;
    m.AutoShade = false;
    m.Bold = false;
    m.TextSize = 9;
    m.Label = label;
    m.numTicks = ticks;
    m.showValue = showValue;
}

void designLabel(QLabel* l, const QString& text, Qt::Alignment align)
{
    l->setFont(pixelFont(10));
    l->setText(text);
    // Pass only a horizontal flag in align; a vertical one would conflict with AlignVCenter.
    l->setAlignment(align | Qt::AlignVCenter);
}

// The small on/off lamp: a blue disc while on, grey while off.
void designLamp(ButtonCanvas* b)
{
    b->ButtonType = 1;
    b->btnType = 107;
    b->btnShape = 0;
    b->ShadeAmount = -1;
    b->addShadow = false;
    b->addBorder = false;
    b->ButtonColor = Qt::black;
    b->TextColor = QColor(0, 0, 0xFF);
}

void nameMotionTypes(UndoableSuperSlider* s)
{
    // The order follows the slider's value: 0 is back & forth, 1 random, 2 echo.
    s->setAccessibleValueNames(
        { QStringLiteral("back & forth"), QStringLiteral("random"), QStringLiteral("echo") });
}

} // namespace EditorDesign
