#pragma once

#include "undo/undoable_action.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>

class EditMoodsWindow;
class GlimWaverCore;
class MoodEditing;
class QWidget;
class UndoableRotaryKnob;
class UndoableSuperSlider;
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
    // Binds a knob or slider that shows one cell of the edited mood's row:
    // each change it reports becomes an undo entry (named what() then) that
    // the core takes back in the mood it was made in, and the control shows
    // the cell again when undo puts it back in the edited mood.
    void bindCell(UndoableRotaryKnob* knob, int instrument, int column, std::function<QString()> what);
    void bindCell(UndoableSuperSlider* slider, int instrument, int column, std::function<QString()> what);

    EditMoodsWindow& m_window;
    GlimWaverCore& m_core;
    MoodEditing& m_edit;
    QWidget* m_page;

private:
    void recordCell(const UndoableActionPtr& action, UndoProvider* control, int instrument, int column,
        const QString& what);

    // How each bound cell's control shows the cell again, by column.
    std::map<int, std::function<void(int mood)>> m_cells;
};
