#include "windows/editor/timing_mode_button.h"

TimingModeButton::TimingModeButton(int index, QWidget* parent)
    : UndoableButtonCanvas(parent)
    , m_index(index)
{
}

void TimingModeButton::Undo(const UndoableActionPtr& action)
{
    const auto change = std::dynamic_pointer_cast<ChangeAction>(action);
    if (!change)
        return;
    const bool bpm = change->oldContents.toBool();
    // This button shows the unit to go back to: pressed when it stands for it.
    setValue(bpm == (m_index == 0));
    const bool wasClicked = userClicked;
    userClicked = true;
    Q_EMIT Action();
    userClicked = wasClicked;
}
