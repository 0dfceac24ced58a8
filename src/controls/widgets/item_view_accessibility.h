#pragma once

class QAbstractItemView;
class QAccessibleInterface;
class QModelIndex;
class QWidget;

namespace ControlAccessibility {

// The accessibility layer's reading of a list (see widget_accessibility.h):
// the view is a table (a list when it shows one column and no heading) whose
// children are its heading's cells, when the heading shows, then its cells
// row by row (in the program's own lists, the column that names the rows
// first, see AccessibleCells). Every row below the view's root index is counted, from the
// model itself, so the count never runs ahead of the cells it can give nor
// behind the rows the list holds, and a change of rows drops the cells made
// before it.
//
// Qt's own reading does neither in Qt 6.4: a list view counts the model's
// top rows but takes the cells from below its root index (the file dialog
// shows a folder that way, so an empty folder fills standard error with
// "QAccessibleTable::child: Invalid index" and a full one shows one row), a
// child asked for by an index counted before the rows changed (a screen
// reader walking a pop-up list that was just refilled) prints the same, and
// a tree view counts the rows of its last layout until the next one.
//
// Made for item views that inherit AccessibleCells, whose cells take that
// class's actions, and for every list view (a combo box's pop-up list, read
// as the combo box's child; the file dialog's lists), whose cells are
// pressed by a click at their middle; null for any other widget. Cells offer
// actions only while their view shows, as the mouse reaches only those.
QAccessibleInterface* itemViewInterface(QWidget* widget);

// While a screen reader listens, a list that those interfaces read, given
// the focus by the keys (Tab, a window coming to the front, a pop-up list
// opening), has a current cell: its highlighted row's (the first of them),
// else the one it had, else its first row's; and the focus coming to that
// cell is told once the event loop is back. In the program's own lists
// (AccessibleCells) that cell is in the column that names the rows, so the
// row is heard by its name even where a reader says the cell alone (Orca
// does when the row has the number of the row it was at before). Qt tells
// only the focus coming to the list, after the list's own focus handling,
// and a screen reader says a list's size then but no row until an arrow
// moves the current cell.
// Called once, by the layer's install().
void tellCurrentCellsOnFocus();

// Tells a screen reader the focus came to the view's cell at index, as its
// child in that reading (a view's own telling counts the cells in the
// model's column order, which the program's lists do not read in).
void tellFocusAtCell(QAbstractItemView* view, const QModelIndex& index);

} // namespace ControlAccessibility
