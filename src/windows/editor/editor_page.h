#pragma once

#include "undo/undoable_action.h"

#include <QObject>
#include <QString>

class EditMoodsWindow;
class GlimWaverCore;
class MoodEditing;
class QWidget;
namespace EditorForm {
struct Control;
}

// What every page of the mood editor shares: the window it lies in (which
// owns the edited mood and the undo stack), the core and its editing
// commands. A page builds its own rows of the editor's form, wires its
// controls to the core and loads them from a mood. Main thread only.
class EditorPage : public QObject {
public:
    EditorPage(EditMoodsWindow& window, GlimWaverCore& core, QWidget* page);

    // The control of row c, made on this page (c.page is this page).
    virtual QWidget* build(const EditorForm::Control& c) = 0;

protected:
    // The mood the editor edits.
    int mood() const;
    // Records action on the window's undo stack as an entry named what
    // (instrument 0..2, -1 for the mood's own settings).
    void recordUndo(int instrument, const UndoableActionPtr& action, const QString& what);
    // Opens the mood-editing help at an anchor, when the program set it.
    void showHelp(int anchor) const;

    EditMoodsWindow& m_window;
    GlimWaverCore& m_core;
    MoodEditing& m_edit;
    QWidget* m_page;
};
