/*
 * Feeds mouse, wheel, focus and pointer events to a slider and a knob, and checks how their
 * changes are grouped into undo actions. A control raises Modified before a change, which Owner
 * records on an UndoStack, and then ValueChanged, which Owner logs with the new value. The log
 * shows the order of events and whether a change counted as the user's. Wheel steps join one
 * action until something ends the gesture, and the two controls differ in what ends it.
 */
#include "undo/widgets/undoable_slider.h"

#include "services/globals.h"
#include "undo/undo_stack.h"

#include <QFocusEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// The stack needs a host to tell about unsaved changes. These tests have no window to mark, so the
// call is dropped.
class Host : public UndoHost {
public:
    void setModifiedMark(bool) override { }
};

// A delta of 120 is one notch of a common mouse wheel. sendEvent delivers at once, so the value
// has already changed when this returns.
void wheel(QWidget* w, int angleDeltaY)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(at, w->mapToGlobal(at), QPoint(), QPoint(0, angleDeltaY), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

// The leave goes first and the enter second, as for a pointer that starts over the control, goes
// away and comes back.
void enterAndLeave(QWidget* w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &enter);
}

void moveFocus(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w, &out);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(w, &in);
}

// A window's handlers, as every owner writes them: Modified records with
// MakeUndo, ValueChanged writes the value into the model (and would apply it
// to the sound while userChanged holds).
template <class Control> struct Owner {
    explicit Owner(Control& c, const QString& what)
        : control(c)
    {
        QObject::connect(&c, &Control::Modified, &c, [this, what](const UndoableActionPtr& action) {
            heard << QStringLiteral("Modified");
            stack.MakeUndo(1, action, what);
        });
        QObject::connect(&c, &Control::ValueChanged, &c, [this] {
            heard << QStringLiteral("ValueChanged %1%2")
                         .arg(currentValue())
                         .arg(control.userChanged() ? " user" : "");
        });
    }
    // The slider offers its value as value(), the knob as Value(). The choice is made at compile
    // time, so the call the type lacks is never compiled.
    double currentValue() const
    {
        if constexpr (std::is_same_v<Control, UndoableSuperSlider>)
            return control.value();
        else
            return control.Value();
    }
    Control& control;
    // Declared before the stack, which takes its address on construction.
    Host host;
    UndoStack stack { &host, 0 };
    QStringList heard;
};

struct SliderFixture : ::testing::Test {
    SliderFixture()
    {
        SliderModel& m = slider.model();
        m.Minimum = 0;
        m.Maximum = 100;
        m.LiveScroll = true;
        slider.resize(212, 34);
        slider.TrackSetup();
        slider.show();
        // Sets the starting value without raising an event, although the owner is already
        // connected: the tests that check the log find it empty.
        slider.SetStartValue(10);
    }
    // Must come before the owner, which connects to it and keeps a reference.
    UndoableSuperSlider slider;
    Owner<UndoableSuperSlider> owner { slider, QStringLiteral("Volume") };
};

TEST_F(SliderFixture, ADragIsOneActionUndoneToThePressAndRedoneToTheEnd)
{
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(106, 10));
    QTest::mouseMove(&slider, QPoint(126, 10));
    QTest::mouseMove(&slider, QPoint(156, 10));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(156, 10));
    // The press and both moves fall into one action whose old value is the 10 from before the
    // press.
    ASSERT_EQ(owner.stack.actions().size(), 1u);
    EXPECT_EQ(owner.heard.first(), "Modified");
    EXPECT_EQ(owner.stack.undoMenuText(), "Undo Instrument #2 : Volume Slider");

    owner.heard.clear();
    owner.stack.Undo();
    EXPECT_EQ(slider.value(), 10);
    // The opposite action first (userChanged off), then the user's change.
    EXPECT_EQ(owner.heard, QStringList({ "Modified", "ValueChanged 10", "ValueChanged 10 user" }));
    EXPECT_EQ(owner.stack.actions().size(), 1u);
    EXPECT_EQ(owner.stack.redoMenuText(), "Redo Instrument #2 : Volume Slider");
    owner.stack.Redo();
    EXPECT_EQ(slider.value(), 75);
    // A second round trip checks that each undo and redo replaces the action with its opposite and
    // does not add one.
    owner.stack.Undo();
    owner.stack.Redo();
    EXPECT_EQ(slider.value(), 75);
    EXPECT_EQ(owner.stack.actions().size(), 1u);
}

TEST_F(SliderFixture, NotLiveRecordsAtTheReleaseFromThePressValue)
{
    // Without live scrolling the drag records nothing until the button is released, and the action
    // still has to start from the value before the press, 10.
    slider.model().LiveScroll = false;
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(106, 10));
    QTest::mouseMove(&slider, QPoint(156, 10));
    EXPECT_TRUE(owner.stack.actions().empty());
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(156, 10));
    ASSERT_EQ(owner.stack.actions().size(), 1u);
    owner.stack.Undo();
    EXPECT_EQ(slider.value(), 10);
}

TEST_F(SliderFixture, GestureBoundaries)
{
    struct Case {
        const char* name;
        std::function<void(UndoableSuperSlider&)> between;
        size_t actions;
    };
    const Case cases[] {
        { "wheel steps in a row", [](UndoableSuperSlider&) {}, 1 },
        { "leaving and entering", [](UndoableSuperSlider& s) { enterAndLeave(&s); }, 2 },
        { "a focus change", [](UndoableSuperSlider& s) { moveFocus(&s); }, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.stack.ResetUndo();
        // Emptying the history does not end the slider's gesture, so that is done separately.
        // Otherwise the first notch could count as part of the previous case's run.
        slider.EndCurrentAction();
        wheel(&slider, 120);
        wheel(&slider, 120);
        c.between(slider);
        // The first two notches always form one action. This third one either joins it, giving 1,
        // or starts another, giving 2.
        wheel(&slider, 120);
        EXPECT_EQ(owner.stack.actions().size(), c.actions);
    }
}

TEST_F(SliderFixture, AnotherControlRecordingSplitsTheWheelRun)
{
    UndoableSuperSlider other;
    other.model().Maximum = 100;
    QObject::connect(&other, &UndoableSuperSlider::Modified, &other,
        [this](const UndoableActionPtr& a) { owner.stack.MakeUndo(-1, a, QStringLiteral("Tempo")); });
    wheel(&slider, 120);
    // Lands on the same stack between two notches, giving slider, other, slider: three actions,
    // though the pointer never left the first slider.
    other.setValue(5);
    wheel(&slider, 120);
    EXPECT_EQ(owner.stack.actions().size(), 3u);
}

TEST_F(SliderFixture, LoadingWithoutUndo)
{
    slider.SetValueNoUndo(40);
    EXPECT_EQ(slider.value(), 40);
    EXPECT_EQ(owner.heard, QStringList({ "ValueChanged 40" }));
    EXPECT_TRUE(owner.stack.actions().empty());
    slider.setValue(50); // program code through the value property: recorded like a user change
    ASSERT_EQ(owner.stack.actions().size(), 1u);
    auto* change = dynamic_cast<ChangeAction*>(owner.stack.actions()[0].get());
    ASSERT_NE(change, nullptr);
    // The loaded 40, not the starting 10, is what an undo of the later change returns to.
    EXPECT_EQ(change->oldContents.toInt(), 40);
}

TEST_F(SliderFixture, AfterAnUndoTheNextWheelStepIsItsOwnAction)
{
    wheel(&slider, 120);
    wheel(&slider, 120);
    EXPECT_EQ(slider.value(), 12);
    owner.stack.Undo(); // from the keyboard, the pointer still over the slider
    EXPECT_EQ(slider.value(), 10);
    // The undo must have ended the wheel run. This notch, from 10 to 9, becomes a new action in
    // place of the undone one, so one action remains and nothing can be redone.
    wheel(&slider, -120);
    EXPECT_EQ(slider.value(), 9);
    ASSERT_EQ(owner.stack.actions().size(), 1u);
    EXPECT_EQ(owner.stack.index(), 0);
    EXPECT_FALSE(owner.stack.HasRedo());
    owner.stack.Undo();
    EXPECT_EQ(slider.value(), 10);
}

TEST_F(SliderFixture, ForeignOrMissingActionsChangeNothing)
{
    // Neither a key press action nor a null pointer carries a value for the slider, so both are
    // ignored without an event.
    slider.Undo(std::make_shared<KeyPressAction>(&slider, QStringLiteral("a")));
    slider.Undo(nullptr);
    EXPECT_EQ(slider.value(), 10);
    EXPECT_TRUE(owner.heard.isEmpty());
}

struct KnobFixture : ::testing::Test {
    KnobFixture()
    {
        // With these settings one wheel notch moves the knob by 0.5: three notches take it from 50
        // to 51.5.
        KnobModel& m = knob.model();
        m.Min = 0;
        m.Max = 200;
        m.valueScaleFactor = 0.5;
        m.displayMult = 2;
        knob.resize(60, 66);
        knob.show();
        knob.SetStartValue(50);
    }
    UndoableRotaryKnob knob;
    Owner<UndoableRotaryKnob> owner { knob, QStringLiteral("Volume") };
};

TEST_F(KnobFixture, ADragIsOneActionAndUndoRaisesEachEventOnce)
{
    const int cx = knob.model().knobXoffset;
    const int cy = knob.model().knobYoffset;
    // The points lie about 20 pixels from the knob's centre and run from its left side over the
    // upper left to the top, a quarter turn clockwise.
    QTest::mousePress(&knob, Qt::LeftButton, {}, QPoint(cx - 20, cy));
    QTest::mouseMove(&knob, QPoint(cx - 14, cy - 14));
    QTest::mouseMove(&knob, QPoint(cx, cy - 20));
    QTest::mouseRelease(&knob, Qt::LeftButton, {}, QPoint(cx, cy - 20));
    ASSERT_EQ(owner.stack.actions().size(), 1u);
    EXPECT_EQ(owner.stack.undoMenuText(), "Undo Instrument #2 : Volume Knob");
    const double end = knob.Value();

    owner.heard.clear();
    owner.stack.Undo();
    EXPECT_EQ(knob.Value(), 50);
    // The slider logs two ValueChanged events for an undo. The knob raises one, already marked as
    // the user's.
    EXPECT_EQ(owner.heard, QStringList({ "Modified", "ValueChanged 50 user" }));
    owner.stack.Redo();
    EXPECT_EQ(knob.Value(), end);
    EXPECT_EQ(owner.stack.actions().size(), 1u);
}

TEST_F(KnobFixture, AClickWithoutDragRecordsNothing)
{
    QTest::mouseClick(&knob, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(owner.stack.actions().empty());
}

TEST_F(KnobFixture, FocusDoesNotSplitButLeavingDoes)
{
    wheel(&knob, 120);
    // A focus change splits the slider's wheel run but not the knob's, so the second notch still
    // joins the first.
    moveFocus(&knob);
    wheel(&knob, 120);
    EXPECT_EQ(owner.stack.actions().size(), 1u);
    enterAndLeave(&knob);
    wheel(&knob, 120);
    EXPECT_EQ(owner.stack.actions().size(), 2u);
    EXPECT_DOUBLE_EQ(knob.Value(), 51.5);
}

TEST_F(KnobFixture, LoadingWithoutUndo)
{
    knob.SetValueNoUndo(40);
    EXPECT_EQ(owner.heard, QStringList({ "ValueChanged 40" }));
    EXPECT_TRUE(owner.stack.actions().empty());
    wheel(&knob, 120);
    ASSERT_EQ(owner.stack.actions().size(), 1u);
    EXPECT_EQ(dynamic_cast<ChangeAction*>(owner.stack.actions()[0].get())->oldContents.toDouble(), 40);
}

} // namespace
