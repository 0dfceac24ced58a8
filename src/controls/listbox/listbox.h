#pragma once

#include "controls/listbox/drag_image.h"
#include "controls/listbox/listbox_model.h"
#include "controls/widgets/widget_accessibility.h"

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <utility>
#include <vector>

class QDrag;
class QMenu;
class QAction;
class ListboxDelegate;

// The list control the program's lists are built on: rows of cells under an
// optional heading, with cell types (text, plain text, check box with text),
// alignments, tags, row pictures, column widths given as a text, sorting,
// row drags and drag reorder, and contextual menus.
//
// Editing never opens by itself (no edit triggers): only EditCell opens the
// in-place editor, so the owner decides when a click becomes an edit.
//
// Events: each list event first reaches a protected virtual handler (on...)
// that a subclass may take over; the base handlers pass the event to the
// owner's function of the same name in `events` (an unset function answers
// false). Coordinates are in the list's own pixels (heading included) except
// CellClick's, which are measured from the cell's top-left corner. Rows and
// columns count from 0; a row or column outside the list is ignored by every
// setter and answers a neutral value from every getter.
//
// Screen readers read the list as a table of all its rows and act on a cell
// as the mouse does (AccessibleCells): Press clicks the start of its text,
// picking its row; Toggle clicks a check box; Edit, where the list lets the
// user edit the cell, opens its editor; choosing a row is a click on it,
// Ctrl-click in a list of many chosen rows.
//
// Main thread only.
class Listbox : public QTreeView, public AccessibleCells {
    Q_OBJECT
public:
    // The MIME type of the rows a list drags; its data is the dragged row
    // numbers as decimal text, one per line.
    static const QString kRowsMimeType;

    struct Events {
        std::function<bool(QPainter& g, int row, int column)> CellBackgroundPaint;
        std::function<bool(QPainter& g, int row, int column, int x, int y)> CellTextPaint;
        // What CellTextPaint draws, in words, for screen readers; empty when
        // the cell shows its own text.
        std::function<QString(int row, int column)> CellDrawnText;
        std::function<void(int row, int column)> CellGotFocus;
        std::function<void(int row, int column)> CellLostFocus;
        std::function<bool(int row, int column, int x, int y)> CellClick;
        std::function<void(int row, int column)> CellAction;
        std::function<bool(DragItem& drag, int row)> DragRow;
        std::function<void()> Change;
        std::function<bool(int x, int y)> MouseDown;
        std::function<bool(int x, int y, DragItem& drag, Qt::DropAction action)> DragOver;
        std::function<void()> DoubleClick;
        std::function<void(DragItem& drag, Qt::DropAction action)> DragExit;
        std::function<bool(DragItem& drag, Qt::DropAction action)> DragEnter;
        std::function<bool(const QString& key)> KeyDown;
        std::function<void()> GotFocus;
        std::function<void()> LostFocus;
        std::function<void()> Open;
        std::function<void(DragItem& drag, Qt::DropAction action)> DropObject;
        std::function<bool(int newPosition, int parentRow)> DragReorderRows;
        // result < 0 puts row1 first, > 0 row2; answer true when handled.
        std::function<bool(int row1, int row2, int column, int& result)> CompareRows;
        // Answer true to keep the list from sorting by the column.
        std::function<bool(int column)> HeaderPressed;
        // Fill the menu; answer true to show it.
        std::function<bool(QMenu& menu, int x, int y)> ConstructContextualMenu;
        std::function<bool(QAction* chosen)> ContextualMenuAction;
    };
    Events events;

    // How drags are run and contextual menus shown. Tests replace them, as a
    // real drag or menu runs an event loop of its own until the mouse is released.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;
    static void setDragRunner(DragRunner runner);
    static void setMenuRunner(MenuRunner runner);

    explicit Listbox(QWidget* parent = nullptr);
    ~Listbox() override;

    // ---- Columns and heading
    int ColumnCount() const;
    void setColumnCount(int count);
    bool HasHeading() const;
    void setHasHeading(bool on);
    QString Heading(int column) const;
    void setHeading(int column, const QString& text);
    // Widths as a text (see ColumnWidthsActual); kept and applied again on
    // every resize, so "%" and "*" follow the list's width.
    QString ColumnWidths() const { return m_columnWidths; }
    void setColumnWidths(const QString& widths);
    int ColumnWidthActual(int column) const;
    int ColumnType(int column) const;
    void setColumnType(int column, int type);
    int ColumnAlignment(int column) const;
    void setColumnAlignment(int column, int alignment);

    // ---- Rows and cells
    int RowCount() const;
    // Appends a row whose cells from column 0 hold the texts; returns its number.
    int AddRow(const QStringList& texts);
    int AddRow(const QString& text) { return AddRow(QStringList { text }); }
    void InsertRow(int row, const QString& text);
    void RemoveRow(int row);
    // Empties the list. Filled again before the program goes back to its
    // event loop (a refill), the list keeps the rows it showed in view,
    // whatever drew or measured it while it was empty (a repaint of another
    // control flushes the window's paints, which lays the empty list out
    // and drops its scroll position to the top); a later setScrollPosition,
    // a row shown by setListIndex, a cell brought into view (scrollTo: a
    // cell edited or pressed, a row reached by the keys) or the user's own
    // scroll (the wheel, the scroll bar) decides its place instead.
    void DeleteAllRows();
    // Row -1 stands for every row of the column: the texts joined by "\r"
    // (reading), or a "\r"-separated text spread over the rows from row 0
    // (writing). Column -1 stands for the row's cells joined by "\t".
    QString Cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    QVariant CellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant& tag);
    int CellType(int row, int column) const;
    void setCellType(int row, int column, int type);
    int CellAlignment(int row, int column) const;
    void setCellAlignment(int row, int column, int alignment);
    bool CellCheck(int row, int column) const;
    void setCellCheck(int row, int column, bool checked);
    // A cell drawn in bold (the list's own font otherwise).
    bool CellBold(int row, int column) const;
    void setCellBold(int row, int column, bool bold);
    QImage RowPicture(int row) const;
    void setRowPicture(int row, const QImage& picture);
    // The type and alignment a cell shows with: its own, else its column's.
    int effectiveType(int row, int column) const;
    int effectiveAlignment(int row, int column) const;

    // ---- Selection
    enum SelectionType { SelectionSingle = 0, SelectionMultiple = 1 };
    void setSelectionType(SelectionType type);
    // The lowest selected row, -1 for none. Setting it selects that row alone
    // (-1 clears the selection); a row outside the list clears it too. The
    // row the program sets is brought into view when it is not wholly shown
    // (the list scrolls as little as it can, now or as it is next shown).
    int ListIndex() const;
    void setListIndex(int row);
    bool Selected(int row) const;
    void setSelected(int row, bool on);
    int SelCount() const;

    // ---- Geometry and scrolling
    int DefaultRowHeight() const { return m_rowHeight; }
    void setDefaultRowHeight(int height);
    // The first visible row; setting it is clamped to what the list can show.
    int ScrollPosition() const;
    void setScrollPosition(int row);
    // Brings the cell into view as Qt's lists do; the place it gives is the
    // list's from now on, as one set by setScrollPosition.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    bool ScrollBarVertical() const;
    void setScrollBarVertical(bool on);
    // The height of the heading in pixels (16), 0 while it is hidden.
    int HeaderHeight() const;
    // The row and column at a point in the list's pixels, -1 outside.
    int RowFromXY(int x, int y) const;
    int ColumnFromXY(int x, int y) const;
    // The list's point of a viewport point.
    QPoint toListPoint(const QPoint& viewportPoint) const;

    // ---- Text
    int TextSize() const; // pixels
    void setTextSize(int pixels);
    bool Bold() const;
    void setBold(bool on);

    // ---- Sorting
    int SortedColumn() const { return m_sortedColumn; }
    void setSortedColumn(int column);
    // 1 ascending, -1 descending.
    int ColumnSortDirection(int column) const;
    void setColumnSortDirection(int column, int direction);
    // Sorts the rows by SortedColumn in its direction, asking CompareRows
    // first for each pair; rows that compare equal keep their order.
    void Sort();

    // ---- Drag and drop
    bool EnableDrag() const { return m_enableDrag; }
    void setEnableDrag(bool on);
    bool EnableDragReorder() const { return m_enableDragReorder; }
    void setEnableDragReorder(bool on);
    // MIME types besides the list's own rows that may be dropped on the list
    // (for example "text/uri-list" for files).
    void acceptDropType(const QString& mimeType);

    // ---- Editing
    // Opens the in-place editor on the cell; nothing for a cell outside the
    // list or of the plain type.
    void EditCellAt(int row, int column);
    // The open in-place editor, null when none is open.
    QLineEdit* ActiveCell() const { return qobject_cast<QLineEdit*>(m_editor.data()); }
    // The cell the editor was opened on, following its row when rows move;
    // -1 once that row is gone.
    int editorRow() const { return m_editorIndex.isValid() ? m_editorIndex.row() : -1; }
    int editorColumn() const { return m_editorIndex.isValid() ? m_editorIndex.column() : -1; }

    // Repaints the visible rows.
    void Refresh();

    ListboxModel* listModel() const { return m_model; }

    // Raises Open once; the owning window calls it when the list is in place
    // (the list also calls it on its first show).
    void open();

    // ---- Screen readers (AccessibleCells)
    QStringList accessibleCellActions(int row, int column) const override;
    void doAccessibleCellAction(int row, int column, const QString& name) override;
    void setAccessibleRowSelected(int row, bool on) override;
    QString accessibleCellText(int row, int column) const override;
    // The first column that is no check box column and whose heading has
    // words, while the heading shows (the first that is no check box column
    // otherwise); 0 when none is.
    int accessibleNameColumn() const override;

Q_SIGNALS:
    // For layers that record what the user does (undo): an edit that ended
    // with a changed text, a check box the user toggled, rows the user moved.
    void cellTextEdited(int row, int column, const QString& oldText, const QString& newText);
    void cellCheckToggled(int row, int column, bool checked);
    void rowsReordered(const QList<int>& rows, int newPosition);
    // The selection changed; sent with the Change event, after the owner's handler.
    void selectionChange();

protected:
    // ---- The list's events; the base versions pass them to `events`.
    virtual bool onCellBackgroundPaint(QPainter& g, int row, int column);
    virtual bool onCellTextPaint(QPainter& g, int row, int column, int x, int y);
    virtual void onCellGotFocus(int row, int column);
    virtual void onCellLostFocus(int row, int column);
    virtual bool onCellClick(int row, int column, int x, int y);
    virtual void onCellAction(int row, int column);
    virtual bool onDragRow(DragItem& drag, int row);
    virtual void onChange();
    virtual bool onMouseDown(int x, int y);
    virtual bool onDragOver(int x, int y, DragItem& drag, Qt::DropAction action);
    virtual void onDoubleClick();
    virtual void onDragExit(DragItem& drag, Qt::DropAction action);
    virtual bool onDragEnter(DragItem& drag, Qt::DropAction action);
    // key is the key's text, or for keys without one the old control
    // character: 1 Home, 4 End, 11 Page Up, 12 Page Down, 28 to 31 Left,
    // Right, Up, Down, 13 Return, 3 Enter, 8 Backspace, 127 Delete, 27 Escape, 9 Tab.
    virtual bool onKeyDown(const QString& key);
    virtual void onGotFocus();
    virtual void onLostFocus();
    virtual void onOpen();
    virtual void onDropObject(DragItem& drag, Qt::DropAction action);
    virtual bool onDragReorderRows(int newPosition, int parentRow);
    virtual bool onCompareRows(int row1, int row2, int column, int& result);
    virtual bool onHeaderPressed(int column);
    virtual bool onConstructContextualMenu(QMenu& menu, int x, int y);
    virtual bool onContextualMenuAction(QAction* chosen);

    // The modifier keys of the key or mouse event being handled.
    Qt::KeyboardModifiers heldModifiers() const { return m_heldModifiers; }
    // True when the mouse-down being handled is a contextual (menu) click.
    bool IsContextualClick() const { return m_contextualClick; }
    // Where a cell's text begins, in pixels from the cell's left: after the
    // check box of a check-box cell, after the row picture in column 0.
    int cellTextStart(int row, int column) const;
    // Clicks the cell with the mouse's left button, x pixels into it, at
    // its middle height, with the given keys held; the list first scrolls
    // it into view.
    void clickCell(int row, int column, int x, Qt::KeyboardModifiers keys = Qt::NoModifier);
    // Whether a screen reader's Edit can open the cell's editor, and opening
    // it as the user's clicks would. The base list opens an editor only at
    // its owner's asking (EditCellAt): never.
    virtual bool accessibleEditable(int row, int column) const;
    virtual void accessibleEdit(int row, int column);
    // Starts a drag of the selected rows from row, as a mouse drag does.
    void startRowDrag(int row);
    // Moves the given rows (ascending) to newPosition, counted in the rows'
    // present numbers; the moved rows stay selected.
    void moveRows(const QList<int>& rows, int newPosition);
    // Selects the row alone, as setListIndex does, where it stands: the row
    // the mouse is on, or one put back, never scrolled to.
    void chooseRow(int row);
    // Scrolls a row the program highlighted into view when it is not wholly
    // shown (now, or as the list is next shown); the fewest rows that bring
    // it in, so a row in view stays where the user sees it.
    void showRow(int row);

    // Qt's events.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    // Typing does not select rows by their text.
    void keyboardSearch(const QString& search) override;

protected Q_SLOTS:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class ListboxDelegate;
    void handlePress(QMouseEvent* event);
    void applyColumnWidths();
    void frameworkSelectionChanged();
    // The place a refill keeps (DeleteAllRows): applied at every layout with
    // rows until the program goes back to its event loop.
    void keepPlaceThroughRefill();
    void applyKeptPlace();
    void paintCell(QPainter& painter, const QRect& rect, const QModelIndex& index, bool selected);
    void editorCreated(QLineEdit* editor, const QModelIndex& index);
    int reorderPosition(const QPoint& viewportPoint) const;
    bool acceptsDrop(const QMimeData* mime) const;
    bool isOwnRowDrag(const QMimeData* mime) const;
    QModelIndex indexOf(int row, int column) const;

    ListboxModel* m_model = nullptr;
    ListboxDelegate* m_delegate = nullptr;
    QString m_columnWidths;
    int m_rowHeight = 15;
    bool m_hasHeading = false;
    int m_sortedColumn = -1;
    std::vector<int> m_sortDirection;
    bool m_enableDrag = false;
    bool m_enableDragReorder = false;
    QStringList m_dropTypes;
    // Qt deletes the editor of a removed row by itself. Held as a QWidget:
    // the editor's focus-out can arrive while it is being destroyed.
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editorIndex;
    bool m_editorHasFocus = false;
    Qt::KeyboardModifiers m_heldModifiers;
    bool m_contextualClick = false;
    bool m_inChange = false;
    bool m_opened = false;
    // The first row shown when a refill began, -1 when none is kept.
    int m_keptTop = -1;
    // The current cell (row, column) when a refill began, until the program
    // is back in its event loop; -1 for none.
    std::pair<int, int> m_refilledCell { -1, -1 };
    // A row to bring into view as the hidden list is next shown, -1 for none.
    int m_rowToShow = -1;
    // The press a row drag may start from.
    int m_pressRow = -1;
    bool m_dragEnded = false;
    // The insertion line of a reorder drag, -1 while none is shown.
    int m_reorderLine = -1;
    // What the drag that entered the list carries, for its exit.
    const QMimeData* m_enteredData = nullptr;
};
