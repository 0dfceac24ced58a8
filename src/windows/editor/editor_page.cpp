/*
 * Carries changes of a mood's cells between the editor's controls, the core's editing commands and
 * the window's undo recorder. A control reports a change before it is written, so the record
 * functions read the cells as they still stand and hand them over as the state to go back to. In
 * the other direction, a cell that changes in the edited mood is shown again, by loading the whole
 * mood, by the functions bound to its column, or by both.
 */
#include "windows/editor/editor_page.h"

#include "core/glimwaver_core.h"
#include "core/mood_editing.h"
#include "core/soundfile_editing.h"
#include "platform/window_toggles.h"
#include "undo/undo_stack.h"
#include "undo/widgets/undoable_slider.h"
#include "windows/editor/edit_moods_window.h"
#include "windows/editor/mood_cell_undo.h"

EditorPage::EditorPage(EditMoodsWindow& window, GlimWaverCore& core, QWidget* page)
    : QObject(&window)
    , m_window(window)
    , m_core(core)
    , m_edit(core.editing())
    , m_page(page)
{
    connect(&m_edit, &MoodEditing::cellChanged, this, [this](int changed, int column) {
        if (changed != mood())
            return;
        if (m_reloaded.contains(column))
            reloadShown();
        const auto [first, last] = m_cells.equal_range(column);
        for (auto it = first; it != last; ++it)
            it->second(changed);
    });
}

int EditorPage::mood() const
{
    return m_window.EditMoodNum;
}

void EditorPage::recordUndo(int instrument, const UndoableActionPtr& action, const QString& what)
{
    m_window.uMgr()->MakeUndo(instrument, action, what);
}

void EditorPage::showHelp(int anchor) const
{
    WindowToggles::callForHelp(5, anchor, &m_window);
}

void EditorPage::reloadShown()
{
    m_window.reloadControls();
}

void EditorPage::recordSoundfiles(const UndoableActionPtr& action, UndoProvider* control, const QString& what)
{
    // The row cells stay empty because such a change is undone from the soundfile lists alone; -1
    // says that it belongs to no instrument.
    MoodCellChange change { mood(), {}, m_core.soundfileEditing().lists(mood()) };
    m_window.cellUndo()->report(action, control, { change }, -1, what);
}

void EditorPage::soundfilesWritten()
{
    m_window.cellUndo()->listsWritten(m_core.soundfileEditing().lists(mood()));
}

void EditorPage::recordCells(const UndoableActionPtr& action, UndoProvider* control, int instrument,
    const std::vector<int>& columns, const QString& what, bool allMoods)
{
    std::vector<MoodCellChange> changes { m_edit.cells(mood(), columns) };
    // The edited mood is already the first entry, so it is skipped here. Without allMoods the
    // condition fails at once and that entry stays the only one.
    for (int m = 0; allMoods && m_edit.hasMood(m); ++m)
        if (m != mood())
            changes.push_back(m_edit.cells(m, columns));
    m_window.cellUndo()->report(action, control, changes, instrument, what);
}

void EditorPage::bindCell(UndoableRotaryKnob* knob, int instrument, int column, std::function<QString()> what)
{
    bindCells(knob, instrument, { column }, std::move(what),
        [this, knob, column](int m) { knob->SetValueNoUndo(m_edit.whole(m, column)); });
}

void EditorPage::bindCell(
    UndoableSuperSlider* slider, int instrument, int column, std::function<QString()> what)
{
    bindCells(slider, instrument, { column }, std::move(what), [this, slider, column](int m) {
        slider->SetStartValue(m_edit.whole(m, column));
        slider->update();
    });
}
