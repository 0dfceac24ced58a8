/*
 * Turns clicks, keys and drags on a Listbox into cell edits, row moves and drag pictures. A
 * mouse-down first records its place and whether it is contextual; the change, click and drag
 * handlers that follow rely on both. A click on a cell's text starts a timer that calls ClickEdit,
 * which marks the cell as edit candidate (editRow, editCol) the first time and opens the editor
 * when the cell is already marked. The handlers whose names begin with "on" do the list's own work
 * and pass the event to the function of the same name without "on", which hands it to Listbox and
 * so to the owner. Row tags serve as indexes into the owner's data, and the delete functions keep
 * the two in step.
 */
#include "controls/listbox/listbox_plus.h"

#include "services/desktop/ui_services.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/global_methods.h"
#include "services/graphics/graphic_utils.h"
#include "services/graphics/text_fitting.h"
#include "state/win_schemes.h"
#include "state/window_colours.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace ListboxTypes;
using GlobalMethods::Limit;
using GlobalMethods::rounded;
using GlobalMethods::truncated;

namespace {

// The static lives inside the function, so it is built on first use and shared by all lists; an
// unset hook is empty and must be tested before it is called.
std::function<void(bool)>& editControlsHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

std::function<void()>& menuUpdateHook()
{
    static std::function<void()> hook;
    return hook;
}

// The number a text begins with, as the old text-to-number conversion reads
// it: leading blanks skipped, an optional sign, digits and one decimal point;
// a text that does not begin with a number counts as 0.
double leadingValue(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    const int start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool point = false;
    while (i < text.size() && (text[i].isDigit() || (text[i] == u'.' && !point))) {
        if (text[i] == u'.')
            point = true;
        ++i;
    }
    bool ok = false;
    // "12.5.3" stops at the second point and gives 12.5, and "-7a" gives -7. A lone sign or an
    // empty piece fails to convert and counts as 0.
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

// Row colours of lists with more than two columns.
const QColor kEvenRowColour(0xEF, 0xF3, 0xF8);
const QColor kOddRowColour(0xFF, 0xFF, 0xFF);
const QColor kRowFrameColour(0x10, 0x10, 0x10);
const QColor kBadgeColour(0xFF, 0x00, 0x00);
constexpr int kBadgeSize = 24;
constexpr double kBadgeShade = 0.4;
// The drag arithmetic takes the heading as 16 pixels and the vertical scroll
// bar as 15, whatever their real sizes.
constexpr int kHeadingPixels = 16;
constexpr int kScrollBarPixels = 15;

} // namespace

// ---- ClickEditTimer ------------------------------------------------------------------

ClickEditTimer::ClickEditTimer(QObject* parent)
    : QTimer(parent)
{
    stop();
    setSingleShot(true);
    // Holds just until the first StartTiming, which sets the period anew before each start.
    setInterval(100);
    connect(this, &QTimer::timeout, this, &ClickEditTimer::Action);
}

int ClickEditTimer::periodForTicks(int ticks)
{
    // Ticks are sixtieths of a second: 30 ticks give 500 ms. Multiplying before dividing keeps the
    // fraction, so 1 tick gives 16 ms and not 0.
    return ticks * 1000 / 60;
}

void ClickEditTimer::StartTiming(ListboxPlus* list, int row, int column)
{
    ErrorReporter::Guarded([&] {
        // One timer serves the whole list, so a new click replaces the one still waiting.
        StopTiming();
        // Waiting for the double-click time lets the second click of a double click arrive first;
        // onDoubleClick then stops the timer and no editor opens.
        setInterval(periodForTicks(GlobalMethods::GetDoubleClickTime()));
        myListbox = list;
        checkRow = row;
        checkCol = column;
        setSingleShot(true);
        start();
    });
}

void ClickEditTimer::StopTiming()
{
    ErrorReporter::Guarded([&] { stop(); });
}

void ClickEditTimer::Action()
{
    ErrorReporter::Guarded([&] {
        StopTiming();
        // The list is known from StartTiming alone; a timeout without one raises the exception
        // instead of calling through null.
        if (myListbox == nullptr)
            throw NilObjectException();
        myListbox->ClickEdit(checkRow, checkCol);
    });
}

// ---- ListboxPlus ------------------------------------------------------------------------

void ListboxPlus::setEditControlsHook(std::function<void(bool)> hook)
{
    editControlsHook() = std::move(hook);
}

void ListboxPlus::setMenuUpdateHook(std::function<void()> hook)
{
    menuUpdateHook() = std::move(hook);
}

// The timer is a child of the list, so Qt deletes it with the list and it cannot fire for one that
// is gone.
ListboxPlus::ListboxPlus(QWidget* parent)
    : Listbox(parent)
    , myClickTimer(new ClickEditTimer(this))
{
}

ListboxPlus::~ListboxPlus() = default;

int ListboxPlus::TimerTextSeconds(const QString& text)
{
    QString minutes;
    QString seconds;
    // Without a colon the whole text is seconds; a second colon ends the seconds, so "1:02:03"
    // reads as 1 minute and 2 seconds.
    const int colon = text.indexOf(u':');
    if (colon < 0) {
        minutes = QStringLiteral("0");
        seconds = text;
    } else {
        minutes = text.left(colon);
        const int second = text.indexOf(u':', colon + 1);
        seconds = second < 0 ? text.mid(colon + 1) : text.mid(colon + 1, second - colon - 1);
    }
    // A single digit counts as tens of seconds: "1:5" is 1 minute 50, or 110. Missing seconds
    // count as 0, so "1:" gives 60.
    if (seconds.isEmpty())
        seconds = QStringLiteral("0");
    else if (seconds.size() == 1)
        seconds += u'0';
    // The result is held between 0 and 7200 seconds: "200:00" would be 12000 and gives 7200, and
    // "-1:30" sums to -30 and gives 0.
    const double total = leadingValue(minutes) * 60.0 + leadingValue(seconds);
    return truncated(Limit(total, 0, 7200));
}

// ---- Click to edit -------------------------------------------------------------------------

bool ListboxPlus::onCellClick(int row, int column, int x, int y)
{
    return ErrorReporter::Guarded([&] {
        // The owner hears the click first; answering true ends it here, with no candidate marked
        // and no timer started.
        if (CellClick(row, column, x, y))
            return true;
        // Kept for onDoubleClick, which is not told the cell.
        clickRow = row;
        clickCol = column;
        // With an edit range of 1 to 3, a click in column 2 makes it the edit column. A click in
        // column 0 leaves CellCol alone, so it goes no further unless CellCol was already 0.
        if (firstEditCol <= column && column <= lastEditCol)
            CellCol = column;
        if (column == CellCol && !ShowingContextMenu) {
            int start = 0;
            if (ColumnType(column) == TypeCheckbox) {
                start = 20;
                // The row is under the mouse, so it is chosen without scrolling; setListIndex
                // could move it away from the pointer.
                chooseRow(row);
            } else {
                const QImage pic = RowPicture(row);
                // The text is taken to begin at 1.75 times the picture's width: a picture 40 wide
                // puts it at 70.
                start = pic.isNull() ? 0 : truncated(pic.width() * 1.75);
            }
            const int width = GlobalMethods::GetTextWidth(Cell(row, column), WinSchemes::globalFontSize);
            // With no picture and a text 50 wide, x from 1 to 69 counts as on the text and starts
            // the timer. A click elsewhere in the cell marks it at once, so the next click on its
            // text opens the editor when the timer ends.
            if (start < x && x < start + width + 20) {
                myClickTimer->StartTiming(this, row, column);
            } else {
                editRow = row;
                editCol = column;
            }
        }
        return false;
    });
}

void ListboxPlus::ClickEdit(int row, int column)
{
    ErrorReporter::Guarded([&] {
        // Clicking row 4, column 1 marks that cell; a later, separate click on it finds the mark
        // and opens the editor. A click on another cell moves the mark there instead.
        if (row == editRow && column == editCol) {
            EditCell();
        } else {
            editRow = row;
            editCol = column;
        }
    });
}

bool ListboxPlus::accessibleEditable(int row, int column) const
{
    // As onCellClick picks the cell (CellCol) and EditCell opens it.
    const bool editColumn = (firstEditCol <= column && column <= lastEditCol) || column == CellCol;
    // EditCell tests the cell's own type, which is 0 when the cell follows its column; the
    // effective type also rules out such a cell in a plain column, where EditCellAt opens nothing.
    return editColumn && CellType(row, column) != TypeNormal && effectiveType(row, column) != TypeNormal;
}

void ListboxPlus::accessibleEdit(int row, int column)
{
    // The first click, at the start of the text, picks the row and makes the
    // cell the edit candidate; the second click's timer would then call
    // ClickEdit. The click may change the list (its owner hears it).
    clickCell(row, column, cellTextStart(row, column));
    if (ListIndex() == row && accessibleEditable(row, column))
        ClickEdit(row, column);
}

void ListboxPlus::EditCell()
{
    // The row comes from the selection and not from the candidate, so nothing opens while no row
    // is selected.
    const int row = ListIndex();
    if (row < 0 || CellCol < 0 || CellCol >= ColumnCount() || CellType(row, CellCol) == TypeNormal)
        return;
    EditCellAt(row, CellCol);
    // EditCellAt may open nothing, for example in a plain column, so the editor is asked for again
    // and editingCell stays as it was when there is none.
    QLineEdit* editor = ActiveCell();
    if (editor == nullptr)
        return;
    QFont f = editor->font();
    // The factor is 0.75: a row 24 pixels high gives an 18 pixel font. At least 1 is kept, as Qt
    // refuses a pixel size of 0.
    f.setPixelSize(std::max(1, rounded(DefaultRowHeight() * 1.35 / 1.8)));
    editor->setFont(f);
    editor->selectAll();
    // From here until onCellAction ends, getTimerCellValue reads the typed text instead of the
    // check box.
    editingCell = true;
}

void ListboxPlus::onCellGotFocus(int row, int column)
{
    if (editControlsHook())
        editControlsHook()(true);
    CellGotFocus(row, column);
}

void ListboxPlus::onCellLostFocus(int row, int column)
{
    // A click still waiting must not open an editor again after this one has lost the focus.
    myClickTimer->StopTiming();
    if (editControlsHook())
        editControlsHook()(false);
    CellLostFocus(row, column);
}

// ---- Cell action and timer cells --------------------------------------------------------

void ListboxPlus::onCellAction(int row, int column)
{
    // When row 5 is checked while row 2 was, row 2 is cleared and its CellAction raised before row
    // 5's. The search stops at the first other checked row, since the rule leaves at most one. It
    // applies to columns of check box type, not to single check box cells in other columns.
    if (OneCheckboxPerColumn && ColumnType(column) == TypeCheckbox && CellCheck(row, column)) {
        for (int r = 0; r < RowCount(); ++r) {
            if (r != row && CellCheck(r, column)) {
                setCellCheck(r, column, false);
                CellAction(r, column);
                break;
            }
        }
    }
    CellAction(row, column);
    // Cleared after CellAction, so the owner's handler can still call getTimerCellValue for the
    // text just typed.
    editingCell = false;
}

int ListboxPlus::getTimerCellValue(int row, int column)
{
    // Outside an edit the action came from the check box: -1 means checked and -2 unchecked, which
    // cannot be mistaken for seconds as those start at 0.
    if (!editingCell)
        return CellCheck(row, column) ? -1 : -2;
    QLineEdit* editor = ActiveCell();
    if (editor == nullptr)
        throw NilObjectException();
    const int seconds = TimerTextSeconds(editor->text());
    // The cell gets the value as it was understood, in MinSec's form, in place of what the user
    // typed.
    setCell(row, column, GlobalMethods::MinSec(seconds));
    return seconds;
}

// ---- Selection ----------------------------------------------------------------------------

bool ListboxPlus::onMouseDown(int x, int y)
{
    // makeDrag places the drag picture relative to this point.
    mouseX = x;
    mouseY = y;
    // Set at each mouse-down, ahead of the change and click it causes, so both can tell a menu
    // click from a plain one.
    ShowingContextMenu = IsContextualClick();
    return MouseDown(x, y);
}

QList<int> ListboxPlus::selectedRowsAscending() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.append(i.row());
    // Qt promises no order for selectedRows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ListboxPlus::onChange()
{
    // HiliteRow sets this while it swaps rows; the owner then hears nothing.
    if (dontChange)
        return;
    if (ShowingContextMenu) {
        // A contextual click selected the row under it; the menu acts on the
        // selection as it was before the click.
        ShowingContextMenu = false;
        // With rows 1 and 3 selected before a contextual click on row 6, row 6 is cleared here and
        // 1 and 3 are selected again. The flag is already off, so a change raised by these calls
        // is handled as a plain one.
        const int current = ListIndex();
        if (current >= 0)
            setSelected(current, false);
        for (int r : SelItems)
            setSelected(r, true);
    } else {
        SelItems = selectedRowsAscending();
    }
    // With no row selected the candidate is dropped, and the next click on a text starts from the
    // first step again.
    if (ListIndex() < 0) {
        editRow = -1;
        editCol = -1;
    }
    Change();
    // Updated after Change, so the owner's handler can still read the row selected before.
    LastListIndex = ListIndex();
}

void ListboxPlus::HiliteRow(int row)
{
    if (row < 0 || row >= RowCount() || row == ListIndex())
        return;
    // onChange returns at once while this is set, so SelItems and LastListIndex also keep their
    // earlier values. It must be off again before leaving, or later changes would go unheard.
    dontChange = true;
    const int current = ListIndex();
    if (current >= 0)
        setSelected(current, false);
    setSelected(row, true);
    Refresh();
    dontChange = false;
}

void ListboxPlus::onDoubleClick()
{
    if (ShowingContextMenu)
        return;
    // The first click of the pair may have started the timer. The double-clicked cell becomes the
    // candidate, so a later click on its text opens the editor.
    myClickTimer->StopTiming();
    editRow = clickRow;
    editCol = clickCol;
    DoubleClick();
}

void ListboxPlus::onGotFocus()
{
    listHasFocus = true;
    if (menuUpdateHook())
        menuUpdateHook()();
    // The candidate is forgotten when focus arrives, so a click that comes back to the list does
    // not complete an edit begun before it left.
    editRow = -1;
    editCol = -1;
    GotFocus();
}

void ListboxPlus::onLostFocus()
{
    listHasFocus = false;
    LostFocus();
}

void ListboxPlus::GetMarkRows()
{
    MarkRows.clear();
    // Knowing the count ends the search early: with rows 2 and 5 selected out of 1000, the loop
    // stops at 5.
    const int total = SelCount();
    if (total == 0)
        return;
    for (int r = 0; r < RowCount(); ++r) {
        if (Selected(r)) {
            MarkRows.append(r);
            if (MarkRows.size() == total)
                break;
        }
    }
}

void ListboxPlus::HiliteMarkRows()
{
    // With no marked rows the present selection is left alone rather than cleared.
    if (MarkRows.isEmpty())
        return;
    selectionModel()->clearSelection();
    for (int r : MarkRows)
        setSelected(r, true);
}

// ---- Keys ---------------------------------------------------------------------------------

bool ListboxPlus::onKeyDown(const QString& key)
{
    return ErrorReporter::Guarded([&] {
        // A key is never part of a contextual click: a contextual click that
        // left the selection as it was must not undo the next move by key.
        ShowingContextMenu = false;
        // A key with one of these modifiers goes to the owner alone and moves no row.
        if ((heldModifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
            return KeyDown(key);
        // The answer is returned for keys the switch does not know; a navigation key moves the
        // selection whatever the owner answered. Rows are counted after this call, as the handler
        // may add or remove some.
        const bool answer = KeyDown(key);
        const int code = key.isEmpty() ? 0 : key[0].unicode();
        const int count = RowCount();
        const int last = count - 1;
        const int n = numRowsVisible();
        const int selected = ListIndex();
        int next = 0;
        switch (code) {
        case 1:
            next = std::min(0, last);
            break;
        case 4:
            next = last;
            break;
        case 11:
            next = std::max(selected - n, 0);
            break;
        case 12:
            next = std::min(selected + n, last);
            break;
        case 30:
            // Up from row 0, or with nothing selected, wraps to the last row.
            next = selected - 1 < 0 ? last : selected - 1;
            break;
        case 31:
            // Down from the last row wraps to row 0; with nothing selected, -1 + 1 gives row 0
            // too.
            next = selected + 1 == count ? 0 : selected + 1;
            break;
        default:
            return answer;
        }
        // The key counts as handled in an empty list. This must come before the clamp, whose upper
        // bound would be -1, below its lower one.
        if (count == 0)
            return true;
        next = std::clamp(next, 0, last);
        setListIndex(next);
        scrollTo(listModel()->index(next, 0));
        // A row reached by key is already the candidate, so one click on its text in the edit
        // column is enough to open the editor.
        editRow = next;
        editCol = CellCol;
        return true;
    });
}

// ---- Rows visible, centring, widths, text size ---------------------------------------------

int ListboxPlus::numRowsVisible() const
{
    if (DefaultRowHeight() <= 0)
        return 0;
    // Two rows fewer than fit: a list 316 high with a heading of 16 and rows of 15 gives 20 - 2 =
    // 18. A very low list gives a negative number, so callers clamp what they derive from it.
    return (height() - HeaderHeight()) / DefaultRowHeight() - 2;
}

void ListboxPlus::setRowInMiddle()
{
    const int n = numRowsVisible();
    const int selected = ListIndex();
    int top = 0;
    // With 100 rows and 18 visible, row 50 puts row 41 at the top. Row 95 lies beyond 100 - 9 =
    // 91, so the top becomes 100 - 18 - 1 = 81, near the end of the list. No selection works out
    // negative and scrolls to row 0.
    if (RowCount() - n / 2.0 < selected)
        top = RowCount() - n - 1;
    else
        top = truncated(selected - n / 2.0);
    setScrollPosition(std::max(0, top));
}

void ListboxPlus::setRowInMiddle(int row)
{
    // Scrolling comes first; setListIndex then finds the row in view and has no need to scroll by
    // itself.
    setScrollPosition(std::max(0, truncated(row - numRowsVisible() / 2.0)));
    setListIndex(row);
}

void ListboxPlus::refreshCell()
{
    const int row = ListIndex();
    if (row < 0 || row >= RowCount())
        return;
    setCell(row, CellCol, Cell(row, CellCol));
    Refresh();
}

void ListboxPlus::refreshAllCells()
{
    // Cell by cell rather than through the joined column text, so a text
    // holding a line break can never spill into the next row.
    for (int c = 0; c < ColumnCount(); ++c)
        for (int r = 0; r < RowCount(); ++r)
            setCell(r, c, Cell(r, c));
    Refresh();
}

void ListboxPlus::updateTextSize()
{
    // The order matters: the row height is worked out from the new text size, and centring counts
    // the visible rows by the new row height.
    setTextSize(WinSchemes::globalFontSize);
    const int rowHeight = WinSchemes::ListRowHeight(TextSize());
    WinSchemes::ListboxRowHeight = rowHeight;
    setDefaultRowHeight(rowHeight);
    setRowInMiddle();
}

void ListboxPlus::AdjustColumns()
{
    // Percentages follow the list's width in Listbox itself, so such a text is left as it is.
    const QString widths = ColumnWidths();
    if (widths.contains(u'%'))
        return;
    QStringList entries = widths.split(u',');
    int sum = 0;
    int star = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].contains(u'*'))
            star = i;
        else
            sum = truncated(sum + leadingValue(entries[i]));
    }
    if (star < 0)
        return;
    // For "100,*,50" in a list 400 wide the star becomes 250, or 235 when 15 pixels go to the
    // scroll bar. The stored text then holds that number, so another call finds no star and
    // changes nothing until the widths are set again.
    const int available = ScrollBarVertical() && numRowsVisible() < RowCount() ? width() - kScrollBarPixels : width();
    // A list narrower than its fixed columns gets 0, not a negative width.
    entries[star] = QString::number(std::max(0, available - sum));
    setColumnWidths(entries.join(u','));
}

// ---- Backgrounds ------------------------------------------------------------------------

bool ListboxPlus::onCellBackgroundPaint(QPainter& g, int row, int column)
{
    const QColor fill = ColumnCount() > 2 ? (row % 2 == 0 ? kEvenRowColour : kOddRowColour) : listFillColor;
    // Fills whatever the painter is clipped to, before the owner draws, so the owner's painting
    // lies on top.
    g.fillRect(g.clipBoundingRect(), fill);
    return CellBackgroundPaint(g, row, column);
}

// ---- Row tags ----------------------------------------------------------------------------

QVariant ListboxPlus::RowTag(int row) const
{
    // The row's tag is the tag of its first cell; setting CellTag in column 0 changes it as well.
    return CellTag(row, 0);
}

void ListboxPlus::setRowTag(int row, const QVariant& value)
{
    setCellTag(row, 0, value);
}

int ListboxPlus::IndexOfRowTag(const QVariant& value) const
{
    for (int r = 0; r < RowCount(); ++r)
        if (RowTag(r) == value)
            return r;
    return -1;
}

int ListboxPlus::DeleteRow(int row)
{
    if (row < 0 || row >= RowCount())
        return -1;
    // The tag must be read before the row and its cells are gone.
    const int removed = RowTag(row).toInt();
    RemoveRow(row);
    // Closes the gap in the numbering: removing tag 2 from rows tagged 0, 2, 1, 3 leaves 0, 1, 3,
    // and the 3 becomes 2. The tags then match the owner's data once the same entry is removed
    // there.
    for (int r = 0; r < RowCount(); ++r) {
        const int tag = RowTag(r).toInt();
        if (tag > removed)
            setRowTag(r, tag - 1);
    }
    return removed;
}

void ListboxPlus::DeleteData(int index, QList<QVariant>& data)
{
    // DeleteRow answers -1 for a row outside the list, and that ends here without touching the
    // data.
    if (index >= 0 && index < data.size())
        data.removeAt(index);
}

void ListboxPlus::DeleteData(int index, Array2D<QVariant>& data)
{
    if (index < 0 || index >= data.rows())
        return;
    // Deleting index 1 of 5 copies rows 2, 3 and 4 up by one; the last row is then a duplicate,
    // and the smaller size drops it.
    for (int i = index; i < data.rows() - 1; ++i)
        for (int c = 0; c < data.cols(); ++c)
            data(i, c) = data(i + 1, c);
    data.redim(data.rows() - 1, data.cols());
}

void ListboxPlus::DeleteItem(int row, QList<QVariant>& values)
{
    // The entry removed is the one the row's tag names, not the one at the row's number, so a list
    // shown in another order still deletes the right data.
    DeleteData(DeleteRow(row), values);
}

void ListboxPlus::DeleteItem(int row, Array2D<QVariant>& values)
{
    DeleteData(DeleteRow(row), values);
}

// ---- Opening --------------------------------------------------------------------------------

void ListboxPlus::onOpen()
{
    Open();
}

// ---- Drags -----------------------------------------------------------------------------------

int ListboxPlus::RowFromY(int y) const
{
    // The heading is counted as one row. With row 10 at the top and rows 20 high, y = 50 gives 10
    // + 2 - 1 = 11, and y = 10 gives 9, the row above the top, which makes onDragOver scroll up.
    const int h = DefaultRowHeight();
    return ScrollPosition() + (h == 0 ? 0 : y / h) - 1;
}

int ListboxPlus::YFromRow(int row) const
{
    // With row 10 at the top and rows 20 high, row 12 begins at 2 * 20 + 16 = 56.
    return (row - ScrollPosition()) * DefaultRowHeight() + kHeadingPixels;
}

int ListboxPlus::rowDimsWidth() const
{
    return numRowsVisible() < RowCount() - 1 ? width() - kScrollBarPixels : width();
}

int ListboxPlus::firstVisibleRow() const
{
    return RowFromXY(1, 1);
}

int ListboxPlus::lastVisibleRow() const
{
    return RowFromXY(1, height() - 1);
}

bool ListboxPlus::onDragRow(DragItem& drag, int row)
{
    return ErrorReporter::Guarded([&] {
        // Records the selection as the drag begins; HiliteMarkRows can put it back later.
        GetMarkRows();
        if (MarkRows.size() == 1) {
            chooseRow(row);
            Refresh();
        }
        // A drag never turns into an edit.
        myClickTimer->StopTiming();
        // The picture is set before the owner's DragRow, which receives the drag with it in place.
        makeDrag(drag, static_cast<int>(MarkRows.size()), row);
        return DragRow(drag, row);
    });
}

void ListboxPlus::makeDrag(DragItem& drag, int count, int row)
{
    ErrorReporter::Guarded([&] {
        // The picture is shifted so that it lies over the row itself: a row starting at 56 with
        // the mouse at 60 gives -4. A count of 0 sets no picture.
        const int dy = YFromRow(row) - mouseY;
        if (count == 1)
            DragImages::SetDragImage(drag.drag(), RowImage(row), -mouseX, dy, DragImageFlags::Dark);
        else if (count >= 2)
            DragImages::SetDragImage(drag.drag(), CountBadge(count), 12, dy + 5, DragImageFlags::Darker);
    });
}

QImage ListboxPlus::RowImage(int row) const
{
    return ErrorReporter::Guarded([&] {
        const int w = rowDimsWidth();
        const int h = DefaultRowHeight();
        if (w <= 0 || h <= 0 || row < 0 || row >= RowCount())
            return QImage();
        QImage pic(w, h, QImage::Format_ARGB32_Premultiplied);
        pic.fill(Qt::white);
        QPainter p(&pic);
        QFont f = font();
        f.setPixelSize(TextSize());
        f.setBold(Bold());
        p.setFont(f);
        p.setPen(Qt::black);
        const QFontMetrics fm(f);
        // Centres the text by eye rather than by its full height: for a row of 20, a font height
        // of 16 and an ascent of 12, the baseline is (36 - 6) / 2 = 15.
        const int baseline = rounded(((h + fm.height()) - fm.ascent() / 2.0) / 2.0);
        int x = 0;
        for (int c = 0; c < ColumnCount(); ++c) {
            const int cw = ColumnWidthActual(c);
            const QString t = Cell(row, c);
            const int tw = fm.horizontalAdvance(t);
            // The text starts 5 pixels in, or after the picture in column 0: a picture 16 wide
            // gives 28. A check box column overrides both.
            int inset = 5;
            if (c == 0 && !RowPicture(row).isNull())
                inset = RowPicture(row).width() + 12;
            if (ColumnType(c) == TypeCheckbox)
                inset = t == QLatin1String(" ") ? 15 : 24;
            int alignment = CellAlignment(row, c);
            if (alignment == AlignDefault)
                alignment = ColumnAlignment(c);
            switch (alignment) {
            case AlignLeft:
                p.drawText(x + inset, baseline, GlobalMethods::Truncate(&p, t, cw - inset));
                break;
            case AlignCenter: {
                // In a column of 100 with an inset of 5 and a text of 35, the offset is 60 / 2 - 2
                // = 28 and the text starts 33 pixels in.
                const int offset = (cw - inset - tw) / 2 - 2;
                p.drawText(x + inset + offset, baseline, GlobalMethods::Truncate(&p, t, cw - inset - offset));
                break;
            }
            case AlignRight:
                p.drawText(x + cw - tw, baseline, GlobalMethods::Truncate(&p, t, cw - inset));
                break;
            default:
                // A default cell in a default column is left blank.
                break;
            }
            x += cw;
        }
        QPen frame(kRowFrameColour);
        frame.setWidth(2);
        frame.setJoinStyle(Qt::MiterJoin);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the line, so starting 1 pixel in keeps the whole frame
        // inside the picture.
        p.drawRect(QRectF(1, 1, w - 2, h - 2));
        return pic;
    });
}

QImage ListboxPlus::CountBadge(int count) const
{
    QImage pic(kBadgeSize, kBadgeSize, QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, kBadgeSize, kBadgeSize));
    // The gradient is painted as full-width lines; this clip gives them the round shape.
    p.setClipPath(disc);
    // The gradient of the program's shaded faces: the value falls by 0.4
    // from the top row to the bottom.
    const double hue = GraphicUtils::Hue(kBadgeColour);
    const double sat = kBadgeColour.hsvSaturationF();
    double value = kBadgeColour.valueF();
    // A dark colour is raised first so that there is room to fall. The badge's red starts at 1.0,
    // skips this, and loses 0.4 / 24, about 0.017, with each line.
    if (value < kBadgeShade)
        value = std::max(0.0, value + kBadgeShade);
    const double step = -kBadgeShade / kBadgeSize;
    for (int y = 0; y < kBadgeSize; ++y) {
        p.fillRect(QRect(0, y, kBadgeSize, 1), GraphicUtils::HSV(hue, sat, value));
        value += step;
    }
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    p.setPen(Qt::white);
    const QFontMetrics fm(f);
    const QString text = QString::number(count);
    // A number 14 pixels wide starts at (24 - 14) / 2 = 5.
    const int x = truncated(kBadgeSize - fm.horizontalAdvance(text)) / 2;
    const int baseline = rounded(((kBadgeSize + fm.height()) - fm.ascent() / 2.0) / 2.0);
    p.drawText(x, baseline, text);
    return pic;
}

bool ListboxPlus::onContextualMenuAction(QAction* chosen)
{
    // What the chosen command selects is kept, not taken for the click's own change.
    ShowingContextMenu = false;
    return Listbox::onContextualMenuAction(chosen);
}

bool ListboxPlus::onDragOver(int x, int y, DragItem& drag, Qt::DropAction action)
{
    return ErrorReporter::Guarded([&] {
        setFocus();
        DropRow = truncated(Limit(RowFromY(y), 0, RowCount() - 1));
        const int top = ScrollPosition();
        // Each drag move scrolls by one row at most. With row 10 at the top, a height of 316 and
        // rows of 15, the lower edge is row 10 + 21 - 1 = 30, and a drop row from there on scrolls
        // down.
        if (DropRow < top) {
            setScrollPosition(top - 1);
        } else if (DropRow >= RowFromY(height())) {
            if (top + 1 <= RowCount() - 1)
                setScrollPosition(top + 1);
        }
        Refresh();
        return DragOver(x, y, drag, action);
    });
}

bool ListboxPlus::onDragEnter(DragItem& drag, Qt::DropAction action)
{
    folderItemDrag = drag.hasFiles();
    return DragEnter(drag, action);
}

void ListboxPlus::onDragExit(DragItem& drag, Qt::DropAction action)
{
    DragExit(drag, action);
}

bool ListboxPlus::onDragReorderRows(int newPosition, int parentRow)
{
    // Set before the owner's handler runs, and cleared by onDropObject after its own handler, so
    // both can see that rows were reordered.
    DragReorderDone = true;
    return DragReorderRows(newPosition, parentRow);
}

void ListboxPlus::onDropObject(DragItem& drag, Qt::DropAction action)
{
    DropObject(drag, action);
    DragReorderDone = false;
}

// ---- The raised events: to the owner ----------------------------------------------------

bool ListboxPlus::CellBackgroundPaint(QPainter& g, int row, int column)
{
    // The class name in the call matters: a plain call to onCellBackgroundPaint would be virtual,
    // come back to the handler above and recurse without end. The same holds for the functions
    // below.
    return Listbox::onCellBackgroundPaint(g, row, column);
}

void ListboxPlus::CellGotFocus(int row, int column)
{
    Listbox::onCellGotFocus(row, column);
}

void ListboxPlus::CellLostFocus(int row, int column)
{
    Listbox::onCellLostFocus(row, column);
}

bool ListboxPlus::CellClick(int row, int column, int x, int y)
{
    return Listbox::onCellClick(row, column, x, y);
}

bool ListboxPlus::DragRow(DragItem& drag, int row)
{
    return Listbox::onDragRow(drag, row);
}

void ListboxPlus::Change()
{
    Listbox::onChange();
}

bool ListboxPlus::MouseDown(int x, int y)
{
    return Listbox::onMouseDown(x, y);
}

bool ListboxPlus::DragOver(int x, int y, DragItem& drag, Qt::DropAction action)
{
    return Listbox::onDragOver(x, y, drag, action);
}

void ListboxPlus::DoubleClick()
{
    Listbox::onDoubleClick();
}

void ListboxPlus::DragExit(DragItem& drag, Qt::DropAction action)
{
    Listbox::onDragExit(drag, action);
}

bool ListboxPlus::DragEnter(DragItem& drag, Qt::DropAction action)
{
    return Listbox::onDragEnter(drag, action);
}

bool ListboxPlus::KeyDown(const QString& key)
{
    return Listbox::onKeyDown(key);
}

void ListboxPlus::GotFocus()
{
    Listbox::onGotFocus();
}

void ListboxPlus::LostFocus()
{
    Listbox::onLostFocus();
}

void ListboxPlus::CellAction(int row, int column)
{
    // One action by the user can come through here twice, when a second check box in the column is
    // cleared.
    Listbox::onCellAction(row, column);
}

void ListboxPlus::Open()
{
    Listbox::onOpen();
}

void ListboxPlus::DropObject(DragItem& drag, Qt::DropAction action)
{
    Listbox::onDropObject(drag, action);
}

bool ListboxPlus::DragReorderRows(int newPosition, int parentRow)
{
    // The answer is false when the owner has set no function for it; DragReorderDone stays set
    // either way.
    return Listbox::onDragReorderRows(newPosition, parentRow);
}
