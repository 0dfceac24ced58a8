#include "windows/editor/editor_page.h"

#include "core/glimwaver_core.h"
#include "undo/undo_stack.h"
#include "windows/editor/edit_moods_window.h"

EditorPage::EditorPage(EditMoodsWindow& window, GlimWaverCore& core, QWidget* page)
    : QObject(&window)
    , m_window(window)
    , m_core(core)
    , m_edit(core.editing())
    , m_page(page)
{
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
    if (m_window.showHelp)
        m_window.showHelp(anchor);
}
