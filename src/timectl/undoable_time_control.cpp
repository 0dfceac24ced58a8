#include "timectl/undoable_time_control.h"

#include "services/error_reporter.h"

UndoableTimeControl::UndoableTimeControl(bool isClock, QWidget* parent)
    : TimeControl(isClock, parent)
{
}

void UndoableTimeControl::onSaveTime(double value)
{
    ErrorReporter::Guarded([&] {
        currentTime = value;
        theValueChanged();
    });
}

void UndoableTimeControl::theValueChanged()
{
    FireModifiedEvent(std::make_shared<ChangeAction>(this, QVariant(oldTime)), QStringLiteral("Time Change"));
}

void UndoableTimeControl::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    ErrorReporter::Guarded([&] {
        EndCurrentAction();
        if (action) {
            action->menuText = menuText;
            Q_EMIT Modified(action);
        }
        // The next change records the value just reached: one entry per change.
        oldTime = currentTime;
    });
}

void UndoableTimeControl::Undo(const UndoableActionPtr& action)
{
    ErrorReporter::Guarded([&] {
        const auto* change = dynamic_cast<const ChangeAction*>(action.get());
        if (change == nullptr)
            return;
        currentTime = change->oldContents.toDouble();
        m.setValue(currentTime);
        // A restored value is applied, not recorded again by the recomputation.
        m.userChanged = false;
        setEventTime();
        // The opposite action, which the stack puts in place of this entry.
        FireModifiedEvent(
            std::make_shared<ChangeAction>(this, QVariant(oldTime)), QStringLiteral("Time Change"));
    });
}
