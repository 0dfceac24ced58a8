#pragma once

#include <QPoint>
#include <QString>

#include <climits>
#include <vector>

// The slider's numbers without a widget: settings, the value in its two
// number spaces, the geometry of its track, ticks and caption, and what a
// press, drag, release, wheel step, enter or exit does to them. The events an
// owner hears are virtual hooks, called in the order the owner must see them;
// the QWidget shell (SuperSlider) forwards them, tests record them.
//
// Two number spaces: steps (Minimum..Maximum, what the track spans) and
// scaled values (a step times valueScaleFactor plus valueOffset, rounded),
// which value() holds and ValueChanged reports.
//
// Broken settings (Maximum not above Minimum, a scale of 0, no room for the
// track, TickSpacing 0) never divide by zero: positions then read as the
// track's start and no ticks are drawn.
// Main thread only.
class SliderModel {
public:
    virtual ~SliderModel() = default;

    // ---- Settings (owners set them before the slider is shown; after a
    // change of size or margins they call TrackSetup again).
    int Minimum = 0;
    int Maximum = 0;
    bool reverseDirection = false;
    bool small = false;
    bool LiveScroll = false;
    bool Round = false;
    bool TickMarks = false;
    int NumTickMarks = 0;
    bool PointsDownRight = false;
    bool AbortOnDragOut = false;
    QString Label;
    int TextSize = 0; // pixels; 0 becomes 10 at TrackSetup
    QString TextFont;
    bool TickDigits = false;
    int StartDigit = 0;
    int EndDigit = 0;
    int DigitSpacing = 0;
    int TickSpacing = 0;
    int DigitSize = 0;
    bool HasLabel = false;
    bool AutoShade = false;
    double valueScaleFactor = 1.0;
    QString units;
    bool showValue = false;
    bool LogValue = false;
    double valueOffset = 0.0;
    bool Bold = true;
    double displayScaleFactor = 1.0;
    int RightMargin = 0;
    int LeftMargin = 0;
    bool knobAlert = false; // the value box turns red while the thumb is held

    // ---- State that owners read.
    bool userChanged = false; // the change comes from the user's mouse or wheel
    bool ThumbPressed = false;
    bool cursorIn = false;

    int value() const { return mValue; }
    // Assigning the value: SetValue, then Update (ValueChanged is raised even
    // when the value stays the same).
    void setValueProperty(int v);
    // Rounds v to a multiple of the scale and limits it to the range. Raises
    // nothing; prevValue keeps v as given.
    void SetValue(int v);
    // Raises ValueChanged, then ends userChanged.
    void Update();
    // SetValue, ends userChanged, then raises ValueChanged.
    void CallValueChanged(int v);

    bool enabled() const { return mEnabled; }
    void setEnabled(bool on);

    // ---- Conversions.
    // The value under a point of the control; sets sliderFraction.
    int GetValueFromCoords(int x, int y);
    // The track coordinate of a value; sets sliderFraction.
    int GetCoordsFromValue(int v);
    // Where the middle of the thumb stands for value v (as GetCoordsFromValue
    // gives it, without setting sliderFraction).
    int thumbMiddleAt(int v) const;
    // The track coordinate of a tick digit (digits have their own number space).
    int GetPixelFromDigit(int digit) const;
    double fraction() const { return sliderFraction; }

    // ---- Geometry: computed by TrackSetup from the size and settings.
    void setSize(int w, int h)
    {
        width = w;
        height = h;
    }
    void TrackSetup();
    int GetThumbHalfWidth() const;
    int GetBits() const;

    int width = 0;
    int height = 0;
    int trackWidth = 0;
    int trackHeight = 0;
    int trackRight = 0;
    int SliderTop = 0;
    int SliderBottom = 0;
    int SliderHeight = 0;
    int TickTop = 0;
    int TickBottom = 0;
    int LabelY = 0;
    int ThumbHalfWidth = 0;
    bool IsHorizontal = false;

    // The tick marks and digits to draw: where, and the digit's text when it
    // is labelled. Derives the digit set from the range when TickSpacing is 0.
    struct Tick {
        int digit = 0;
        int x = 0;
        bool labelled = false;
        QString text;
    };
    std::vector<Tick> ticks();
    // Where a digit's text of textWidth pixels starts: centred on its tick,
    // or ending at the tick when centring would reach the right edge.
    int digitTextX(int tickX, int textWidth) const;
    // The y where ticks start, and the digits' baseline.
    int tickStartY() const;
    int digitBaseline() const;

    // The value box's text: the value times displayScaleFactor and units.
    QString valueBoxText() const;

    // ---- The value as the slider draws it (what a screen reader reads and
    // sets). The number drawn for value v: the value box's number when the
    // slider shows one; else, where the track has numbered digits, the
    // digit under the thumb (the digits have their own number space, 0 to
    // 120 minutes over a track of 720 steps); else v times
    // displayScaleFactor. The range and one step are in the same units, and
    // valueOfDrawn is the value that draws a number (before rounding and
    // limiting).
    double drawnNumber() const { return drawnOf(mValue); }
    double drawnOf(int v) const;
    double drawnMinimum() const;
    double drawnMaximum() const;
    double drawnStep() const;
    int valueOfDrawn(double drawn) const;
    // The step (Minimum..Maximum) of a value: the value with valueOffset
    // taken off, over valueScaleFactor (v itself for a factor of 0).
    double stepOf(double v) const;

    // ---- Gestures. enabled is the control's state; contextual clicks are
    // not passed in. press answers whether the press was taken (drag and
    // release follow only then). A press on the thumb holds it where it is
    // (a click there changes nothing) and the drag moves it by the mouse's
    // move; a press elsewhere on the track moves it there.
    bool press(int x, int y);
    void drag(int x, int y);
    void release(int x, int y);
    // One notch: dx and dy are the direction of the horizontal and vertical
    // wheel (-1, 0, +1; +1 toward the user); the horizontal one wins.
    void wheel(int x, int y, int dx, int dy, bool shift);
    void enter();
    void exit();
    // The screen reader's gestures, on the mouse's code. stepBy is a wheel
    // notch of that many steps up the scale (whatever way round the user's
    // wheel turns), at the thumb. setByUser is a click on the track where v
    // lies: a gesture of its own (MouseDown), the value rounded and limited,
    // ValueChanged if it changed, MouseUp. A disabled slider takes neither.
    void stepBy(int steps);
    void setByUser(int v);

    int prevValue = INT_MIN; // smallest Int32: the first live change is always reported
    int startValue = 0;
    bool refreshed = false;

protected:
    // Hooks, in the order of the events they stand for.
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
    virtual void onMouseDrag(int x, int y)
    {
        (void)x;
        (void)y;
    }
    virtual void onMouseEnter() { }
    virtual void onMouseExit() { }
    virtual void redraw() { }

    int mValue = 0;

private:
    // The value v stands for on the slider: rounded to the scale and limited.
    int limited(int v) const;
    void step(int x, int y, int steps);
    // Where the thumb of value v sits, for the gestures that do not come
    // from the mouse.
    QPoint thumbAt(int v);
    int trackLength() const { return IsHorizontal ? trackWidth : trackHeight; }
    // Whether the track draws numbered digits, and the digit number space
    // they are drawn in (as ticks() derives it when TickSpacing is 0).
    bool drawsDigits(int& start, int& end) const;
    // The value under the mouse in a drag, the thumb kept where the press
    // held it.
    int draggedValue(int x, int y);
    // The value of a step (stepOf's inverse).
    double valueOfStep(double step) const;
    double drawnOfStep(double step) const;
    bool rangeUsable() const { return Maximum > Minimum && valueScaleFactor != 0.0; }
    // How far along the range value v lies (0 at Minimum, 1 at Maximum), and
    // the track coordinate of such a fraction.
    double fractionOf(int v) const;
    int coordsOf(double fraction) const;

    double sliderFraction = 1.0;
    bool mEnabled = true;
    // The press: where along the track, whether it held the thumb, and how
    // far from the thumb's middle.
    int m_pressAlong = 0;
    bool m_thumbHeld = false;
    int m_heldOffset = 0;
};
