/*
 * Keeps the shown colour, myColor, beside m_lastValue, the colour the next record will hold, and
 * brings the two together after each record.
 */
#include "undo/widgets/undoable_color_canvas.h"

#include "services/error_reporter.h"

UndoableColorCanvas::UndoableColorCanvas(QWidget* parent)
    : colorSelectCanvas(parent)
{
    connect(this, &colorSelectCanvas::Action, this, [this] { theValueChanged(); });
}

void UndoableColorCanvas::SetValue(const QColor& c)
{
    m_lastValue = c;
    myColor = c;
    update();
}

void UndoableColorCanvas::SetValueNoUndo(const QColor& c)
{
    SetValue(c);
    Q_EMIT Action();
}

void UndoableColorCanvas::theValueChanged()
{
    ErrorReporter::Guarded([this] {
        FireModifiedEvent(std::make_shared<ChangeAction>(this, m_lastValue), QStringLiteral("Color"));
        Q_EMIT Action();
    });
}

void UndoableColorCanvas::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    action->menuText = menuText;
    Q_EMIT Modified(action);
    // Moved on only now, since theValueChanged built the action from the old value.
    m_lastValue = myColor;
}

void UndoableColorCanvas::Undo(const UndoableActionPtr& action)
{
    ErrorReporter::Guarded([this, &action] {
        const auto* change = dynamic_cast<const ChangeAction*>(action.get());
        if (change == nullptr)
            return;
        // m_lastValue still holds the colour being left, so theValueChanged records the way back:
        // undoing from blue to red records blue, which a redo then restores.
        myColor = change->oldContents.value<QColor>();
        theValueChanged();
        update();
    });
}
