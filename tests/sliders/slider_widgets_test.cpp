/*
 * Drives a slider and a rotary knob through synthetic mouse, wheel and accessibility calls, then
 * checks the stored value, the signals, the drawn pixels and what a screen reader is told. Small
 * setup functions give a widget its usual range, caption and size, and a test then changes the
 * model fields it needs before it shows, grabs or queries the widget. Signal handlers read the
 * value and the user flag while the signal is being sent, since the flag is down again once the
 * gesture is over. Pixel tests find their sample points from the model's own geometry, so they
 * follow the layout rather than fixed coordinates.
 */
#include "controls/sliders/control_drawing.h"
#include "controls/sliders/rotary_knob.h"
#include "controls/sliders/super_slider.h"

#include "services/globals.h"

#include <QCoreApplication>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Sends one wheel event to the middle of the widget. sendEvent delivers it before returning, so
// the caller can check the value on the next line without running an event loop.
void wheel(QWidget* w, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // The pixel delta is left empty, so a widget has just the angle delta to go by, in Qt's units
    // of 120 to a notch.
    QWheelEvent event(
        at, w->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// The program's usual slider: 0..100, pointing down, caption and digits.
void volumeSlider(SuperSlider& s)
{
    SliderModel& m = s.model();
    m.Minimum = 0;
    m.Maximum = 100;
    m.PointsDownRight = true;
    m.TickDigits = true;
    m.LiveScroll = true;
    m.StartDigit = 0;
    m.EndDigit = 100;
    m.DigitSpacing = 50;
    m.TickSpacing = 10;
    m.Label = QStringLiteral("Volume");
    m.TextSize = 9;
    m.DigitSize = 9;
    s.resize(212, 34);
    // Comes last, once the range, ticks, text sizes and widget size are in place. A test that
    // changes the caption or units afterwards and depends on the layout calls it again.
    s.TrackSetup();
}

TEST(SuperSliderWidget, MouseDragAndRelease)
{
    SuperSlider s;
    volumeSlider(s);
    s.show();
    QStringList heard;
    // The flag is read inside the handler because it is true just while a user's change is being
    // reported; the check after the release finds it false.
    QObject::connect(&s, &SuperSlider::ValueChanged, &s,
        [&] { heard << QStringLiteral("%1%2").arg(s.value()).arg(s.userChanged() ? " user" : ""); });
    // The expected values put two pixels to a unit: x = 106 gives 50 and x = 156, 50 pixels
    // further on, gives 75. The press alone already moves the thumb, and the release at the same
    // spot adds no third signal.
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(106, 13));
    QTest::mouseMove(&s, QPoint(156, 13));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(156, 13));
    EXPECT_EQ(heard, QStringList({ "50 user", "75 user" }));
    EXPECT_EQ(s.value(), 75);
    EXPECT_FALSE(s.userChanged());

    // A contextual click starts nothing.
    QTest::mousePress(&s, Qt::RightButton, {}, QPoint(20, 13));
    QTest::mouseRelease(&s, Qt::RightButton, {}, QPoint(20, 13));
    EXPECT_EQ(s.value(), 75);
}

TEST(SuperSliderWidget, OneNotchIs120UnitsNotOneEvent)
{
    SuperSlider s;
    volumeSlider(s);
    s.SetValue(50);
    // Connected after SetValue(50), so the count covers the wheel pieces alone.
    QSignalSpy changed(&s, &SuperSlider::ValueChanged);
    // A touchpad sends a notch in pieces: four of 30 make one step.
    for (int i = 0; i < 4; ++i)
        wheel(&s, QPoint(0, -30));
    EXPECT_EQ(s.value(), 49);
    EXPECT_EQ(changed.count(), 1);
    wheel(&s, QPoint(0, 120)); // away from the user
    EXPECT_EQ(s.value(), 50);
    // Two notches with Shift held move the value by 20, ten units a notch instead of one: 50
    // becomes 70.
    wheel(&s, QPoint(0, 240), Qt::ShiftModifier);
    EXPECT_EQ(s.value(), 70);
    // The two deltas point opposite ways, so the result tells which one was used: 69 comes from
    // the horizontal -120, where the vertical 120 would have given 71.
    wheel(&s, QPoint(-120, 120)); // the horizontal delta decides
    EXPECT_EQ(s.value(), 69);
}

TEST(SuperSliderWidget, DisablingRecoloursOnlyItsOwnLabels)
{
    QWidget window;
    auto* s = new SuperSlider(&window);
    volumeSlider(*s);
    // One label is a child of the slider and the other its sibling in the window. Disabling must
    // reach the first and leave the second alone. The window owns them all and deletes them with
    // itself.
    auto* own = new QLabel(QStringLiteral("dB"), s);
    auto* other = new QLabel(QStringLiteral("Other"), &window);
    QSignalSpy mouseUp(s, &SuperSlider::MouseUp);
    s->setEnabled(false);
    EXPECT_FALSE(own->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    EXPECT_EQ(own->palette().color(QPalette::WindowText), s->myTextColor());
    EXPECT_FALSE(s->model().enabled());
    // Disabled: a press does nothing, a wheel step only raises MouseUp.
    s->SetValue(40);
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(150, 13));
    wheel(s, QPoint(0, 120));
    EXPECT_EQ(s->value(), 40);
    EXPECT_EQ(mouseUp.count(), 1);
}

// A window's recolouring gives the slider the scheme's text colour: a
// caption the form gave a fixed colour follows it, as do the labels placed
// on the slider; disabled, the slider keeps its disabled look.
TEST(SuperSliderWidget, RecolouringReachesAFixedCaptionColourAndItsLabels)
{
    QWidget window;
    auto* s = new SuperSlider(&window);
    volumeSlider(*s);
    // A fixed black caption colour is the hard case: setLabelColor has to win over it, not just
    // over a colour taken from the palette.
    s->useTextColor = true;
    s->TextColor = Qt::black;
    auto* own = new QLabel(QStringLiteral("Opaque"), s);
    // Placed from y = 24 down, below the 12 rows grabbed later, so that the label's own yellow
    // text can't be counted as the caption's.
    own->setGeometry(150, 24, 40, 10);
    QPalette navy = window.palette();
    navy.setColor(QPalette::Window, QColor(0x00, 0x01, 0xCD));
    window.setPalette(navy);
    window.setAutoFillBackground(true);
    window.resize(s->size());

    const QColor yellow(0xFF, 0xFF, 0x00);
    s->setLabelColor(yellow);
    EXPECT_EQ(s->myTextColor(), yellow);
    EXPECT_EQ(own->palette().color(QPalette::WindowText), yellow);
    // The caption ("Volume", at the top) is drawn in it.
    const QImage drawn = s->grab(QRect(0, 0, s->width(), 12)).toImage();
    // Counts exact yellow alone. Smoothed edges of the letters blend with the navy behind them and
    // don't match, hence the low threshold.
    int inked = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            inked += QColor(drawn.pixel(x, y)) == yellow ? 1 : 0;
    EXPECT_GT(inked, 5);

    s->setEnabled(false);
    // The expected colour is read from the slider's own palette, so the test holds under whatever
    // style or platform theme it runs with.
    const QColor disabled = s->palette().color(QPalette::Disabled, QPalette::WindowText);
    EXPECT_EQ(s->myTextColor(), disabled);
    EXPECT_EQ(own->palette().color(QPalette::Disabled, QPalette::WindowText), disabled);
}

TEST(SuperSliderWidget, DotHueFollowsTheValue)
{
    SuperSlider s;
    volumeSlider(s);
    s.show();
    struct Case {
        int value;
        double hue;
    };
    // The two ends of the range fix the ends of the hue scale: red (0.0) at 0 and blue (0.7) at
    // 100.
    for (const Case c : { Case { 0, 0.0 }, Case { 100, 0.7 } }) {
        s.SetValue(c.value);
        const QImage shot = s.grab().toImage();
        const int x = s.model().GetCoordsFromValue(c.value);
        // The dot sits at the thumb's centre.
        const QColor dot = shot.pixelColor(x, s.model().SliderTop + 2);
        EXPECT_NEAR(dot.hsvHueF(), c.hue, 0.02) << c.value;
        // A hue means little on a nearly grey pixel, so the saturation check makes sure the sample
        // really hit the coloured dot.
        EXPECT_GT(dot.hsvSaturationF(), 0.8);
    }
}

TEST(SuperSliderWidget, ValueBoxTurnsRedOnlyWhileHeldWithAnAlert)
{
    SuperSlider s;
    volumeSlider(s);
    s.model().showValue = true;
    s.show();
    // Not 0, where the dot is itself red and might add to the count of red pixels.
    s.SetValue(20);
    const auto redPixels = [&] {
        const QImage shot = s.grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                red += shot.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
        return red;
    };
    // The flags are set straight in the model instead of by mouse events, so each grab differs
    // from the one before by a known change. Red needs the pointer inside, the alert and the held
    // thumb together.
    s.model().cursorIn = true;
    s.model().knobAlert = true;
    EXPECT_EQ(redPixels(), 0); // not held
    s.model().ThumbPressed = true;
    EXPECT_GT(redPixels(), 20);
    s.model().cursorIn = false; // the pointer left: no box at all
    EXPECT_EQ(redPixels(), 0);
}

TEST(SuperSliderWidget, AccessibleSlider)
{
    SuperSlider s;
    volumeSlider(s);
    s.model().units = QStringLiteral("%");
    s.model().showValue = true;
    s.show();
    s.SetValue(30);
    // Qt's accessibility cache owns the interface, so the test doesn't delete it.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&s);
    ASSERT_NE(a, nullptr);
    // Heard as a spin box, whose text a screen reader says: the value as
    // drawn, with its unit.
    EXPECT_EQ(a->role(), QAccessible::SpinBox);
    EXPECT_EQ(a->text(QAccessible::Name), "Volume");
    EXPECT_EQ(a->text(QAccessible::Value), "30%");
    ASSERT_NE(a->textInterface(), nullptr);
    EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()), "30%");
    QAccessibleValueInterface* v = a->valueInterface();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->minimumValue().toInt(), 0);
    EXPECT_EQ(v->maximumValue().toInt(), 100);
    bool wasUser = false;
    QObject::connect(&s, &SuperSlider::ValueChanged, &s, [&] { wasUser = s.userChanged(); });
    // A change made through assistive technology counts as the user's own, so the program's
    // handlers treat it like a drag.
    v->setCurrentValue(60);
    EXPECT_EQ(s.value(), 60);
    EXPECT_TRUE(wasUser);
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    // Pending events are run before the check, so a step that the action puts off until the event
    // loop is counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.value(), 61);
    s.setEnabled(false);
    EXPECT_TRUE(a->state().disabled);
    // A disabled slider refuses a value set through accessibility: it stays at 61, not 10.
    v->setCurrentValue(10);
    EXPECT_EQ(s.value(), 61);
}

// A caption that carries the slider's setting is drawn from the setting's
// name and its value, and heard apart: the name as the slider's name, the
// value as its value, whatever words the two share. A caption written
// directly is all name.
TEST(SuperSliderWidget, ACaptionIsHeardAsItsNameAndTheValueItCarries)
{
    // Each case changes a fresh slider through its function and lists the caption drawn, the name
    // heard and the value heard.
    const struct {
        const char* what;
        std::function<void(SuperSlider&)> caption;
        const char* drawn;
        const char* name;
        const char* value;
    } cases[] = {
        { "a setting in brackets",
            [](SuperSlider& s) { s.setCaption(QStringLiteral("Window Opacity"), QStringLiteral("85%")); },
            "Window Opacity (85%)", "Window Opacity", "85%" },
        { "a value whose words the name has too",
            [](SuperSlider& s) {
                // The value's words occur twice in the drawn caption, so name and value can't be
                // told apart by searching the text; they have to be kept separately.
                s.setCaption(QStringLiteral("Save Every 10 sec"), QStringLiteral("10 sec"));
            },
            "Save Every 10 sec (10 sec)", "Save Every 10 sec", "10 sec" },
        { "a caption that is all value, named by its window",
            [](SuperSlider& s) {
                // With an empty name the value is drawn without added brackets, and the name heard
                // has to come from the accessible name.
                s.setAccessibleName(QStringLiteral("Play Length"));
                s.setCaption({}, QStringLiteral("01:00 (mm:ss)"));
            },
            "01:00 (mm:ss)", "Play Length", "01:00 (mm:ss)" },
        { "a caption written over one that carried its value",
            [](SuperSlider& s) {
                s.setCaption(QStringLiteral("Window Opacity"), QStringLiteral("85%"));
                // Writing the label directly drops the split made by setCaption: the old "85%" is
                // no longer heard, and the value falls back to the slider's number with its unit,
                // "30%".
                s.model().Label = QStringLiteral("Window Opacity (%)");
            },
            "Window Opacity (%)", "Window Opacity (%)", "30%" },
        { "no value in the caption: the number drawn and a unit that is a word",
            [](SuperSlider& s) {
                // Replaces the "%" set by the loop. A word is set off by a space, "30 sec", while
                // the sign stands close, "30%".
                s.model().units = QStringLiteral("sec");
                s.model().Label = QStringLiteral("Save Changes Delay");
            },
            "Save Changes Delay", "Save Changes Delay", "30 sec" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SuperSlider s;
        volumeSlider(s);
        s.model().units = QStringLiteral("%");
        s.SetValue(30);
        // Runs after the unit and value are set, so that a case can override them, and before
        // TrackSetup, so that the layout sees the final caption.
        c.caption(s);
        s.TrackSetup();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&s);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(s.model().Label.toStdString(), c.drawn);
        EXPECT_EQ(a->text(QAccessible::Name).toStdString(), c.name);
        EXPECT_EQ(a->text(QAccessible::Value).toStdString(), c.value);
    }
}

// The words drawn at the ends of a slider's scale follow its name, each on
// one line as it reads, as the labels stand.
TEST(SuperSliderWidget, EndsDrawnAsWordsFollowTheName)
{
    SuperSlider s;
    volumeSlider(s);
    s.model().Label = QStringLiteral("Chime Motion Intensity");
    auto* calm = new QLabel(QStringLiteral("Horse\nLatitudes"), &s);
    auto* stormy = new QLabel(QStringLiteral("Hurricane\nAlley"), &s);
    // The labels are handed over once. The later checks change and delete one without calling this
    // again, so the name has to be put together afresh at each query and must survive a label's
    // deletion.
    s.setAccessibleEnds(calm, stormy);
    s.SetValue(40);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&s);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(),
        "Chime Motion Intensity, Horse Latitudes to Hurricane Alley");
    EXPECT_EQ(a->text(QAccessible::Value).toStdString(), "40");
    stormy->setText(QStringLiteral("Gale"));
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Chime Motion Intensity, Horse Latitudes to Gale");
    // A scale with one end in words has no ends to say.
    delete stormy;
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Chime Motion Intensity");
}

// The mood editor's relative volume knob.
void volumeKnob(RotaryKnob& k)
{
    KnobModel& m = k.model();
    m.Min = 0;
    m.Max = 200;
    m.valueScaleFactor = 0.5;
    m.displayMult = 2;
    m.units = QStringLiteral("%");
    m.Label = QStringLiteral("Rel Vol");
    k.resize(60, 66);
}

TEST(RotaryKnobWidget, OpensUnsetAndTurnsWithTheMouseAndWheel)
{
    RotaryKnob k;
    volumeKnob(k);
    bool opened = false;
    // Opened arrives during show(), with no value set yet, and gives the owner its chance to
    // supply one. The flag proves that the handler ran, as its inner checks would otherwise be
    // skipped silently.
    QObject::connect(&k, &RotaryKnob::Opened, &k, [&] {
        opened = true;
        EXPECT_EQ(k.Value(), KnobModel::kNoValue);
        k.SetValue(50);
    });
    k.show();
    EXPECT_TRUE(opened);
    EXPECT_EQ(k.Caption(), "100%");

    QStringList heard;
    QObject::connect(&k, &RotaryKnob::ValueChanged, &k,
        [&] { heard << QStringLiteral("%1%2").arg(k.Value()).arg(k.userChanged() ? " user" : ""); });
    const int cx = k.model().knobXoffset;
    const int cy = k.model().knobYoffset;
    // The drag goes from nine o'clock to twelve, a quarter turn. The scale sweeps 270 degrees for
    // 100 units, so 90 degrees add 100 / 3 to the starting 50. Turning is relative: the press
    // itself doesn't jump to the pointer, and one change is heard.
    QTest::mousePress(&k, Qt::LeftButton, {}, QPoint(cx - 20, cy));
    QTest::mouseMove(&k, QPoint(cx, cy - 20));
    QTest::mouseRelease(&k, Qt::LeftButton, {}, QPoint(cx, cy - 20));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_NEAR(k.Value(), 50 + 100.0 / 3, 1e-6);
    EXPECT_TRUE(heard[0].endsWith(" user"));

    k.SetValue(50);
    // Two halves make one notch, which moves the drawn number by 1 and therefore the value by 0.5.
    wheel(&k, QPoint(0, 60));
    wheel(&k, QPoint(0, 60));
    EXPECT_DOUBLE_EQ(k.Value(), 50.5);
}

TEST(RotaryKnobWidget, AccessibleDial)
{
    RotaryKnob k;
    volumeKnob(k);
    k.show();
    k.SetValue(25);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&k);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::SpinBox);
    EXPECT_EQ(a->text(QAccessible::Name), "Rel Vol");
    EXPECT_EQ(a->text(QAccessible::Value), "50%");
    ASSERT_NE(a->textInterface(), nullptr);
    EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()), "50%");
    // The number read and set is the one drawn: twice the value, in %.
    EXPECT_EQ(a->valueInterface()->currentValue().toDouble(), 50);
    EXPECT_EQ(a->valueInterface()->maximumValue().toDouble(), 200);
    // Accessibility works in drawn units: 160 is halved to a value of 80, and the step down of one
    // drawn percent then leaves 79.5, read back as 159.
    a->valueInterface()->setCurrentValue(160.0);
    EXPECT_DOUBLE_EQ(k.Value(), 80);
    a->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(k.Value(), 79.5);
    EXPECT_EQ(a->valueInterface()->currentValue().toDouble(), 159);
    // Without a caption the name falls back to a generic word, so the control isn't announced
    // nameless.
    k.model().Label.clear();
    EXPECT_EQ(a->text(QAccessible::Name), "Knob");
}

TEST(RotaryKnobWidget, ShapeKnobGeometry)
{
    EXPECT_EQ(ControlDrawing::rimWidth(28), 3);
    // Two pixels wide and centred in 28 (columns 13 and 14), covering rows 18 to 25: the unturned
    // pointer aims straight down. The white pixel checked below, (13, 22), lies inside it.
    EXPECT_EQ(ControlDrawing::pointerRect(28), QRect(13, 18, 2, 8));
    const QImage knob = ControlDrawing::shapeKnob(28, QColor(64, 64, 64), Qt::white);
    EXPECT_EQ(knob.size(), QSize(28, 28));
    EXPECT_EQ(knob.pixelColor(13, 22), QColor(Qt::white));
    EXPECT_EQ(knob.pixelColor(0, 0).alpha(), 0); // masked round
}

TEST(RotaryKnobWidget, TicksStandWhereTheAnglesSay)
{
    RotaryKnob k;
    volumeKnob(k);
    k.model().numTicks = 3;
    k.model().useRealKnob = false;
    // Switches to the drawn knob with a fixed diameter, so that the tick radius can be worked out
    // here.
    k.model().knobDiameter = 28;
    k.show();
    k.SetValue(0);
    const QImage shot = k.grab().toImage();
    // A corner pixel, clear of knob and ticks, stands for the background in the comparisons.
    const QColor background = shot.pixelColor(1, 1);
    // 45, 180 and 315 degrees from straight down, 0.58 diameters out.
    const double r = 0.58 * 28;
    for (double degrees : { 45.0, 180.0, 315.0 }) {
        const double a = degrees * KnobModel::kDegToRad;
        // Angles run clockwise from straight down, hence the minus on the sine: 45 degrees is
        // lower left, 180 the top and 315 lower right. Three ticks spread over the 270-degree
        // sweep land on just these.
        const int x = int(std::lround(k.model().knobXoffset + 1 - std::sin(a) * r));
        const int y = int(std::lround(k.model().knobYoffset + 2 + std::cos(a) * r));
        EXPECT_NE(shot.pixelColor(x, y), background) << degrees;
    }
    // No tick straight down.
    EXPECT_EQ(shot.pixelColor(k.model().knobXoffset + 1, int(k.model().knobYoffset + 2 + r)), background);
}

} // namespace
