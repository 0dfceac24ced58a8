/*
 * Stores the text and enabled state of the Undo and Redo items, emitting changed() once both are
 * set, if either differs.
 */
#include "undo/edit_menu_items.h"

void EditMenuItems::setUndo(const QString& text, bool enabled)
{
    if (text == m_undoText && enabled == m_undoEnabled)
        return;
    m_undoText = text;
    m_undoEnabled = enabled;
    Q_EMIT changed();
}

void EditMenuItems::setRedo(const QString& text, bool enabled)
{
    if (text == m_redoText && enabled == m_redoEnabled)
        return;
    m_redoText = text;
    m_redoEnabled = enabled;
    Q_EMIT changed();
}
