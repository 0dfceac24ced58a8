#pragma once

#include "controls/sliders/rotary_knob.h"
#include "controls/sliders/super_slider.h"
#include "undo/undoable_action.h"

class QFocusEvent;
class QKeyEvent;

// The slider and the knob made undo-aware, by one class: a continuous
// gesture (a drag, a run of wheel steps, a click and a drag) gives one
// ChangeAction holding the value from before it; its first change reports the
// action through Modified, before ValueChanged. A gesture ends when the
// button goes down, the pointer enters or leaves, the focus moves (on the
// knob only after a run of keys: its wheel steps go on across a focus
// change, as it always had them), another control records something in the window (the stack calls
// EndCurrentAction), and after every Undo or Redo, so that the next user
// change is recorded on its own.
//
// Owners record Modified with MakeUndo or MakeUndo2, write the value into the
// model on ValueChanged and apply it to the sound only while userChanged()
// holds; to load a value without recording they use SetStartValue or
// SetValueNoUndo. Main thread only.
//
// Self is the control's own class, which declares the signals Modified,
// GotFocus and LostFocus (a class template cannot); Control is the drawn
// control and Traits what differs between the two (see SliderUndo).
template <class Self, class Control, class Traits>
class UndoableValueControl : public Control, public UndoProvider {
public:
    using Number = typename Traits::Number;

    explicit UndoableValueControl(QWidget* parent = nullptr)
        : Control(parent)
    {
    }

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override
    {
        m_eventFired = false;
        m_keyRun = false;
    }
    QString ClassName() const override { return QString::fromLatin1(Traits::kClassName); }

    // Sets the value without an event or an action; the next action starts
    // from it.
    void SetStartValue(Number v);
    // SetStartValue, then ValueChanged to the owner (userChanged as it was).
    void SetValueNoUndo(int v);

    bool gestureOpen() const { return m_eventFired; }

protected:
    void baseValueChanged() override { theValueChanged(); }
    void baseMouseDown(int x, int y) override;
    void baseMouseEnter() override;
    void baseMouseExit() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Self& self() { return static_cast<Self&>(*this); }
    void theValueChanged();

    Number m_oldValue = 0;
    bool m_eventFired = false;
    // The open gesture is a run of keys.
    bool m_keyRun = false;
};

struct SliderUndo {
    using Number = int;
    static constexpr const char* kClassName = "UndoableSuperSlider";
    static constexpr const char* kMenuText = "Slider";
    static constexpr bool kFocusEndsGesture = true;
    static Number value(const SuperSlider& s) { return s.value(); }
    // Through the value property: its ValueChanged (userChanged off) records
    // the opposite action, which the stack puts in place of the replayed one.
    static void restore(SuperSlider& s, const QVariant& v) { s.setValue(v.toInt()); }
};

struct KnobUndo {
    using Number = double;
    static constexpr const char* kClassName = "UndoableRotaryKnob";
    static constexpr const char* kMenuText = "Knob";
    // The knob's gestures do not end with the focus.
    static constexpr bool kFocusEndsGesture = false;
    static Number value(const RotaryKnob& k) { return k.Value(); }
    static void restore(RotaryKnob& k, const QVariant& v) { k.SetValue(v.toDouble()); }
};

class UndoableSuperSlider : public UndoableValueControl<UndoableSuperSlider, SuperSlider, SliderUndo> {
    Q_OBJECT

public:
    using UndoableValueControl::UndoableValueControl;

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);
    void GotFocus();
    void LostFocus();
};

class UndoableRotaryKnob : public UndoableValueControl<UndoableRotaryKnob, RotaryKnob, KnobUndo> {
    Q_OBJECT

public:
    using UndoableValueControl::UndoableValueControl;

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);
    void GotFocus();
    void LostFocus();
};
