#pragma once

#include "controls/listbox/listbox_plus.h"
#include "undo/undoable_action.h"

#include <QString>

#include <functional>

// A cell's typing or check-box change, with the key of the row it was made in.
class CellChangeAction final : public ChangeAction {
public:
    CellChangeAction(UndoProvider* sender, int row, int column, const QString& oldRow, const QString& newRow, QString rowKey)
        : ChangeAction(sender, row, column, oldRow, newRow)
        , key(std::move(rowKey))
    {
    }
    QString key;
};

// The program's list with undo: what the user does in it (choosing a row,
// double-clicking, Return or Enter, typing into a cell, ticking a check box,
// dragging rows) becomes one undoable action, reported through Modified for
// the window to record. Undo hands the action back: the list puts the old
// state back, raises its ordinary events (Change, DoubleClick, KeyDown,
// CellAction, DragReorderRows) so that the window applies it to its data,
// and reports the way back.
//
// Kind words: "Row Select", "Selection", "KeyPress", "Typing", "Checkbox",
// "Drag", "Insert", "Delete".
//
// A row as an action keeps it ("row text"): one field per column joined by
// tabs; a check-box cell gives "TRUE" or "FALSE" (followed by a blank and
// its text when it has one), a text cell its text.
//
// Only changes made while userChanged is set are reported: a press or a key
// in the list sets it, reporting clears it, so what program code does to the
// list is not recorded. Main thread only.
class UndoableListboxPlus : public ListboxPlus, public UndoProvider {
    Q_OBJECT
public:
    explicit UndoableListboxPlus(QWidget* parent = nullptr);

    // ---- Settings and state
    // A double-click keeps the row select before it in the history, and an
    // undone double-click leaves the selection alone.
    bool doubleClickFirst = false;
    // Selection changes become "Row Select" actions.
    bool UndoChangeEvent = false;
    // Return and Enter become "KeyPress" actions.
    bool UndoKeys = false;
    bool userChanged = false;
    // What a row stands for (a mood, say), for cell changes: an undone edit
    // finds its row again by it, so a row that moved meanwhile is still the
    // one changed, and one that is gone changes nothing. None: rows count
    // by their numbers.
    std::function<QString(int row)> rowKey;

    // ---- UndoProvider
    void Undo(const UndoableActionPtr& action) override;
    void FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText) override;
    void EndCurrentAction() override { }
    QString ClassName() const override { return QStringLiteral("UndoableListboxPlus"); }

    // ---- Rows with undo
    void uAddRow(const QString& text);
    void uInsertRow(int row, const QString& text);
    void uRemoveRow(int row);
    QString Row2string(int row) const;
    // Sets the row's cells from a row text, raising CellAction after each
    // column; records nothing.
    void string2Row(int row, const QString& text);
    // The present selection becomes the base of the selection undo.
    void InitListboxUndo();
    // For a check-box cell: reports a "Checkbox" action whose old and new row
    // texts are both the present one.
    void InitCellAction(int row, int column);
    // The user toggled a check box by a key: the box turns, the change is
    // recorded and CellAction is raised, as for a click.
    void userToggleCheck(int row, int column);

    // True while Undo raises the list's events to the window: the window
    // then applies what the list shows, not what is being typed.
    bool replaying() const { return m_replaying; }
    // The modifier keys of the last press or key in the list.
    Qt::KeyboardModifiers modifiers() const { return heldModifiers(); }

Q_SIGNALS:
    void Modified(const UndoableActionPtr& action);

protected:
    void RecordCellAction(int row, int column);

    void CellGotFocus(int row, int column) override;
    void CellLostFocus(int row, int column) override;
    void Change() override;
    bool MouseDown(int x, int y) override;
    void DoubleClick() override;
    bool KeyDown(const QString& key) override;
    void CellAction(int row, int column) override;
    bool DragReorderRows(int newPosition, int parentRow) override;

private:
    bool isCheckboxCell(int row, int column) const;
    QString cellField(int row, int column) const;
    void setCellFromField(int row, int column, const QString& field);
    UndoableActionPtr cellAction(int row, int column, const QString& oldRow, const QString& newRow);
    int rowOfKey(const ChangeAction& change) const;

    QString oldContents;
    int oldChangeRow = -1;
    int oldDoubleclickRow = -1;
    QString lastAction;
    QString oldKey;
    bool m_replaying = false;
};
