/*
 * Turns changes of mood cells and shared tables into undo entries and replays them. A report
 * builds an entry and sends it through FireModifiedEvent to the record callback; while that entry
 * stays open, listsWritten keeps replacing its lists after. Undo puts an entry's old values back
 * through the core, then fires a new entry holding the values it replaced, so a redo is simply an
 * undo of that new entry.
 */
#include "windows/editor/mood_cell_undo.h"

void MoodCellUndo::report(const UndoableActionPtr& controlAction, UndoProvider* control,
    const std::vector<MoodCellChange>& changes, int instrument, const QString& what)
{
    m_control = control;
    // A control that is no QObject leaves this null, and then neither Undo nor EndCurrentAction
    // calls it.
    m_controlObject = dynamic_cast<QObject*>(control);
    auto entry = std::make_shared<MoodCellAction>(this, changes, instrument, what, controlAction->menuText);
    entry->control = control;
    entry->controlObject = m_controlObject;
    // Nothing written yet: the lists after are the lists before.
    if (!entry->changes.empty())
        entry->listsAfter = entry->changes.front().soundfileLists;
    // Held weakly: once the history drops the entry, listsWritten finds nothing to update.
    m_open = entry;
    FireModifiedEvent(entry, controlAction->menuText);
}

void MoodCellUndo::listsWritten(const std::vector<std::pair<int, QString>>& lists)
{
    if (const auto entry = m_open.lock())
        entry->listsAfter = lists;
}

void MoodCellUndo::reportTable(const SharedTableChange& change, const QString& what, const QString& kind)
{
    // Closes the last cell entry, so soundfile lists written after the table change cannot end up
    // in it.
    m_open.reset();
    FireModifiedEvent(std::make_shared<SharedTableAction>(this, change, what, kind), kind);
}

void MoodCellUndo::Undo(const UndoableActionPtr& action)
{
    // A replay writes no list through the page: no entry stays open.
    m_open.reset();
    if (const auto* table = dynamic_cast<const SharedTableAction*>(action.get())) {
        // A reorder taken back renumbers again, in step with this history.
        const SharedTableChange back = m_edit.undo(table->change, m_history);
        if (m_reloadMood)
            m_reloadMood(-1);
        FireModifiedEvent(
            std::make_shared<SharedTableAction>(this, back, table->what, table->kind), table->kind);
        return;
    }
    const auto* cell = dynamic_cast<const MoodCellAction*>(action.get());
    if (cell == nullptr || cell->changes.empty())
        return;
    if (cell->controlObject) {
        // The control's next change starts a new entry.
        cell->control->EndCurrentAction();
        if (m_showPage)
            m_showPage(cell->control);
    }
    std::vector<MoodCellChange> back;
    for (const MoodCellChange& change : cell->changes)
        back.push_back(m_edit.undo(change));
    const auto& listsBefore = cell->changes.front().soundfileLists;
    // The lists of a whole change sit in its first record only, so the way back carries them there
    // too.
    back.front().soundfileLists = m_soundfiles.undoLists(listsBefore, cell->listsAfter);
    // The way back: the values the cells had before this undo.
    auto entry = std::make_shared<MoodCellAction>(this, back, cell->instrument, cell->what, cell->kind);
    // Read after undoLists has run: these are the lists this undo left, which the next replay
    // hands to undoLists as its lists after.
    for (const auto& [mood, text] : listsBefore) {
        (void)text;
        entry->listsAfter.emplace_back(mood, m_soundfiles.list(mood));
    }
    if (m_reloadMood)
        for (const auto& list : back.front().soundfileLists)
            m_reloadMood(list.first);
    entry->control = cell->control;
    entry->controlObject = cell->controlObject;
    FireModifiedEvent(entry, cell->kind);
}

void MoodCellUndo::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    action->menuText = menuText;
    int instrument = -1;
    QString what;
    if (const auto* cell = dynamic_cast<const MoodCellAction*>(action.get())) {
        instrument = cell->instrument;
        what = cell->what;
    } else if (const auto* table = dynamic_cast<const SharedTableAction*>(action.get())) {
        what = table->what;
    }
    if (m_record)
        m_record(instrument, action, what);
}

void MoodCellUndo::EndCurrentAction()
{
    // The QPointer becomes null when the control is destroyed, which the plain pointer cannot
    // show.
    if (m_controlObject && m_control != nullptr)
        m_control->EndCurrentAction();
}
