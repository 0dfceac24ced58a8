#include "undo/widgets/undoable_slider.h"

#include "services/error_reporter.h"

#include <QFocusEvent>

// ---- Slider

UndoableSuperSlider::UndoableSuperSlider(QWidget* parent)
    : SuperSlider(parent)
{
}

void UndoableSuperSlider::theValueChanged()
{
    ErrorReporter::Guarded([&] {
        if (!m_eventFired)
            FireModifiedEvent(
                std::make_shared<ChangeAction>(this, QVariant(m_oldValue)), QStringLiteral("Slider"));
        m_oldValue = value();
    });
    Q_EMIT ValueChanged();
}

void UndoableSuperSlider::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    m_eventFired = true;
    if (!action)
        return;
    action->menuText = menuText;
    Q_EMIT Modified(action);
}

void UndoableSuperSlider::Undo(const UndoableActionPtr& action)
{
    ErrorReporter::Guarded([&] {
        auto* change = dynamic_cast<ChangeAction*>(action.get());
        if (change == nullptr)
            return;
        EndCurrentAction();
        // The value property: ValueChanged with userChanged off records the
        // opposite action (the stack puts it in place of this one) ...
        setValue(change->oldContents.toInt());
        // ... then once more as the user's change, so the owner applies it.
        model().userChanged = true;
        theValueChanged();
        model().userChanged = false;
        update();
        EndCurrentAction();
    });
}

void UndoableSuperSlider::SetStartValue(int v)
{
    m_oldValue = v;
    SetValue(v);
}

void UndoableSuperSlider::SetValueNoUndo(int v)
{
    SetStartValue(v);
    Q_EMIT ValueChanged();
}

void UndoableSuperSlider::baseValueChanged()
{
    theValueChanged();
}

void UndoableSuperSlider::baseMouseDown(int x, int y)
{
    EndCurrentAction();
    Q_EMIT MouseDown(x, y);
}

void UndoableSuperSlider::baseMouseEnter()
{
    EndCurrentAction();
    Q_EMIT MouseEnter();
}

void UndoableSuperSlider::baseMouseExit()
{
    EndCurrentAction();
    Q_EMIT MouseExit();
}

void UndoableSuperSlider::focusInEvent(QFocusEvent* event)
{
    EndCurrentAction();
    Q_EMIT GotFocus();
    SuperSlider::focusInEvent(event);
}

void UndoableSuperSlider::focusOutEvent(QFocusEvent* event)
{
    EndCurrentAction();
    Q_EMIT LostFocus();
    SuperSlider::focusOutEvent(event);
}

// ---- Knob

UndoableRotaryKnob::UndoableRotaryKnob(QWidget* parent)
    : RotaryKnob(parent)
{
}

void UndoableRotaryKnob::theValueChanged()
{
    ErrorReporter::Guarded([&] {
        if (!m_eventFired)
            FireModifiedEvent(
                std::make_shared<ChangeAction>(this, QVariant(m_oldValue)), QStringLiteral("Knob"));
        m_oldValue = Value();
    });
    Q_EMIT ValueChanged();
}

void UndoableRotaryKnob::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    m_eventFired = true;
    if (!action)
        return;
    action->menuText = menuText;
    Q_EMIT Modified(action);
}

void UndoableRotaryKnob::Undo(const UndoableActionPtr& action)
{
    ErrorReporter::Guarded([&] {
        auto* change = dynamic_cast<ChangeAction*>(action.get());
        if (change == nullptr)
            return;
        EndCurrentAction();
        SetValue(change->oldContents.toDouble());
        model().userChanged = true;
        theValueChanged();
        model().userChanged = false;
        EndCurrentAction();
    });
}

void UndoableRotaryKnob::SetStartValue(double v)
{
    m_oldValue = v;
    SetValue(v);
}

void UndoableRotaryKnob::SetValueNoUndo(int v)
{
    SetStartValue(double(v));
    Q_EMIT ValueChanged();
}

void UndoableRotaryKnob::baseValueChanged()
{
    theValueChanged();
}

void UndoableRotaryKnob::baseMouseDown(int x, int y)
{
    EndCurrentAction();
    Q_EMIT MouseDown(x, y);
}

void UndoableRotaryKnob::baseMouseEnter()
{
    EndCurrentAction();
    Q_EMIT MouseEnter();
}

void UndoableRotaryKnob::baseMouseExit()
{
    EndCurrentAction();
    Q_EMIT MouseExit();
}

// The knob's gestures do not end with the focus.
void UndoableRotaryKnob::focusInEvent(QFocusEvent* event)
{
    Q_EMIT GotFocus();
    RotaryKnob::focusInEvent(event);
}

void UndoableRotaryKnob::focusOutEvent(QFocusEvent* event)
{
    Q_EMIT LostFocus();
    RotaryKnob::focusOutEvent(event);
}
