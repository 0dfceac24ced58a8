#pragma once

#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

// The rotary knob's numbers without a widget: the mapping between the knob's
// turn and its value, and what a press, drag step, release, wheel step, enter
// and exit do. Angles are radians measured from straight down, growing
// clockwise on screen; with the default settings the range runs from 45
// degrees over the top to 315 degrees and the 90 degrees at the bottom are a
// dead zone. The events an owner hears are virtual hooks; the QWidget shell
// (RotaryKnob) forwards them, tests record them.
//
// Broken settings (Max equal to Min, a range or scale of 0, a snapping step
// of 0) never divide by zero: the knob then rests at the start of its range.
// Main thread only.
class KnobModel {
public:
    virtual ~KnobModel() = default;

    // The two constants of the program's angle conversions, exactly.
    static constexpr double kDegToRad = 0.01745329252;
    static constexpr double kRadToDeg = 57.29577951289617;
    static constexpr double kHalfTurn = 3.1415926536;
    static constexpr double kFullTurn = 6.2831853072;
    // Value right after open(), before the owner sets one.
    static constexpr double kNoValue = -2147483648.0;

    // ---- Settings, read once by open() unless noted.
    double Min = 0;
    double Max = 10;
    double valueScaleFactor = 1; // also one wheel step
    double knobStartAngle = 45; // degrees
    double knobRange = 270; // degrees
    bool jumpToCursor = false;
    double displayMult = 1; // read at every use
    bool AdjValueDisplay = false; // read at every use
    bool showValue = true; // read at every use
    QString units; // read at every use
    QString knobText; // read at every use
    QString Label; // read at every use
    bool Bold = false;
    int TextSize = 9; // pixels
    int knobDiameter = 33;
    bool useRealKnob = true;
    bool AutoShade = false;
    int tickLen = 10; // hundredths of the diameter
    int numTicks = 11; // read at every use
    // A pan knob's centre, the Value that sits in the middle of the sound
    // field (MinScaled is all the way left, MaxScaled all the way right);
    // NaN for a knob that is no pan knob. Read at every use.
    double panCentre = std::numeric_limits<double>::quiet_NaN();

    // ---- State.
    double Value = 0;
    bool userChanged = false;
    double MinScaled = 0;
    double MaxScaled = 0;
    double knobAngle = 0; // from the start of the range, 0..knobRangeRads
    double knobRangeRads = 0;
    double knobStartAngleRads = 0;
    double knobDelta = 0;
    double oldCursorAngle = 0;
    int knobXoffset = 0;
    int knobYoffset = 0;
    int LabelHeight = 10;
    bool enabled = true;

    // Derives the working state from the settings and the control's size,
    // and marks the value as not set yet (kNoValue).
    void open(int width, int height);

    static double degreesTOradians(double d) { return d * kDegToRad; }
    static double radiansTOdegrees(double r) { return r * kRadToDeg; }
    double xyToCursorAngle(int x, int y) const;
    double convert2Value(double angle) const;
    double convert2Angle(double v) const;
    // v on the caption's steps when AdjValueDisplay is on (as a drag ends).
    double snapped(double v) const;

    // The program's way to set the knob: capped at MaxScaled (no lower
    // limit), ends userChanged, raises nothing.
    void SetValue(double v);
    // Recomputes the angle, raises ValueChanged, ends userChanged.
    void Update();

    // The text below the knob: max(0, Value × displayMult) as a whole number
    // and units, or knobText when showValue is off.
    QString caption() const;
    // The value as the knob draws it (what a screen reader reads and sets):
    // the caption's number when it shows one (rounded as drawn), else Value
    // times displayMult; the range and one step in the same units, and the
    // Value that draws a number. A pan knob draws only its sides, and every
    // pan knob is read on one scale whatever its own range: -100 all the way
    // left, 0 the centre, 100 all the way right, each side's steps its
    // share of those hundred (a step up from the value is drawnStep; the
    // two sides of a 0..127 knob centred on 64 differ); valueOfDrawn is
    // then the nearest Value on the knob's steps.
    bool isPan() const { return !std::isnan(panCentre); }
    double drawnNumber() const;
    double drawnMinimum() const;
    double drawnMaximum() const;
    double drawnStep() const;
    double valueOfDrawn(double drawn) const;
    // A pan knob's reading in words: "20 left", "centre", "35 right".
    QString panText() const;
    // The rotation of tick i of numTicks, in radians.
    double tickRotation(int i) const;

    // ---- Gestures. press raises MouseDown also on a disabled knob and
    // always takes the press; the wheel is always taken.
    void press(int x, int y);
    void drag(int x, int y);
    void release(int x, int y);
    // One notch: directions -1, 0 or +1 (+1 toward the user); the
    // horizontal one wins.
    void wheel(int x, int y, int dx, int dy);
    void enter();
    void exit();
    // The screen reader's gestures, on the mouse's code. stepBy is a wheel
    // notch of that many steps up the scale (whatever way round the user's
    // wheel turns). setByUser turns the knob to v as a press, drag and
    // release there do: MouseDown, the value (limited, and snapped with
    // AdjValueDisplay), ValueChanged, MouseUp. A disabled
    // knob takes neither.
    void stepBy(int steps);
    void setByUser(double v);

protected:
    void step(int x, int y, int dx, int dy, int steps);
    // Where v lies on the pan scale.
    double panOf(double v) const;

    virtual void onValueChanged() { }
    virtual void onMouseDown(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void onMouseUp(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void onMouseWheel(int x, int y, int dx, int dy)
    {
        (void)x;
        (void)y;
        (void)dx;
        (void)dy;
    }
    virtual void onMouseEnter() { }
    virtual void onMouseExit() { }
    virtual void redraw() { }
};
