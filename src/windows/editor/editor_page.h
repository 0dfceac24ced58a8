#pragma once

#include "undo/undoable_action.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <vector>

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
    // Binds a control whose changes write the given columns of the edited
    // mood's row: each change it reports (before it is written) becomes an
    // undo entry named what() then, holding the columns' values before,
    // which the core takes back in the mood it was made in; show(mood) runs
    // when undo puts a cell back in the edited mood, so the page shows it.
    template <class Control>
    void bindCells(Control* control, int instrument, std::vector<int> columns, std::function<QString()> what,
        std::function<void(int mood)> show)
    {
        connect(control, &Control::Modified, this,
            [=, this](const UndoableActionPtr& a) { recordCells(a, control, instrument, columns, what()); });
        for (const int c : columns)
            m_cells.emplace(c, show);
    }
    // ... whose cells the window shows again by loading the edited mood.
    // With allMoods, a change writes every mood's row while allMoods() says so.
    template <class Control>
    void bindCells(Control* control, int instrument, std::vector<int> columns, std::function<QString()> what,
        std::function<bool()> allMoods = {})
    {
        connect(control, &Control::Modified, this, [=, this](const UndoableActionPtr& a) {
            recordCells(a, control, instrument, columns, what(), allMoods && allMoods());
        });
        reloadOnUndo(columns);
    }
    template <class Control>
    void bindCells(Control* control, int instrument, std::vector<int> columns, const QString& what)
    {
        bindCells(control, instrument, std::move(columns), std::function<QString()>([what] { return what; }));
    }
    // Binds a control whose changes write the edited mood's soundfile list
    // (every mood's with the soundfile page's all-moods switch on): each
    // change it reports becomes an undo entry named what(), holding the
    // lists before and, as the page reports them (soundfilesWritten), after;
    // undo takes back only what the change wrote. With takes, only the
    // changes it takes.
    template <class Control>
    void bindSoundfiles(Control* control, std::function<QString()> what,
        std::function<bool(const UndoableActionPtr&)> takes = {})
    {
        connect(control, &Control::Modified, this, [=, this](const UndoableActionPtr& a) {
            if (!takes || takes(a))
                recordSoundfiles(a, control, what());
        });
    }
    // Records a change that control reported (before writing it) of the
    // given columns of the edited mood's row, or of every mood's row while
    // allMoods, as an undo entry named what; the window shows the cells
    // again by loading the edited mood. For controls whose changes write
    // different cells (a list's ticks), called by their own handler.
    void recordCells(const UndoableActionPtr& action, UndoProvider* control, int instrument,
        const std::vector<int>& columns, const QString& what, bool allMoods = false);
    // Undo putting back one of columns in the edited mood loads it again.
    void reloadOnUndo(const std::vector<int>& columns) { m_reloaded.insert(columns.begin(), columns.end()); }
    // The soundfile lists as a change has left them so far (see bindSoundfiles).
    void soundfilesWritten();
    // A knob or slider that shows one cell.
    void bindCell(UndoableRotaryKnob* knob, int instrument, int column, std::function<QString()> what);
    void bindCell(UndoableSuperSlider* slider, int instrument, int column, std::function<QString()> what);

    EditMoodsWindow& m_window;
    GlimWaverCore& m_core;
    MoodEditing& m_edit;
    QWidget* m_page;

private:
    void reloadShown();
    void recordSoundfiles(const UndoableActionPtr& action, UndoProvider* control, const QString& what);

    // How the bound controls show a cell again, by column; the columns
    // shown again by loading the edited mood.
    std::multimap<int, std::function<void(int mood)>> m_cells;
    std::set<int> m_reloaded;
};
