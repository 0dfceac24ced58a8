/*
 * Records what the user does in a list (row selection, double-clicks, cell edits, check boxes,
 * drags, inserted and removed rows, keys) and replays it backwards. An event marks itself as the
 * user's through userChanged, and FireModifiedEvent lets an action pass just while that mark is
 * set, then clears it. Cell edits are kept as whole rows of tab-separated text, written by
 * Row2string and read back field by field. Undo raises the mark, reports an inverse action for the
 * step and calls the ListboxPlus handlers directly, so that replaying an event does not record it
 * again.
 */
#include "undo/controls/undoable_listbox.h"

#include "services/error_reporter.h"
#include "undo/widgets/undo_window.h"

#include <algorithm>

using namespace ListboxTypes;

namespace {

// These two go into a ChangeAction's oldContents as a mark of its kind. Undo takes any other
// contents for the text of a row.
const QString kChangeRow = QStringLiteral("CHANGE_ROW");
const QString kDoubleClick = QStringLiteral("DOUBLE_CLICK");
const QString kTrue = QStringLiteral("TRUE");
const QString kFalse = QStringLiteral("FALSE");

// Field column + 1 of a row text, counting from 1; empty beyond the end.
QString fieldOf(const QString& rowText, int column)
{
    const QStringList fields = rowText.split(QLatin1Char('\t'));
    return column >= 0 && column < fields.size() ? fields.at(column) : QString();
}

} // namespace

UndoableListboxPlus::UndoableListboxPlus(QWidget* parent)
    : ListboxPlus(parent)
{
}

bool UndoableListboxPlus::isCheckboxCell(int row, int column) const
{
    return effectiveType(row, column) == TypeCheckbox;
}

QString UndoableListboxPlus::cellField(int row, int column) const
{
    if (!isCheckboxCell(row, column))
        return Cell(row, column);
    // A check box with a text of its own (the moods list's timer cell)
    // keeps that text after its state, so typing into it is a change too.
    const QString state = CellCheck(row, column) ? kTrue : kFalse;
    // A ticked cell with the text 0:05 gives "TRUE 0:05"; without text it gives "TRUE".
    // setCellFromField takes this form apart again.
    const QString text = Cell(row, column);
    return text.isEmpty() ? state : state + QLatin1Char(' ') + text;
}

void UndoableListboxPlus::setCellFromField(int row, int column, const QString& field)
{
    if (!isCheckboxCell(row, column)) {
        setCell(row, column, field);
        return;
    }
    // Only the first blank separates state from text, so the text may hold blanks itself: "TRUE
    // 0:05 x" ticks the box and sets "0:05 x". Anything but exactly TRUE before the blank, an
    // empty field too, unticks it.
    const int blank = field.indexOf(QLatin1Char(' '));
    setCellCheck(row, column, (blank < 0 ? field : field.left(blank)) == kTrue);
    if (blank >= 0)
        setCell(row, column, field.mid(blank + 1));
}

UndoableActionPtr UndoableListboxPlus::cellAction(int row, int column, const QString& oldRow, const QString& newRow)
{
    // The key, when the owner supplies rowKey, lets Undo find the row again after rows have moved;
    // without it the position has to do.
    return std::make_shared<CellChangeAction>(this, row, column, oldRow, newRow, rowKey ? rowKey(row) : QString());
}

int UndoableListboxPlus::rowOfKey(const ChangeAction& change) const
{
    const auto* cell = dynamic_cast<const CellChangeAction*>(&change);
    // Falls back to the recorded position when there is no key to search by.
    if (!rowKey || cell == nullptr || cell->key.isEmpty())
        return change.pos;
    for (int r = 0; r < RowCount(); ++r)
        if (rowKey(r) == cell->key)
            return r;
    // The keyed row is gone. Undo's range check turns -1 into no change, rather than editing
    // whichever row now stands at the old position.
    return -1;
}

// ---- Reporting ------------------------------------------------------------------

void UndoableListboxPlus::FireModifiedEvent(const UndoableActionPtr& action, const QString& menuText)
{
    ErrorReporter::Guarded([&] {
        // The mark is good for one action: a press that selects a row spends it on "Row Select",
        // so later steps that are also the user's must set it again before they report.
        if (!userChanged || !action)
            return;
        action->menuText = menuText;
        Q_EMIT Modified(action);
        // Kept so that DoubleClick can tell whether the last thing recorded was a row select.
        if (const auto* change = dynamic_cast<const ChangeAction*>(action.get()))
            lastAction = change->oldContents.toString();
        else
            lastAction.clear();
        userChanged = false;
    });
}

// ---- The list's events ---------------------------------------------------------------

bool UndoableListboxPlus::MouseDown(int x, int y)
{
    return ErrorReporter::Guarded([&] {
        // Set before the base handles the press, so that a Change() raised by it counts as the
        // user's.
        userChanged = true;
        return ListboxPlus::MouseDown(x, y);
    });
}

bool UndoableListboxPlus::KeyDown(const QString& key)
{
    return ErrorReporter::Guarded([&] {
        userChanged = true;
        // An empty key gives 0, which matches neither code below, and avoids reading a first
        // character that is not there.
        const int code = key.isEmpty() ? 0 : key.at(0).unicode();
        if (UndoKeys && (code == 3 || code == 13)) {
            FireModifiedEvent(std::make_shared<KeyPressAction>(this, key), QStringLiteral("KeyPress"));
            oldKey = key;
        }
        return ListboxPlus::KeyDown(key);
    });
}

void UndoableListboxPlus::Change()
{
    const int selected = ListIndex();
    if (selected != oldChangeRow) {
        if (UndoChangeEvent)
            FireModifiedEvent(std::make_shared<ChangeAction>(this, oldChangeRow, kChangeRow), QStringLiteral("Row Select"));
        // Follows the selection even when nothing is recorded, so a row chosen by the program
        // becomes the "before" of the next user change.
        oldChangeRow = selected;
    }
    ListboxPlus::Change();
}

void UndoableListboxPlus::DoubleClick()
{
    // Both clicks of a double-click are the user's: the second reaches the
    // list as the double-click itself, not as a press.
    userChanged = true;
    if (lastAction == kChangeRow && !doubleClickFirst) {
        // The first click's row select goes: the double-click stands for
        // both. Only that entry, and only while it is still the newest one
        // in the window's history; another control's entry is never taken.
        if (auto* w = qobject_cast<UndoWindow*>(window())) {
            UndoStack& stack = *w->uMgr();
            const int index = stack.index();
            // True while the newest entry is also the current one: with four entries the index
            // must be 3. After an undo it is lower, and nothing is popped.
            if (index >= 0 && index + 1 == static_cast<int>(stack.actions().size())) {
                const auto* newest = dynamic_cast<const ChangeAction*>(stack.actions().back().get());
                if (newest != nullptr && newest->sender() == this && newest->oldContents.toString() == kChangeRow)
                    stack.PopUndoStack();
            }
        }
    }
    // Holds the row of the previous double-click: after one on row 2, a double-click on row 5
    // stores 2 and then notes 5.
    FireModifiedEvent(std::make_shared<ChangeAction>(this, oldDoubleclickRow, kDoubleClick), QStringLiteral("Selection"));
    oldDoubleclickRow = ListIndex();
    ListboxPlus::DoubleClick();
}

void UndoableListboxPlus::CellGotFocus(int row, int column)
{
    ErrorReporter::Guarded([&] {
        // The snapshot that CellLostFocus compares with; taken before the base call, so before a
        // handler can alter the row.
        if (row >= 0 && row < RowCount())
            oldContents = Row2string(row);
        ListboxPlus::CellGotFocus(row, column);
    });
}

void UndoableListboxPlus::CellLostFocus(int row, int column)
{
    ErrorReporter::Guarded([&] {
        if (row >= 0 && row < RowCount()) {
            const QString now = Row2string(row);
            if (now != oldContents) {
                // The press or key that began the edit may have used up its mark by now, so it is
                // set again for the typing.
                userChanged = true;
                FireModifiedEvent(cellAction(row, column, oldContents, now), QStringLiteral("Typing"));
            }
        }
        ListboxPlus::CellLostFocus(row, column);
    });
}

void UndoableListboxPlus::CellAction(int row, int column)
{
    ErrorReporter::Guarded([&] {
        // The end of a typed edit is recorded as typing when the cell loses
        // the focus; only a click on a check box is recorded here, so a
        // typed time in a check-box cell is one step, not two.
        if (!editingCell)
            RecordCellAction(row, column);
        ListboxPlus::CellAction(row, column);
    });
}

void UndoableListboxPlus::RecordCellAction(int row, int column)
{
    if (row < 0 || row >= RowCount() || !isCheckboxCell(row, column))
        return;
    userChanged = true;
    // The box has already changed when this is called, so it is flipped back just to read the old
    // row text, then flipped forward. A box now TRUE gives "FALSE" as old and "TRUE" as new.
    setCellCheck(row, column, !CellCheck(row, column));
    oldContents = Row2string(row);
    setCellCheck(row, column, !CellCheck(row, column));
    FireModifiedEvent(cellAction(row, column, oldContents, Row2string(row)), QStringLiteral("Checkbox"));
}

void UndoableListboxPlus::InitCellAction(int row, int column)
{
    if (row < 0 || row >= RowCount() || !isCheckboxCell(row, column))
        return;
    userChanged = true;
    oldContents = Row2string(row);
    // Stores the present row as both old and new. Undo goes back to the old text, so the state to
    // return to must still be in place when this is called.
    FireModifiedEvent(cellAction(row, column, oldContents, oldContents), QStringLiteral("Checkbox"));
}

void UndoableListboxPlus::userToggleCheck(int row, int column)
{
    if (row < 0 || row >= RowCount() || !isCheckboxCell(row, column))
        return;
    setCellCheck(row, column, !CellCheck(row, column));
    RecordCellAction(row, column);
    // The base version is called because the override would record the same toggle a second time.
    ListboxPlus::CellAction(row, column);
}

bool UndoableListboxPlus::DragReorderRows(int newPosition, int parentRow)
{
    return ErrorReporter::Guarded([&] {
        // A drop gives the insertion point among all rows; the entry and the
        // handlers count the row the first dragged row takes among the rows
        // that stay, which is also what an undo hands back.
        newPosition -= static_cast<int>(std::count_if(MarkRows.begin(), MarkRows.end(), [newPosition](int r) { return r < newPosition; }));
        // With no marked rows this is -1: nothing is recorded, but the base still gets the call.
        const int first = MarkRows.value(0, -1);
        const int count = static_cast<int>(MarkRows.size());
        if (first >= 0) {
            // Only the user drops rows; the press that began the drag may
            // have been reported already (the row it chose), ending its mark.
            userChanged = true;
            FireModifiedEvent(std::make_shared<MoveAction>(this, first, newPosition, count), QStringLiteral("Drag"));
        }
        // The remembered double-click row travels with the first dragged row, so a later undo
        // selects the row that was meant.
        if (first == oldDoubleclickRow)
            oldDoubleclickRow = newPosition;
        return ListboxPlus::DragReorderRows(newPosition, parentRow);
    });
}

// ---- Rows -------------------------------------------------------------------------------

QString UndoableListboxPlus::Row2string(int row) const
{
    return ErrorReporter::Guarded([&] {
        QStringList fields;
        if (row < 0 || row >= RowCount())
            return QString();
        for (int c = 0; c < ColumnCount(); ++c)
            fields << cellField(row, c);
        return fields.join(QLatin1Char('\t'));
    });
}

void UndoableListboxPlus::string2Row(int row, const QString& text)
{
    if (row < 0 || row >= RowCount())
        return;
    for (int c = 0; c < ColumnCount(); ++c) {
        // Fields missing at the end of the text read as empty, which blanks a text cell and
        // unticks a check box.
        setCellFromField(row, c, fieldOf(text, c));
        // Tells the owner of the new value through the base, so nothing is recorded for it.
        ListboxPlus::CellAction(row, c);
    }
}

void UndoableListboxPlus::uAddRow(const QString& text)
{
    uInsertRow(RowCount(), text);
}

void UndoableListboxPlus::uInsertRow(int row, const QString& text)
{
    ErrorReporter::Guarded([&] {
        if (row < 0 || row > RowCount())
            return;
        if (row == RowCount())
            AddRow(text);
        else
            InsertRow(row, text);
        // Written column by column so that a check-box cell takes its state from the TRUE or FALSE
        // in the text.
        for (int c = 0; c < ColumnCount(); ++c)
            setCellFromField(row, c, fieldOf(text, c));
        // Needs no row text, since undoing an insert removes the row and uRemoveRow saves the text
        // then. Without the user mark nothing is recorded.
        FireModifiedEvent(std::make_shared<InsertAction>(this, row), QStringLiteral("Insert"));
    });
}

void UndoableListboxPlus::uRemoveRow(int row)
{
    ErrorReporter::Guarded([&] {
        if (row < 0 || row >= RowCount())
            return;
        // Must come before RemoveRow, while the row's text can still be read.
        FireModifiedEvent(std::make_shared<RemoveAction>(this, row, Row2string(row)), QStringLiteral("Delete"));
        RemoveRow(row);
    });
}

void UndoableListboxPlus::InitListboxUndo()
{
    // Takes the present selection as the "before" of the next select and double-click, for use
    // once the program has filled the list or chosen a row.
    oldDoubleclickRow = ListIndex();
    oldChangeRow = ListIndex();
    oldKey.clear();
}

// ---- Undo ----------------------------------------------------------------------------------

void UndoableListboxPlus::Undo(const UndoableActionPtr& action)
{
    ErrorReporter::Guarded([&] {
        // Without the mark FireModifiedEvent would drop the inverse actions, and the undo could
        // not itself be undone.
        userChanged = true;
        m_replaying = true;
        if (const auto* change = dynamic_cast<const ChangeAction*>(action.get())) {
            const QString kind = change->oldContents.toString();
            // Selections go back to a position; a cell edit follows its row by key.
            const int row = kind == kChangeRow || kind == kDoubleClick ? change->pos : rowOfKey(*change);
            if (row >= 0 && row < RowCount()) {
                if (kind == kChangeRow) {
                    setListIndex(row);
                } else if (kind == kDoubleClick) {
                    // Reported before oldDoubleclickRow is overwritten. It also spends the mark,
                    // so a Change() caused by setListIndex below adds no second entry.
                    FireModifiedEvent(std::make_shared<ChangeAction>(this, oldDoubleclickRow, kDoubleClick), QString());
                    if (!doubleClickFirst) {
                        setListIndex(row);
                        oldDoubleclickRow = row;
                    }
                    ListboxPlus::DoubleClick();
                } else {
                    const int column = change->pos2;
                    // The row as it stands before the cell is put back becomes the old contents of
                    // the inverse. With "TRUE" now and "FALSE" recorded, the box is unticked and
                    // the inverse holds "TRUE". Just the recorded column is written; the other
                    // fields are left alone.
                    const QString kept = Row2string(row);
                    setCellFromField(row, column, fieldOf(kind, column));
                    ListboxPlus::CellAction(row, column);
                    // The handlers run by CellAction may have reported something and used up the
                    // mark, so it is renewed for the inverse.
                    userChanged = true;
                    FireModifiedEvent(cellAction(row, column, kept, kind), QString());
                }
            }
        } else if (const auto* move = dynamic_cast<const MoveAction*>(action.get())) {
            int from = move->oldPos;
            const int to = move->newPos;
            const int count = move->length;
            if (RowCount() < from)
                from = RowCount();
            // The whole moved block must still be there: two rows moved to 3 need at least five
            // rows.
            if (to >= 0 && count > 0 && to + count - 1 < RowCount()) {
                if (to == oldDoubleclickRow)
                    oldDoubleclickRow = from;
                FireModifiedEvent(std::make_shared<MoveAction>(this, to, from, count), QString());
                // The drag left the rows side by side from the new position on, so that block is
                // marked again. For rows 1 and 2 moved to 3, rows 3 and 4 are marked and go to 1,
                // a position already counted without them, so the base takes it as it is.
                MarkRows.clear();
                for (int r = to; r < to + count; ++r)
                    MarkRows.append(r);
                ListboxPlus::DragReorderRows(from, -1);
            }
        } else if (const auto* insert = dynamic_cast<const InsertAction*>(action.get())) {
            if (insert->pos < RowCount())
                uRemoveRow(insert->pos);
        } else if (const auto* remove = dynamic_cast<const RemoveAction*>(action.get())) {
            // Equal is allowed, unlike for an insert: a last row removed from three has position
            // 2, and with two rows left it is appended again.
            if (remove->pos <= RowCount())
                uInsertRow(remove->pos, remove->oldContents.toString());
        } else if (const auto* key = dynamic_cast<const KeyPressAction*>(action.get())) {
            const QString pressed = key->KeyString;
            // The inverse needs the earlier key, so it is made before oldKey is replaced.
            FireModifiedEvent(std::make_shared<KeyPressAction>(this, oldKey), QString());
            oldKey = pressed;
            ListboxPlus::KeyDown(pressed);
        }
        userChanged = false;
        m_replaying = false;
    });
    // An exception in the block skips the two resets above; left set, the mark would make later
    // changes by the program count as the user's.
    userChanged = false;
    m_replaying = false;
}
