#pragma once

#include "controls/sliders/rotary_knob.h"
#include "controls/sliders/super_slider.h"
#include "undo/undoable_action.h"

// The slider and the knob made undo-aware. A continuous gesture (a drag, a
// run of wheel steps, a click and a drag) gives one ChangeAction holding the
// value from before it; its first change reports the action through
// Modified, before ValueChanged. A gesture ends when the button goes down,
// the pointer enters or leaves, (slider only) the focus moves, another
// control records something in the window (the stack calls
// EndCurrentAction), and after every Undo or Redo, so that the next user
// change is recorded on its own.
//
// Owners record Modified with MakeUndo or MakeUndo2, write the value into the
// model on ValueChanged and apply it to the sound only while userChanged()
// holds; to load a value without recording they use SetStartValue or
// SetValueNoUndo. Main thread only.
class UndoableSuperSlider : public SuperSlider, public UndoProvider {
    Q_OBJECT

public:
    explicit UndoableSuperSlider(QWidget* parent = nullptr);

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { m_eventFired = false; }
    QString ClassName() const override { return QStringLiteral("UndoableSuperSlider"); }

    // Sets the value without an event or an action; the next action starts
    // from it.
    void SetStartValue(int v);
    // SetStartValue, then ValueChanged to the owner (userChanged as it was).
    void SetValueNoUndo(int v);

    bool gestureOpen() const { return m_eventFired; }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);
    void GotFocus();
    void LostFocus();

protected:
    void baseValueChanged() override;
    void baseMouseDown(int x, int y) override;
    void baseMouseEnter() override;
    void baseMouseExit() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void theValueChanged();

    int m_oldValue = 0;
    bool m_eventFired = false;
};

class UndoableRotaryKnob : public RotaryKnob, public UndoProvider {
    Q_OBJECT

public:
    explicit UndoableRotaryKnob(QWidget* parent = nullptr);

    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { m_eventFired = false; }
    QString ClassName() const override { return QStringLiteral("UndoableRotaryKnob"); }

    void SetStartValue(double v);
    void SetValueNoUndo(int v);

    bool gestureOpen() const { return m_eventFired; }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);
    void GotFocus();
    void LostFocus();

protected:
    void baseValueChanged() override;
    void baseMouseDown(int x, int y) override;
    void baseMouseEnter() override;
    void baseMouseExit() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void theValueChanged();

    double m_oldValue = 0;
    bool m_eventFired = false;
};
