#pragma once

#include "controls/listbox/listbox.h"
#include "services/array2d.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <functional>

class ListboxPlus;

// The timer behind delayed click-to-edit: armed for one system double-click
// interval, it hands its cell back to the list that armed it. Main thread only.
class ClickEditTimer : public QTimer {
    Q_OBJECT
public:
    explicit ClickEditTimer(QObject* parent = nullptr);

    // The period for a double-click interval in ticks of 1/60 s: ticks * 1000 / 60 ms.
    static int periodForTicks(int ticks);

    void StartTiming(ListboxPlus* list, int row, int column);
    void StopTiming();

protected:
    void Action();

    int checkRow = -1;
    int checkCol = -1;
    QPointer<ListboxPlus> myListbox;
};

// The program's list: every list of the program is one of these or derives
// from it. On top of Listbox it opens cell editors one double-click interval
// after a click on an edit candidate's text, keeps timer cells in "mm:ss",
// moves with Home/End/Page/wrapping arrow keys, paints light alternating rows,
// restores the selection after a contextual click, collects marked rows, and
// gives row drags their images and the row under a drag.
//
// The list's events are raised through the protected virtual functions that
// bear the events' names (CellClick, Change, KeyDown, ...); their base
// versions pass the event on to the owner's `events`. A subclass (the undo
// layer) overrides them.
//
// Main thread only.
class ListboxPlus : public Listbox {
    Q_OBJECT
public:
    explicit ListboxPlus(QWidget* parent = nullptr);
    ~ListboxPlus() override;

    // App.EditControls: told true when a cell editor gains the focus and
    // false when it loses it, so plain-key menu shortcuts step aside.
    static void setEditControlsHook(std::function<void(bool editing)> hook);
    // Asked to bring the menus' enabled state up to date when a list gains the focus.
    static void setMenuUpdateHook(std::function<void()> hook);

    // The seconds of a typed duration: "m:ss", "m:s" (a single digit is tens
    // of seconds), ":ss" or plain seconds; limited to 0..7200.
    static int TimerTextSeconds(const QString& text);

    // The selected rows, lowest first.
    QList<int> selectedRowsAscending() const;

    // ---- Properties the windows set and read
    int CellCol = 1;
    QList<int> MarkRows;
    int DropRow = 0;
    bool folderItemDrag = false;
    int firstEditCol = 999;
    int lastEditCol = -1;
    bool listHasFocus = false;
    bool editingCell = false;
    bool DragReorderDone = false;
    int LastListIndex = -1;
    QColor listFillColor = QColor(Qt::black);
    bool OneCheckboxPerColumn = false;

    // ---- Operations
    void ClickEdit(int row, int column);
    // Opens the cell editor on the selected row's CellCol cell (not a plain
    // one), its text selected, its text size three quarters of the row
    // height (Round(DefaultRowHeight x 1.35 / 1.8): 15 pixels in a 20-pixel row).
    void EditCell();
    int getTimerCellValue(int row, int column);
    void GetMarkRows();
    void HiliteMarkRows();
    void HiliteRow(int row);
    void setRowInMiddle();
    void setRowInMiddle(int row);
    void refreshCell();
    void refreshAllCells();
    // The lists' font size (WinSchemes::globalFontSize, in pixels) and the
    // row height that goes with it. Invokable: the recolouring reaches it by name.
    Q_INVOKABLE void updateTextSize();
    void AdjustColumns();
    QVariant RowTag(int row) const;
    void setRowTag(int row, const QVariant& value);
    int IndexOfRowTag(const QVariant& value) const;
    int DeleteRow(int row);
    static void DeleteData(int index, QList<QVariant>& values);
    static void DeleteData(int index, Array2D<QVariant>& values);
    void DeleteItem(int row, QList<QVariant>& values);
    void DeleteItem(int row, Array2D<QVariant>& values);

    // The edit candidate, (-1, -1) for none.
    int editCandidateRow() const { return editRow; }
    int editCandidateColumn() const { return editCol; }
    ClickEditTimer* clickTimer() const { return myClickTimer; }

    // ---- Drag pictures and geometry
    // The picture of one row as a drag shows it: the cell texts in black,
    // each cut to its column, in a dark frame.
    QImage RowImage(int row) const;
    // The red disc with the number of dragged rows.
    QImage CountBadge(int count) const;
    int RowFromY(int y) const;
    int YFromRow(int row) const;
    int numRowsVisible() const;
    int firstVisibleRow() const;
    int lastVisibleRow() const;
    int mouseDownX() const { return mouseX; }
    int mouseDownY() const { return mouseY; }

protected:
    // ---- The events the list raises, each passed on to the owner by default.
    virtual bool CellBackgroundPaint(QPainter& g, int row, int column);
    virtual void CellGotFocus(int row, int column);
    virtual void CellLostFocus(int row, int column);
    virtual bool CellClick(int row, int column, int x, int y);
    virtual bool DragRow(DragItem& drag, int row);
    virtual void Change();
    virtual bool MouseDown(int x, int y);
    virtual bool DragOver(int x, int y, DragItem& drag, Qt::DropAction action);
    virtual void DoubleClick();
    virtual void DragExit(DragItem& drag, Qt::DropAction action);
    virtual bool DragEnter(DragItem& drag, Qt::DropAction action);
    virtual bool KeyDown(const QString& key);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void CellAction(int row, int column);
    virtual void Open();
    virtual void DropObject(DragItem& drag, Qt::DropAction action);
    virtual bool DragReorderRows(int newPosition, int parentRow);

    // ---- The list's own handling of the framework events.
    bool onCellBackgroundPaint(QPainter& g, int row, int column) override;
    void onCellGotFocus(int row, int column) override;
    void onCellLostFocus(int row, int column) override;
    bool onCellClick(int row, int column, int x, int y) override;
    bool onDragRow(DragItem& drag, int row) override;
    void onChange() override;
    bool onMouseDown(int x, int y) override;
    bool onDragOver(int x, int y, DragItem& drag, Qt::DropAction action) override;
    void onDoubleClick() override;
    void onDragExit(DragItem& drag, Qt::DropAction action) override;
    bool onDragEnter(DragItem& drag, Qt::DropAction action) override;
    bool onKeyDown(const QString& key) override;
    void onGotFocus() override;
    void onLostFocus() override;
    void onCellAction(int row, int column) override;
    void onOpen() override;
    void onDropObject(DragItem& drag, Qt::DropAction action) override;
    bool onDragReorderRows(int newPosition, int parentRow) override;
    bool onContextualMenuAction(QAction* chosen) override;

    // A screen reader's Edit opens the cell that two clicks would open,
    // without the wait between them: the cell the delayed edit may pick.
    bool accessibleEditable(int row, int column) const override;
    void accessibleEdit(int row, int column) override;

    ClickEditTimer* myClickTimer = nullptr;

private:
    void makeDrag(DragItem& drag, int count, int row);
    int rowDimsWidth() const;

    int clickRow = -1;
    int clickCol = -1;
    QList<int> SelItems;
    bool ShowingContextMenu = false;
    bool dontChange = false;
    int mouseX = 0;
    int mouseY = 0;
    int editCol = 0;
    int editRow = 0;
};
