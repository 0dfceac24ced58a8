/*
 * Turns a stream of value changes into one undo record per gesture. Changes arrive at
 * theValueChanged, where m_eventFired lets just the first through to FireModifiedEvent, while
 * m_oldValue follows them all. Undo takes the same path, so that it records its own reverse.
 */
#include "undo/widgets/undoable_slider.h"

#include "services/error_reporter.h"

#include <QFocusEvent>
#include <QKeyEvent>

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::theValueChanged()
{
    ErrorReporter::Guarded([&] {
        if (!m_eventFired)
            FireModifiedEvent(std::make_shared<ChangeAction>(this, QVariant(m_oldValue)),
                QString::fromLatin1(Traits::kMenuText));
        // Kept up whether or not the change was recorded: a drag from 10 over 12 to 15 records 10,
        // and the next gesture starts from 15.
        m_oldValue = Traits::value(*this);
    });
    Q_EMIT this->ValueChanged();
}

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::FireModifiedEvent(
    const UndoableActionPtr& action, const QString& menuText)
{
    // Set before the null check, so a null action also opens the gesture and keeps its later
    // changes from being recorded.
    m_eventFired = true;
    if (!action)
        return;
    action->menuText = menuText;
    Q_EMIT self().Modified(action);
}

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::Undo(const UndoableActionPtr& action)
{
    ErrorReporter::Guarded([&] {
        auto* change = dynamic_cast<ChangeAction*>(action.get());
        if (change == nullptr)
            return;
        // Without this a gesture still open would swallow the reverse record.
        EndCurrentAction();
        Traits::restore(*this, change->oldContents);
        // Once more as the user's change, so the owner applies it.
        this->model().userChanged = true;
        // If restore already raised a change, the reverse is recorded and this call finds the
        // gesture open; otherwise m_oldValue is still the value being left and this call records
        // it.
        theValueChanged();
        this->model().userChanged = false;
        this->update();
        EndCurrentAction();
    });
}

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::SetStartValue(Number v)
{
    m_oldValue = v;
    this->SetValue(v);
}

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::SetValueNoUndo(int v)
{
    SetStartValue(static_cast<Number>(v));
    Q_EMIT this->ValueChanged();
}

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::baseMouseDown(int x, int y)
{
    EndCurrentAction();
    Q_EMIT this->MouseDown(x, y);
}

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::baseMouseEnter()
{
    EndCurrentAction();
    Q_EMIT this->MouseEnter();
}

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::baseMouseExit()
{
    EndCurrentAction();
    Q_EMIT this->MouseExit();
}

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::focusInEvent(QFocusEvent* event)
{
    if (Traits::kFocusEndsGesture || m_keyRun)
        EndCurrentAction();
    Q_EMIT self().GotFocus();
    Control::focusInEvent(event);
}

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::focusOutEvent(QFocusEvent* event)
{
    if (Traits::kFocusEndsGesture || m_keyRun)
        EndCurrentAction();
    Q_EMIT self().LostFocus();
    Control::focusOutEvent(event);
}

template <class Self, class Control, class Traits>
void UndoableValueControl<Self, Control, Traits>::keyPressEvent(QKeyEvent* event)
{
    // Runs first, because the value change it may raise is what opens the gesture tested below.
    Control::keyPressEvent(event);
    // A key that moved the value belongs to the open gesture, which a
    // focus change then ends.
    if (event->isAccepted() && m_eventFired)
        m_keyRun = true;
}

// The member bodies live in this source file, so a further control needs its own line here to
// link.
template class UndoableValueControl<UndoableSuperSlider, SuperSlider, SliderUndo>;
template class UndoableValueControl<UndoableRotaryKnob, RotaryKnob, KnobUndo>;
