#include "windows/editor/mood_cell_undo.h"

void MoodCellUndo::report(const UndoableActionPtr& controlAction, UndoProvider* control,
    const MoodCellChange& change, int instrument, const QString& what)
{
    m_control = control;
    m_controlObject = dynamic_cast<QObject*>(control);
    auto entry = std::make_shared<MoodCellAction>(this, change, instrument, what, controlAction->menuText);
    entry->control = control;
    entry->controlObject = m_controlObject;
    FireModifiedEvent(entry, controlAction->menuText);
}

void MoodCellUndo::Undo(const UndoableActionPtr& action)
{
    const auto* cell = dynamic_cast<const MoodCellAction*>(action.get());
    if (cell == nullptr)
        return;
    if (cell->controlObject) {
        // The control's next change starts a new entry.
        cell->control->EndCurrentAction();
        if (m_showPage)
            m_showPage(cell->control);
    }
    MoodCellChange back = m_edit.undo(cell->change);
    back.soundfileLists = m_soundfiles.restoreLists(cell->change.soundfileLists);
    if (m_reloadMood)
        for (const auto& list : back.soundfileLists)
            m_reloadMood(list.first);
    // The way back: the value the cell had before this undo.
    auto entry = std::make_shared<MoodCellAction>(this, back, cell->instrument, cell->what, cell->kind);
    entry->control = cell->control;
    entry->controlObject = cell->controlObject;
    FireModifiedEvent(entry, cell->kind);
}

void MoodCellUndo::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    action->menuText = menuText;
    const auto* cell = static_cast<const MoodCellAction*>(action.get());
    if (m_record)
        m_record(cell->instrument, action, cell->what);
}

void MoodCellUndo::EndCurrentAction()
{
    if (m_controlObject && m_control != nullptr)
        m_control->EndCurrentAction();
}
