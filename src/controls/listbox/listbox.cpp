/*
 * A one-level list built on QTreeView: a ListboxModel holds the cells, a delegate sends painting
 * and editing back to the list, and the list turns Qt's events into calls of its owner's hooks.
 * Input goes to the owner first in most handlers, and a hook that answers true usually takes the
 * event over or refuses it. Rows are emptied and filled again often, so the scroll place and the
 * current cell are remembered until control returns to the event loop. Layout has to be up to date
 * before the scroll bar is read or set, which is why pending layouts are run on the spot. A drag
 * carries row numbers as text, and a drop on the same list turns them into a new row order.
 */
#include "controls/listbox/listbox.h"

#include "controls/listbox/column_widths.h"
#include "controls/widgets/item_view_accessibility.h"
#include "state/win_schemes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <numeric>
#include <utility>

using namespace ListboxTypes;

// Under this type a drag carries the dragged rows' numbers as decimal text, ascending, one to a
// line: rows 2 and 5 travel as "2", a line break, "5". startRowDrag writes it and dropEvent reads
// it back.
const QString Listbox::kRowsMimeType = QStringLiteral("application/x-glimwaver-listbox-rows");

namespace {

// Which list a row drag came from, so a drop on the same list reorders it;
// in-process only.
const QString kSourceMimeType = QStringLiteral("application/x-glimwaver-listbox-source");

// The heading's height; the drag arithmetic of the lists takes it as 16 pixels.
constexpr int kHeadingHeight = 16;
// A check box cell: the box at the left, the text from 20 pixels.
constexpr int kCheckBoxLeft = 3;
// The box covers x 3 to 15 of its cell; a press counts as on the box up to x 17, two pixels short
// of where the text area starts.
constexpr int kCheckBoxSize = 13;
constexpr int kCheckBoxTextStart = 20;
// Kept free on both sides of a text, so it is taken off the room for the text twice.
constexpr int kTextInset = 3;

// One runner shared by all lists, empty until setDragRunner fills it. While it is empty,
// startRowDrag runs the drag through QDrag::exec.
Listbox::DragRunner& dragRunner()
{
    static Listbox::DragRunner runner;
    return runner;
}

// The same for context menus: while empty, contextMenuEvent opens the menu with QMenu::exec.
Listbox::MenuRunner& menuRunner()
{
    static Listbox::MenuRunner runner;
    return runner;
}

// The old control characters of the keys that have no text.
QString keyText(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        return QString(QChar(1));
    // Qt's Key_Enter is the keypad's key and gives 3, while the main Return gives 13, so an owner
    // that wants both has to test for both.
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_End:
        return QString(QChar(4));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Tab:
        return QString(QChar(9));
    case Qt::Key_PageUp:
        return QString(QChar(11));
    case Qt::Key_PageDown:
        return QString(QChar(12));
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_Delete:
        return QString(QChar(127));
    // Held with Ctrl, Space does not bring a blank as its text under X11:
    // the lists' Ctrl+Space is still a Space.
    case Qt::Key_Space:
        // A no-break space is passed on as it is; whatever else the key brings, even no text at
        // all, becomes a plain blank.
        return event->text() == QString(QChar(160)) ? event->text() : QStringLiteral(" ");
    default:
        return event->text();
    }
}

} // namespace

// Paints every cell through the list and opens the list's line editor.
class ListboxDelegate : public QStyledItemDelegate {
public:
    // The list is the delegate's parent too, so it is there for as long as the delegate is and the
    // plain pointer needs no check.
    explicit ListboxDelegate(Listbox* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_list->paintCell(*painter, option.rect, index, (option.state & QStyle::State_Selected) != 0);
    }

    // Row heights are uniform, so the view takes one row's hint for all of them. A changed row
    // height therefore needs a new layout, which setDefaultRowHeight runs.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return { 10, m_list->DefaultRowHeight() };
    }

    // Called by Qt from within edit(). The list learns of the editor here, before it is shown, so
    // that its first gain of focus already passes the list's event filter.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setFont(m_list->font());
        m_list->editorCreated(editor, index);
        return editor;
    }

    // Check boxes are toggled by the list itself, on the press.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        return false;
    }

    // The editor begins where the cell's text area does, leaving a check box or a row picture
    // visible beside it.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QRect r = option.rect;
        r.setLeft(r.left() + m_list->cellTextStart(index.row(), index.column()));
        editor->setGeometry(r);
    }

private:
    Listbox* m_list;
};

void Listbox::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

void Listbox::setMenuRunner(MenuRunner runner)
{
    menuRunner() = std::move(runner);
}

// The model and the delegate are children of the list and go with it. Setting the model creates
// the selection model, so the connection to selectionChanged can be made only after setModel.
Listbox::Listbox(QWidget* parent)
    : QTreeView(parent)
    , m_model(new ListboxModel(this))
    , m_delegate(new ListboxDelegate(this))
    , m_rowHeight(std::max(1, WinSchemes::ListboxRowHeight))
{
    ControlAccessibility::install();
    setModel(m_model);
    setItemDelegate(m_delegate);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setIndentation(0);
    // No focus frame over the current row: the selection is what the list shows.
    setAllColumnsShowFocus(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing opens only through EditCellAt, never from Qt's own triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The lists scroll by one row per drag-over event themselves.
    setAutoScroll(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(false);
    setTextElideMode(Qt::ElideRight);
    // The size is set in pixels, not points, because TextSize reads pixelSize, which is -1 for a
    // font sized in points.
    QFont f = font();
    f.setPixelSize(std::max(1, WinSchemes::globalFontSize));
    setFont(f);

    // The user's own scroll (the wheel, the scroll bar's arrows, track and
    // thumb) is the list's place from then on, as the program's is. Told
    // before the bar moves.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_keptTop = -1; });
    // The widths come from the column-width text alone; a stretched last section would override
    // what applyColumnWidths gives it.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    header()->setFixedHeight(kHeadingHeight);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setTextElideMode(Qt::ElideRight);
    header()->hide();
    // Unless the owner takes the click, a click on the column already sorted by turns its
    // direction, and one on another column sorts by the direction that column last had. Clicking
    // column 2 twice from the start sorts it ascending, then descending.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!onHeaderPressed(column)) {
            if (column == m_sortedColumn)
                setColumnSortDirection(column, -ColumnSortDirection(column));
            setSortedColumn(column);
            Sort();
        } else {
            // The heading turned its arrow on the click; put back the list's own.
            setSortedColumn(m_sortedColumn);
        }
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &Listbox::frameworkSelectionChanged);
    m_sortDirection.assign(1, 1);
}

Listbox::~Listbox() = default;

// An invalid index stands for a cell that does not exist, so callers need only test isValid.
QModelIndex Listbox::indexOf(int row, int column) const
{
    return m_model->contains(row, column) ? m_model->index(row, column) : QModelIndex();
}

// ---- Columns and heading ----------------------------------------------------

int Listbox::ColumnCount() const
{
    return m_model->columnCount();
}

void Listbox::setColumnCount(int count)
{
    // The model changes first, since both steps below ask ColumnCount for the new number. Columns
    // that stay keep their sort direction; new ones start ascending.
    m_model->setColumnCount(count);
    m_sortDirection.resize(static_cast<size_t>(ColumnCount()), 1);
    applyColumnWidths();
}

bool Listbox::HasHeading() const
{
    return m_hasHeading;
}

void Listbox::setHasHeading(bool on)
{
    m_hasHeading = on;
    header()->setVisible(on);
}

QString Listbox::Heading(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_model->column(column).heading : QString();
}

void Listbox::setHeading(int column, const QString& text)
{
    if (column < 0 || column >= ColumnCount())
        return;
    m_model->column(column).heading = text;
    m_model->headingChanged();
}

void Listbox::setColumnWidths(const QString& widths)
{
    m_columnWidths = widths;
    applyColumnWidths();
}

// Runs again whenever the text, the number of columns or the size changes. Shares are taken of the
// viewport, so a vertical scroll bar that takes room of its own is not counted in. A width the
// user dragged in the heading lasts until the next run.
void Listbox::applyColumnWidths()
{
    const QList<int> w = ColumnWidthsActual(m_columnWidths, ColumnCount(), viewport()->width());
    for (int c = 0; c < w.size(); ++c)
        header()->resizeSection(c, w[c]);
}

// Read from the heading, so it includes a width the user has dragged.
int Listbox::ColumnWidthActual(int column) const
{
    return column >= 0 && column < ColumnCount() ? header()->sectionSize(column) : 0;
}

int Listbox::ColumnType(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_model->column(column).type : TypeDefault;
}

void Listbox::setColumnType(int column, int type)
{
    if (column < 0 || column >= ColumnCount())
        return;
    m_model->column(column).type = type;
    // The type concerns the column's cell in every row, so the notice names no single row but
    // passes -1.
    m_model->rowChanged(-1);
}

int Listbox::ColumnAlignment(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_model->column(column).alignment : AlignDefault;
}

void Listbox::setColumnAlignment(int column, int alignment)
{
    if (column < 0 || column >= ColumnCount())
        return;
    m_model->column(column).alignment = alignment;
    m_model->rowChanged(-1);
}

// ---- Rows and cells ------------------------------------------------------------

int Listbox::RowCount() const
{
    return m_model->rowCount();
}

int Listbox::AddRow(const QStringList& texts)
{
    return m_model->insertRow(RowCount(), texts);
}

void Listbox::InsertRow(int row, const QString& text)
{
    m_model->insertRow(row, QStringList { text });
}

void Listbox::RemoveRow(int row)
{
    m_model->removeRowAt(row);
}

// What the list must remember (selection, scroll place, current cell) is read before the rows go,
// because afterwards it can no longer be asked for. Losing a selection counts as a change and is
// reported to the owner; emptying a list with nothing selected is not.
void Listbox::DeleteAllRows()
{
    const bool hadSelection = selectionModel()->hasSelection();
    keepPlaceThroughRefill();
    // The cell the keys are at, as a refill puts it back (see currentChanged).
    if (const QModelIndex current = currentIndex(); current.isValid() && m_refilledCell.first < 0) {
        // Only the first emptying of a refill stores the cell. It is forgotten once the event loop
        // runs again, so a later move to the same cell is announced as usual.
        m_refilledCell = { current.row(), current.column() };
        QTimer::singleShot(0, this, [this] { m_refilledCell = { -1, -1 }; });
    }
    m_model->removeAll();
    if (hadSelection)
        frameworkSelectionChanged();
}

void Listbox::keepPlaceThroughRefill()
{
    // A second emptying in the same refill keeps the place of the first.
    if (m_keptTop >= 0)
        return;
    // At the top there is nothing to keep: a refilled list starts there anyway.
    const int top = ScrollPosition();
    if (top <= 0)
        return;
    m_keptTop = top;
    // Once the program is back in its event loop the refill is over: the
    // place is put back by a layout with the rows there are, then let go.
    QTimer::singleShot(0, this, [this] {
        // A scroll by the user or the program since then has set the place to -1, and that newer
        // place must stand.
        if (m_keptTop < 0)
            return;
        if (RowCount() > 0) {
            // The bar's range follows the rows only after a layout; before it, the clamp would
            // work on the range of the emptied list.
            executeDelayedItemsLayout();
            applyKeptPlace();
        }
        m_keptTop = -1;
    });
}

// The kept place is clamped for the bar but stored unclamped, so it is reached as rows come in.
// With row 40 kept and 10 rows in view, 30 rows allow only row 20; once there are 60, the same
// call reaches 40.
void Listbox::applyKeptPlace()
{
    if (m_keptTop < 0 || RowCount() == 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(std::clamp(m_keptTop, bar->minimum(), bar->maximum()));
}

// Row -1 reads a whole column, its cells joined by carriage returns, and column -1 a whole row,
// joined by tabs. Cells "a" and "b" of one row give "a", a tab, "b". setCell splits by the same
// characters, so a text that contains one of them does not survive the round trip.
QString Listbox::Cell(int row, int column) const
{
    if (row == -1 && column >= 0 && column < ColumnCount()) {
        QStringList all;
        all.reserve(RowCount());
        for (int r = 0; r < RowCount(); ++r)
            all.append(m_model->cell(r, column).text);
        return all.join(u'\r');
    }
    if (column == -1 && row >= 0 && row < RowCount()) {
        QStringList all;
        for (int c = 0; c < ColumnCount(); ++c)
            all.append(m_model->cell(row, c).text);
        return all.join(u'\t');
    }
    return m_model->contains(row, column) ? m_model->cell(row, column).text : QString();
}

// Whole columns and rows are written cell by cell and announced once at the end. Parts beyond the
// last cell are dropped, and cells without a part keep their text: two parts for three rows change
// rows 0 and 1 only. An empty text is one empty part and so clears just the first cell.
void Listbox::setCell(int row, int column, const QString& text)
{
    if (row == -1 && column >= 0 && column < ColumnCount()) {
        const QStringList parts = text.split(u'\r');
        const int n = std::min(static_cast<int>(parts.size()), RowCount());
        for (int r = 0; r < n; ++r)
            m_model->cell(r, column).text = parts[r];
        m_model->rowChanged(-1);
        return;
    }
    if (column == -1 && row >= 0 && row < RowCount()) {
        const QStringList parts = text.split(u'\t');
        const int n = std::min(static_cast<int>(parts.size()), ColumnCount());
        for (int c = 0; c < n; ++c)
            m_model->cell(row, c).text = parts[c];
        m_model->rowChanged(row);
        return;
    }
    if (!m_model->contains(row, column))
        return;
    m_model->setData(m_model->index(row, column), text, Qt::EditRole);
}

QVariant Listbox::CellTag(int row, int column) const
{
    return m_model->contains(row, column) ? m_model->cell(row, column).tag : QVariant();
}

// The list paints nothing from a tag, so no change is announced.
void Listbox::setCellTag(int row, int column, const QVariant& tag)
{
    if (m_model->contains(row, column))
        m_model->cell(row, column).tag = tag;
}

// Gives only what was set on the cell itself; painting, presses and editing go by effectiveType.
int Listbox::CellType(int row, int column) const
{
    return m_model->contains(row, column) ? m_model->cell(row, column).type : TypeDefault;
}

void Listbox::setCellType(int row, int column, int type)
{
    if (!m_model->contains(row, column))
        return;
    m_model->cell(row, column).type = type;
    m_model->rowChanged(row);
}

int Listbox::CellAlignment(int row, int column) const
{
    return m_model->contains(row, column) ? m_model->cell(row, column).alignment : AlignDefault;
}

void Listbox::setCellAlignment(int row, int column, int alignment)
{
    if (!m_model->contains(row, column))
        return;
    m_model->cell(row, column).alignment = alignment;
    m_model->rowChanged(row);
}

bool Listbox::CellCheck(int row, int column) const
{
    return m_model->contains(row, column) && m_model->cell(row, column).checked;
}

void Listbox::setCellCheck(int row, int column, bool checked)
{
    if (!m_model->contains(row, column))
        return;
    // Goes through the model's setData, unlike the type and alignment setters, which write the
    // cell and announce the row themselves.
    m_model->setData(m_model->index(row, column), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

bool Listbox::CellBold(int row, int column) const
{
    return m_model->contains(row, column) && m_model->cell(row, column).bold;
}

void Listbox::setCellBold(int row, int column, bool bold)
{
    // Setting the value a cell already has ends here and causes no repaint.
    if (!m_model->contains(row, column) || m_model->cell(row, column).bold == bold)
        return;
    m_model->cell(row, column).bold = bold;
    m_model->rowChanged(row);
}

QImage Listbox::RowPicture(int row) const
{
    return row >= 0 && row < RowCount() ? m_model->row(row).picture : QImage();
}

void Listbox::setRowPicture(int row, const QImage& picture)
{
    if (row < 0 || row >= RowCount())
        return;
    // The picture also moves the text of column 0, since cellTextStart is worked out from its
    // width.
    m_model->row(row).picture = picture;
    m_model->rowChanged(row);
}

int Listbox::effectiveType(int row, int column) const
{
    return m_model->effectiveType(row, column);
}

int Listbox::effectiveAlignment(int row, int column) const
{
    return m_model->effectiveAlignment(row, column);
}

// ---- Selection -------------------------------------------------------------------

void Listbox::setSelectionType(SelectionType type)
{
    setSelectionMode(type == SelectionMultiple ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
}

// Qt gives the selected rows in no promised order, so the lowest is searched for: with rows 7 and
// 3 selected the answer is 3. It is -1 when none is selected.
int Listbox::ListIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    int lowest = -1;
    for (const QModelIndex& i : rows)
        if (lowest < 0 || i.row() < lowest)
            lowest = i.row();
    return lowest;
}

// A row that does not exist, such as -1, clears the selection and scrolls nowhere.
void Listbox::setListIndex(int row)
{
    chooseRow(row);
    showRow(row);
}

void Listbox::chooseRow(int row)
{
    if (row < 0 || row >= RowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    // The keys stay in the column they are in, else start at the names (a
    // screen reader's focus at the mood's name stays at the names).
    const QModelIndex current = currentIndex();
    const int column
        = current.isValid() && current.column() < ColumnCount() ? current.column() : accessibleNameColumn();
    // Moves the current cell and the selection in one step, so arrow keys go on from the row that
    // is highlighted.
    selectionModel()->setCurrentIndex(m_model->index(row, column),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void Listbox::showRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // A hidden list may not have its size yet (a page not shown).
    if (!isVisible()) {
        // showEvent brings the row into view later; of several rows asked for while hidden, the
        // last one counts.
        m_rowToShow = row;
        return;
    }
    m_rowToShow = -1;
    // The place a refill keeps comes first, so a row in view stays put.
    executeDelayedItemsLayout();
    const int top = ScrollPosition();
    // Counts whole rows only: a viewport of 95 pixels with rows of 16 shows 5. The lower limit of
    // 1 keeps the sum right for a viewport lower than one row.
    const int shown = std::max(1, viewport()->height() / std::max(1, DefaultRowHeight()));
    if (row >= top && row < top + shown)
        return;
    // Scrolls no further than needed. Going down, the row becomes the last in view: row 12 with 5
    // in view puts row 8 at the top.
    setScrollPosition(row < top ? row : row - shown + 1);
}

bool Listbox::Selected(int row) const
{
    return row >= 0 && row < RowCount() && selectionModel()->isRowSelected(row, {});
}

void Listbox::setSelected(int row, bool on)
{
    if (row < 0 || row >= RowCount())
        return;
    // A plain select would add a second row to a single-choice list, as the selection model itself
    // does not hold to the view's mode; chooseRow replaces the old one.
    if (on && selectionMode() == QAbstractItemView::SingleSelection) {
        chooseRow(row);
        return;
    }
    selectionModel()->select(m_model->index(row, 0),
        (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

int Listbox::SelCount() const
{
    return static_cast<int>(selectionModel()->selectedRows().size());
}

void Listbox::frameworkSelectionChanged()
{
    // Selection changes made while the owner handles one are its own doing
    // and are not reported again.
    if (m_inChange)
        return;
    // onChange also emits selectionChange, so the flag holds back the signal as well as the
    // owner's hook.
    m_inChange = true;
    onChange();
    m_inChange = false;
}

// ---- Geometry and scrolling --------------------------------------------------------

void Listbox::setDefaultRowHeight(int height)
{
    // A height of at least 1 keeps every row reachable and the layout sound.
    m_rowHeight = std::max(1, height);
    scheduleDelayedItemsLayout();
    // Runs the layout just scheduled instead of leaving it to the event loop, so geometry and
    // scroll range fit the new height on return.
    executeDelayedItemsLayout();
}

int Listbox::ScrollPosition() const
{
    // The bar counts in rows, not pixels, because the view scrolls per item: the value is the
    // first row in view.
    return verticalScrollBar()->value();
}

void Listbox::setScrollPosition(int row)
{
    // Rows added just before widen the bar's range only with a layout; without it a row near the
    // end would be clamped to the old range.
    executeDelayedItemsLayout();
    // A place set now outlasts the one a refill keeps.
    m_keptTop = -1;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(std::clamp(row, bar->minimum(), bar->maximum()));
}

void Listbox::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Before the layout Qt's scrolling runs: it would put the kept place back.
    m_keptTop = -1;
    QTreeView::scrollTo(index, hint);
}

bool Listbox::ScrollBarVertical() const
{
    return verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void Listbox::setScrollBarVertical(bool on)
{
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int Listbox::HeaderHeight() const
{
    // Taken from the setting rather than from the heading widget, so it is right before the list
    // is shown.
    return m_hasHeading ? kHeadingHeight : 0;
}

// Owners get points measured from the list's own corner, while Qt's mouse events count from the
// viewport below the heading. With the heading on, y 5 in the viewport is y 21 here.
QPoint Listbox::toListPoint(const QPoint& viewportPoint) const
{
    return viewport()->mapTo(this, viewportPoint);
}

int Listbox::RowFromXY(int x, int y) const
{
    const QModelIndex i = indexAt(viewport()->mapFrom(this, QPoint(x, y)));
    return i.isValid() ? i.row() : -1;
}

int Listbox::ColumnFromXY(int x, int y) const
{
    const QPoint vp = viewport()->mapFrom(this, QPoint(x, y));
    // columnAt looks at x alone, so a point over the heading would name a column without this
    // test.
    if (!viewport()->rect().contains(vp))
        return -1;
    return columnAt(vp.x());
}

// ---- Text -------------------------------------------------------------------

int Listbox::TextSize() const
{
    return font().pixelSize();
}

void Listbox::setTextSize(int pixels)
{
    QFont f = font();
    // Qt refuses a pixel size of 0 or less, hence the limit.
    f.setPixelSize(std::max(1, pixels));
    setFont(f);
}

bool Listbox::Bold() const
{
    return font().bold();
}

void Listbox::setBold(bool on)
{
    QFont f = font();
    f.setBold(on);
    setFont(f);
}

void Listbox::Refresh()
{
    viewport()->update();
}

// ---- Sorting ------------------------------------------------------------------

void Listbox::setSortedColumn(int column)
{
    // Any column that does not exist means unsorted and hides the arrow. Setting the column moves
    // no rows; Sort does that.
    m_sortedColumn = column >= 0 && column < ColumnCount() ? column : -1;
    header()->setSortIndicatorShown(m_sortedColumn >= 0);
    if (m_sortedColumn >= 0)
        header()->setSortIndicator(m_sortedColumn,
            ColumnSortDirection(m_sortedColumn) >= 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int Listbox::ColumnSortDirection(int column) const
{
    return column >= 0 && column < static_cast<int>(m_sortDirection.size()) ? m_sortDirection[static_cast<size_t>(column)] : 1;
}

void Listbox::setColumnSortDirection(int column, int direction)
{
    if (column < 0 || column >= static_cast<int>(m_sortDirection.size()))
        return;
    m_sortDirection[static_cast<size_t>(column)] = direction < 0 ? -1 : 1;
    // Setting the sorted column again only turns the arrow to the new direction.
    if (column == m_sortedColumn)
        setSortedColumn(column);
}

void Listbox::Sort()
{
    const int column = m_sortedColumn;
    if (column < 0 || column >= ColumnCount() || RowCount() < 2)
        return;
    const bool ascending = ColumnSortDirection(column) >= 0;
    const int n = RowCount();
    std::vector<int> order(static_cast<size_t>(n));
    // order[i] will hold the old number of the row that belongs at place i. Texts "b", "a", "C"
    // sorted ascending give 1, 0, 2.
    std::iota(order.begin(), order.end(), 0);
    // Texts compare without regard to case; folding each once keeps the
    // comparisons themselves cheap.
    std::vector<QString> keys(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        keys[static_cast<size_t>(r)] = m_model->cell(r, column).text.toCaseFolded();
    // The compare hook sees the rows' numbers as they were before the sort:
    // nothing moves until the order is known.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        int result = 0;
        // When the hook answers true its result stands; otherwise whatever it wrote there is
        // overwritten by the text comparison.
        if (!onCompareRows(a, b, column, result))
            result = QString::compare(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)], Qt::CaseSensitive);
        // Equal rows answer false in both directions, so the stable sort leaves them in their
        // present order. Negating the ascending answer instead would call equal rows smaller than
        // each other, which std::stable_sort does not allow.
        return ascending ? result < 0 : result > 0;
    });
    m_model->reorder(order);
}

// ---- Painting -----------------------------------------------------------------

void Listbox::paintCell(QPainter& painter, const QRect& rect, const QModelIndex& index, bool selected)
{
    // Paints in layers: background, then check box or picture, then text. The owner can take over
    // the first and the last, and the middle is drawn in any case.
    const int row = index.row();
    const int column = index.column();
    if (!m_model->contains(row, column))
        return;
    painter.save();
    painter.setClipRect(rect);
    // From here the cell's top left corner is (0, 0), for the owner's hooks too; the clip set
    // before keeps their drawing inside the cell.
    painter.translate(rect.topLeft());
    const bool handled = onCellBackgroundPaint(painter, row, column);
    if (!handled && selected) {
        // While a cell is being edited the focus is in the editor, not the list, yet the row
        // should still look active.
        const QPalette::ColorGroup group = hasFocus() || m_editor != nullptr ? QPalette::Active : QPalette::Inactive;
        painter.fillRect(QRect(0, 0, rect.width(), rect.height()), palette().brush(group, QPalette::Highlight));
    }
    const ListboxCell& c = m_model->cell(row, column);
    int x = 0;
    if (effectiveType(row, column) == TypeCheckbox) {
        QStyleOptionViewItem opt;
        opt.initFrom(this);
        // Centred in the row: in one of 16 pixels the 13-pixel box starts at y 1.
        opt.rect = QRect(kCheckBoxLeft, (rect.height() - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize);
        opt.state = QStyle::State_Enabled | (c.checked ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &opt, &painter, this);
        x = kCheckBoxTextStart;
    } else if (column == 0 && !m_model->row(row).picture.isNull()) {
        const QImage& pic = m_model->row(row).picture;
        // A picture 16 pixels wide starts at x 6 and ends before 22; the text area then begins at
        // 28. A check box in column 0 takes precedence, and the picture is not drawn.
        painter.drawImage(QPoint(static_cast<int>(pic.width() * 0.375), (rect.height() - pic.height()) / 2), pic);
        x = cellTextStart(row, column);
    }
    QFont cellFont = font();
    if (c.bold)
        cellFont.setBold(true);
    painter.setFont(cellFont);
    const QFontMetrics fm(cellFont);
    // Centres ascent and descent together: with a row of 16, an ascent of 10 and a descent of 3
    // the baseline is at (16 + 7) / 2 = 11. It serves the owner's own drawing; the text below is
    // centred by Qt.
    const int baseline = (rect.height() + fm.ascent() - fm.descent()) / 2;
    // The hook is asked for empty cells as well, so an owner can draw a text the cell does not
    // hold.
    if (!onCellTextPaint(painter, row, column, x + kTextInset, baseline) && !c.text.isEmpty()) {
        // The highlight's text colour is used only where the list drew the highlight; on the
        // owner's background the text is black.
        painter.setPen(selected && !handled ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
        // A check box cell 100 pixels wide has its text from x 23, 74 pixels wide. In a very
        // narrow column the width stops at 0 rather than going negative.
        const QRect textRect(x + kTextInset, 0, std::max(0, rect.width() - x - 2 * kTextInset), rect.height());
        int flags = Qt::AlignVCenter | Qt::TextSingleLine;
        switch (effectiveAlignment(row, column)) {
        case AlignCenter:
            flags |= Qt::AlignHCenter;
            break;
        case AlignRight:
            flags |= Qt::AlignRight;
            break;
        default:
            flags |= Qt::AlignLeft;
        }
        // Shown as it stands: no "&" mnemonics, no markup.
        painter.drawText(textRect, flags, fm.elidedText(c.text, Qt::ElideRight, textRect.width()));
    }
    painter.restore();
}

void Listbox::paintEvent(QPaintEvent* event)
{
    // The rows are painted first, or they would cover the line that shows where a drag would drop.
    QTreeView::paintEvent(event);
    if (m_reorderLine < 0)
        return;
    int y = 0;
    // The line lies above the row it names; the number just past the last row stands for the end
    // and puts it below that row. In an empty list it stays at the top.
    if (m_reorderLine < RowCount())
        y = visualRect(m_model->index(m_reorderLine, 0)).top();
    else if (RowCount() > 0)
        y = visualRect(m_model->index(RowCount() - 1, 0)).bottom() + 1;
    QPainter p(viewport());
    p.fillRect(QRect(0, y - 1, viewport()->width(), 2), Qt::black);
}

// ---- Mouse ---------------------------------------------------------------------

void Listbox::handlePress(QMouseEvent* event)
{
    // A press is offered to the owner as a point, then as a cell, and only then to Qt, which
    // selects. Either hook ends it by answering true, so a press the owner takes changes neither
    // selection nor check box.
    m_heldModifiers = event->modifiers();
    m_contextualClick = event->button() == Qt::RightButton;
    // Cleared before the owner is asked, so that a press it takes does not leave an earlier row to
    // be dragged.
    m_pressRow = -1;
    const QPoint vp = event->position().toPoint();
    const QPoint lp = toListPoint(vp);
    if (onMouseDown(lp.x(), lp.y())) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(vp);
    // Only the left button drags rows.
    m_pressRow = index.isValid() && event->button() == Qt::LeftButton ? index.row() : -1;
    int cellX = 0;
    if (index.isValid()) {
        const QRect r = visualRect(index);
        cellX = vp.x() - r.left();
        if (onCellClick(index.row(), index.column(), cellX, vp.y() - r.top())) {
            event->accept();
            return;
        }
    }
    QTreeView::mousePressEvent(event);
    // The box is toggled after Qt has selected the row, so the owner's action finds the row
    // already selected. A press on the cell's text, from x 18 on, only selects.
    if (index.isValid() && event->button() == Qt::LeftButton
        && effectiveType(index.row(), index.column()) == TypeCheckbox && cellX < kCheckBoxTextStart - 2) {
        const int row = index.row();
        const int column = index.column();
        setCellCheck(row, column, !CellCheck(row, column));
        Q_EMIT cellCheckToggled(row, column, CellCheck(row, column));
        onCellAction(row, column);
    }
}

void Listbox::mousePressEvent(QMouseEvent* event)
{
    // A new press means the last drag is over, so its release is no longer waited for.
    m_dragEnded = false;
    handlePress(event);
}

void Listbox::mouseMoveEvent(QMouseEvent* event)
{
    QTreeView::mouseMoveEvent(event);
}

void Listbox::mouseReleaseEvent(QMouseEvent* event)
{
    // A drag takes the release itself; should one still come, the selection
    // Qt held back at the press must not be applied to where it ended.
    if (m_dragEnded) {
        m_dragEnded = false;
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void Listbox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers both clicks of a double-click as presses first; this only
    // tells the owner.
    m_heldModifiers = event->modifiers();
    event->accept();
    onDoubleClick();
}

void Listbox::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    QMenu menu(this);
    const QPoint lp = toListPoint(event->pos());
    // An owner that answers false or adds no entries gets no menu at all.
    if (!onConstructContextualMenu(menu, lp.x(), lp.y()) || menu.isEmpty())
        return;
    QAction* chosen = menuRunner() ? menuRunner()(menu, event->globalPos()) : menu.exec(event->globalPos());
    // Null means the menu was dismissed without a choice, and the owner hears nothing.
    if (chosen != nullptr)
        onContextualMenuAction(chosen);
}

// ---- Keys and focus ------------------------------------------------------------

void Listbox::keyPressEvent(QKeyEvent* event)
{
    // A key the open cell editor passed on (the Return that ends the edit)
    // belongs to the edit, not to the list.
    if (m_editor != nullptr) {
        event->ignore();
        return;
    }
    m_heldModifiers = event->modifiers();
    const QString key = keyText(event);
    // The owner comes before the keys the list swallows below, so it can still give Left, Right or
    // Ctrl+Space a meaning. Keys without text that keyText does not know are not offered to it.
    if (!key.isEmpty() && onKeyDown(key)) {
        event->accept();
        return;
    }
    // Left and Right do nothing in a list: Qt's tree view would scroll the
    // columns sideways, out of the column that names the rows, and a screen
    // reader leaves a cell out of view out of the row it reads.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        event->accept();
        return;
    }
    // Ctrl+Space ticks the highlighted row's mark where the list has one,
    // which its owner takes above; elsewhere it changes nothing. Qt's own
    // would take the row out of the selection, leaving none highlighted, and
    // the next arrow would start again from the first row.
    if (event->key() == Qt::Key_Space && event->modifiers().testFlag(Qt::ControlModifier)) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void Listbox::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    onGotFocus();
}

void Listbox::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    onLostFocus();
}

void Listbox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The focus coming to the new current cell is told only while the list
    // has the focus: a row the program moves to (a refill, the playing mood)
    // would be heard as the focus leaving the control that has it. Nor is
    // the cell a refill puts back where the keys were (the rows made again
    // as a check box is toggled) news: the keys did not move. It is told by
    // the accessibility layer, not by Qt's tree view, which counts the cells
    // in the model's column order where the layer reads the row's name
    // first; the tree view adds nothing else here (a list never shows the
    // focus on a whole row).
    const bool putBack = !previous.isValid() && current.isValid()
        && m_refilledCell == std::pair<int, int>(current.row(), current.column());
    QAbstractItemView::currentChanged(current, previous);
    if (hasFocus() && !putBack)
        ControlAccessibility::tellFocusAtCell(this, current);
}

// ---- Editing --------------------------------------------------------------------

void Listbox::EditCellAt(int row, int column)
{
    // Refuses cells whose effective type is TypeNormal, and cells that do not exist.
    if (!m_model->contains(row, column) || effectiveType(row, column) == TypeNormal)
        return;
    if (m_editor != nullptr)
        return;
    const QModelIndex index = m_model->index(row, column);
    // The editor is placed over the cell's visible rectangle, so the cell is brought into view
    // first.
    scrollTo(index);
    edit(index);
}

// Reached from the delegate while edit() runs. The list's filter on the editor serves only to
// report its focus.
void Listbox::editorCreated(QLineEdit* editor, const QModelIndex& index)
{
    m_editor = editor;
    m_editorIndex = index;
    m_editorHasFocus = false;
    editor->installEventFilter(this);
}

bool Listbox::eventFilter(QObject* watched, QEvent* event)
{
    // The flag pairs the two reports: a gain is told only after a loss and a loss only after a
    // gain, whatever order Qt sends the events in.
    if (m_editor != nullptr && watched == m_editor) {
        if (event->type() == QEvent::FocusIn && !m_editorHasFocus) {
            m_editorHasFocus = true;
            onCellGotFocus(editorRow(), editorColumn());
        } else if (event->type() == QEvent::FocusOut && m_editorHasFocus) {
            m_editorHasFocus = false;
            onCellLostFocus(editorRow(), editorColumn());
        }
    }
    return QTreeView::eventFilter(watched, event);
}

void Listbox::commitData(QWidget* editor)
{
    // An editor that is not the list's own, or whose cell is gone, takes Qt's plain path without
    // any report.
    if (editor == nullptr || editor != m_editor || !m_model->contains(editorRow(), editorColumn())) {
        QTreeView::commitData(editor);
        return;
    }
    const int row = editorRow();
    const int column = editorColumn();
    // The old text is read before Qt stores the new one. The signal goes out only if they differ,
    // while onCellAction below runs for an unchanged text as well.
    const QString before = Cell(row, column);
    QTreeView::commitData(editor);
    const QString after = Cell(row, column);
    if (after != before)
        Q_EMIT cellTextEdited(row, column, before, after);
    // The owner still sees the open editor while it handles the edit's end.
    // Its handling may put up a box that takes the focus from the editor:
    // the delegate would take that focus loss for the end of an edit and
    // end this one again, with a second box, from inside the first. As
    // while Qt stores the text, the delegate sees none of the editor's
    // events until the owner is done.
    const QPointer<QWidget> held(editor);
    editor->removeEventFilter(m_delegate);
    onCellAction(row, column);
    if (held)
        held->installEventFilter(m_delegate);
}

void Listbox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor != nullptr && editor == m_editor) {
        m_editor->removeEventFilter(this);
        // Let go before the owner hears of the lost focus: with m_editor still set, EditCellAt
        // would refuse to open another cell from that hook.
        m_editor = nullptr;
        if (m_editorHasFocus) {
            // An editor closed while it has the focus is reported here, because its filter is
            // already removed and the later focus loss would go unseen.
            m_editorHasFocus = false;
            onCellLostFocus(editorRow(), editorColumn());
        }
    }
    QTreeView::closeEditor(editor, hint);
}

// ---- Drag and drop -----------------------------------------------------------------

void Listbox::setEnableDrag(bool on)
{
    m_enableDrag = on;
    // Qt has one switch for both kinds of drag, so turning one off must leave it on while the
    // other is wanted.
    setDragEnabled(m_enableDrag || m_enableDragReorder);
}

void Listbox::setEnableDragReorder(bool on)
{
    m_enableDragReorder = on;
    setDragEnabled(m_enableDrag || m_enableDragReorder);
}

void Listbox::acceptDropType(const QString& mimeType)
{
    if (!m_dropTypes.contains(mimeType))
        m_dropTypes.append(mimeType);
}

// The list's own rows are welcome only while reordering is on; everything else, another list's
// rows included, needs its type registered with acceptDropType.
bool Listbox::acceptsDrop(const QMimeData* mime) const
{
    if (mime == nullptr)
        return false;
    if (m_enableDragReorder && isOwnRowDrag(mime))
        return true;
    for (const QString& type : m_dropTypes)
        if (mime->hasFormat(type))
            return true;
    return false;
}

// Left empty on purpose of the base behaviour, which would jump to a row that starts with the
// typed letters.
void Listbox::keyboardSearch(const QString&)
{
}

void Listbox::startDrag(Qt::DropActions)
{
    // The row comes from handlePress and is -1 unless the left button went down on a row, in which
    // case startRowDrag returns at once.
    startRowDrag(m_pressRow);
    m_pressRow = -1;
}

void Listbox::startRowDrag(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.append(i.row());
    // A pressed row outside the selection is dragged alone: with 2 and 5 selected, dragging 5
    // takes both, dragging 7 takes just 7.
    if (!rows.contains(row))
        rows = { row };
    std::sort(rows.begin(), rows.end());
    QStringList numbers;
    for (int r : rows)
        numbers.append(QString::number(r));
    auto* mime = new QMimeData;
    mime->setData(kRowsMimeType, numbers.join(u'\n').toUtf8());
    // The list's address as a number marks where the drag began. It is only compared as text,
    // never turned back into a pointer.
    mime->setData(kSourceMimeType, QByteArray::number(reinterpret_cast<quintptr>(this)));
    // Guarded because the drag may be deleted while the owner's hook or the drag itself runs; it
    // is tested again after each. The data goes with the drag, which owns it.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(mime);
    DragItem item(drag.data());
    const bool go = onDragRow(item, row);
    // An owner that answers false stops the drag only where reordering is off; otherwise the rows
    // can still be moved within the list.
    if (drag == nullptr || (!go && !m_enableDragReorder)) {
        if (drag != nullptr)
            drag->deleteLater();
        return;
    }
    // Returns only when the drag is over, so dropEvent of this list, if the drop lands here, has
    // run by then. The resulting action is not used: no rows are removed here after a move.
    if (dragRunner())
        dragRunner()(*drag);
    else
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    m_dragEnded = true;
    if (drag != nullptr)
        drag->deleteLater();
    // A drag that is dropped elsewhere or given up must not leave the insertion line standing.
    m_reorderLine = -1;
    viewport()->update();
}

bool Listbox::isOwnRowDrag(const QMimeData* mime) const
{
    return mime != nullptr && mime->hasFormat(kRowsMimeType)
        && mime->data(kSourceMimeType) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

// Gives the row before which a drop inserts: the upper half of a row means before it, the lower
// half after it. For row 3 at y 48 to 63, y 55 gives 3 and y 56 gives 4. Away from the rows it is
// 0 above the viewport, else the end.
int Listbox::reorderPosition(const QPoint& viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid())
        return viewportPoint.y() < 0 ? 0 : RowCount();
    const QRect r = visualRect(index);
    return index.row() + (viewportPoint.y() > r.center().y() ? 1 : 0);
}

// Moves the rows as one block, in their present order. newPosition counts rows as they were before
// the move: of five rows, moving 1 and 3 to position 4 gives 0, 2, 1, 3, 4.
void Listbox::moveRows(const QList<int>& rows, int newPosition)
{
    const int n = RowCount();
    std::vector<bool> moving(static_cast<size_t>(n), false);
    QList<int> moved;
    // Numbers out of range or given twice are dropped, since the new order must name each row
    // exactly once.
    for (int r : rows)
        if (r >= 0 && r < n && !moving[static_cast<size_t>(r)]) {
            moving[static_cast<size_t>(r)] = true;
            moved.append(r);
        }
    if (moved.isEmpty())
        return;
    std::sort(moved.begin(), moved.end());
    newPosition = std::clamp(newPosition, 0, n);
    std::vector<int> order;
    order.reserve(static_cast<size_t>(n));
    for (int r = 0; r < newPosition; ++r)
        if (!moving[static_cast<size_t>(r)])
            order.push_back(r);
    for (int r : moved)
        order.push_back(r);
    for (int r = newPosition; r < n; ++r)
        if (!moving[static_cast<size_t>(r)])
            order.push_back(r);
    m_model->reorder(order);
    // The signal carries the numbers from before the move, although the rows have already changed
    // places.
    Q_EMIT rowsReordered(moved, newPosition);
}

void Listbox::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt's leave event carries no data, so it is kept from here for the owner's onDragExit.
    m_enteredData = event->mimeData();
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    DragItem item(event->mimeData());
    // Here true means refused, as it does in onDragOver.
    if (onDragEnter(item, event->proposedAction())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void Listbox::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint vp = event->position().toPoint();
    const bool reorder = m_enableDragReorder && isOwnRowDrag(event->mimeData());
    const int line = reorder ? reorderPosition(vp) : -1;
    // Move events come in a stream; the list is repainted only when the line really changes place.
    if (line != m_reorderLine) {
        m_reorderLine = line;
        viewport()->update();
    }
    const QPoint lp = toListPoint(vp);
    DragItem item(event->mimeData());
    if (onDragOver(lp.x(), lp.y(), item, event->proposedAction())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void Listbox::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_reorderLine = -1;
    viewport()->update();
    DragItem item(m_enteredData);
    m_enteredData = nullptr;
    onDragExit(item, Qt::IgnoreAction);
    event->accept();
}

void Listbox::dropEvent(QDropEvent* event)
{
    m_reorderLine = -1;
    viewport()->update();
    m_enteredData = nullptr;
    const QMimeData* mime = event->mimeData();
    if (m_enableDragReorder && isOwnRowDrag(mime)) {
        const int position = reorderPosition(event->position().toPoint());
        QList<int> rows;
        for (const QByteArray& line : mime->data(kRowsMimeType).split('\n')) {
            bool ok = false;
            const int r = line.toInt(&ok);
            if (ok)
                rows.append(r);
        }
        // True means the owner has dealt with the new order itself, so the rows are not moved a
        // second time. The -1 stands for no parent row.
        if (!onDragReorderRows(position, -1))
            moveRows(rows, position);
    }
    DragItem item(mime);
    // Called for the list's own rows too, after they have been moved.
    onDropObject(item, event->proposedAction());
    event->acceptProposedAction();
}

// ---- Life -----------------------------------------------------------------------

void Listbox::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    applyColumnWidths();
}

void Listbox::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    applyColumnWidths();
    open();
    // Taken out at once, so the row is brought into view for this showing only. If it is no longer
    // selected by now, the scroll place is left alone.
    const int row = std::exchange(m_rowToShow, -1);
    if (row >= 0 && Selected(row))
        showRow(row);
}

void Listbox::updateGeometries()
{
    QTreeView::updateGeometries();
    // Qt sets the scroll bar's range in the call above, so the kept place is applied again each
    // time the range may have grown.
    applyKeptPlace();
}

void Listbox::open()
{
    if (m_opened)
        return;
    // Set before the owner is called, so showing the list again from inside the hook does not open
    // it twice.
    m_opened = true;
    onOpen();
}

// ---- Screen readers -------------------------------------------------------------

int Listbox::cellTextStart(int row, int column) const
{
    // Tested in the same order as in paintCell, so the editor and the simulated clicks agree with
    // what is painted.
    if (effectiveType(row, column) == TypeCheckbox)
        return kCheckBoxTextStart;
    if (column == 0) {
        const QImage pic = RowPicture(row);
        if (!pic.isNull())
            return static_cast<int>(pic.width() * 1.75);
    }
    return 0;
}

void Listbox::clickCell(int row, int column, int x, Qt::KeyboardModifiers keys)
{
    const QModelIndex index = indexOf(row, column);
    if (!index.isValid())
        return;
    // The cell must be in view before its rectangle is taken, as the click needs a point inside
    // the viewport.
    scrollTo(index);
    const QRect cell = visualRect(index);
    // x counts from the cell's left edge and is held inside it: 28 in a column of 20 pixels
    // becomes 19.
    ControlAccessibility::click(viewport(),
        QPoint(cell.left() + std::clamp(x, 0, std::max(0, cell.width() - 1)), cell.center().y()), keys);
}

// Answers false for all cells, and accessibleEdit does nothing. The two belong together, since the
// edit action is offered only where this answers true.
bool Listbox::accessibleEditable(int, int) const
{
    return false;
}

void Listbox::accessibleEdit(int, int) { }

QStringList Listbox::accessibleCellActions(int row, int column) const
{
    if (!m_model->contains(row, column))
        return {};
    QStringList names { QAccessibleActionInterface::pressAction() };
    if (effectiveType(row, column) == TypeCheckbox)
        names << QAccessibleActionInterface::toggleAction();
    if (accessibleEditable(row, column))
        names << ControlAccessibility::editCellAction();
    return names;
}

void Listbox::setAccessibleRowSelected(int row, bool on)
{
    if (row < 0 || row >= RowCount() || ColumnCount() == 0 || Selected(row) == on)
        return;
    const bool many = selectionMode() != QAbstractItemView::SingleSelection;
    // A single-choice list lets a row go only for another.
    if (!on && !many)
        return;
    // The click lands at the text, beyond the box's zone, so selecting a row does not tick a check
    // box in its first column. With several rows allowed, Ctrl changes this row and leaves the
    // others.
    clickCell(row, 0, cellTextStart(row, 0), many ? Qt::ControlModifier : Qt::NoModifier);
}

void Listbox::doAccessibleCellAction(int row, int column, const QString& name)
{
    // A name the cell does not offer is ignored, which also leaves editing as the only case for
    // the last branch.
    if (!accessibleCellActions(row, column).contains(name))
        return;
    if (name == QAccessibleActionInterface::pressAction())
        clickCell(row, column, cellTextStart(row, column));
    else if (name == QAccessibleActionInterface::toggleAction())
        clickCell(row, column, kCheckBoxLeft + kCheckBoxSize / 2);
    else
        accessibleEdit(row, column);
}

// ---- The base events: to the owner ----------------------------------------------------

bool Listbox::onCellBackgroundPaint(QPainter& g, int row, int column)
{
    // As in the other hooks below that return a value, an owner that has set no function counts as
    // answering false, and the list does its own work.
    return events.CellBackgroundPaint ? events.CellBackgroundPaint(g, row, column) : false;
}

QString Listbox::accessibleCellText(int row, int column) const
{
    // An empty answer means the owner draws no text of its own here or the cell does not exist.
    if (!events.CellDrawnText || !m_model->contains(row, column))
        return {};
    return events.CellDrawnText(row, column);
}

int Listbox::accessibleNameColumn() const
{
    // Takes the first column that is not made of check boxes and, where the heading is on, has
    // words in it. If none qualifies, column 0 is used.
    for (int column = 0; column < ColumnCount(); ++column) {
        if (ColumnType(column) != TypeCheckbox && (!m_hasHeading || ControlAccessibility::hasWords(Heading(column))))
            return column;
    }
    return 0;
}

bool Listbox::onCellTextPaint(QPainter& g, int row, int column, int x, int y)
{
    return events.CellTextPaint ? events.CellTextPaint(g, row, column, x, y) : false;
}

void Listbox::onCellGotFocus(int row, int column)
{
    if (events.CellGotFocus)
        events.CellGotFocus(row, column);
}

void Listbox::onCellLostFocus(int row, int column)
{
    if (events.CellLostFocus)
        events.CellLostFocus(row, column);
}

bool Listbox::onCellClick(int row, int column, int x, int y)
{
    return events.CellClick ? events.CellClick(row, column, x, y) : false;
}

void Listbox::onCellAction(int row, int column)
{
    if (events.CellAction)
        events.CellAction(row, column);
}

bool Listbox::onDragRow(DragItem& drag, int row)
{
    return events.DragRow ? events.DragRow(drag, row) : false;
}

void Listbox::onChange()
{
    // The owner's function runs before the signal, so receivers of selectionChange find its work
    // done.
    if (events.Change)
        events.Change();
    Q_EMIT selectionChange();
}

bool Listbox::onMouseDown(int x, int y)
{
    return events.MouseDown ? events.MouseDown(x, y) : false;
}

bool Listbox::onDragOver(int x, int y, DragItem& drag, Qt::DropAction action)
{
    return events.DragOver ? events.DragOver(x, y, drag, action) : false;
}

void Listbox::onDoubleClick()
{
    if (events.DoubleClick)
        events.DoubleClick();
}

void Listbox::onDragExit(DragItem& drag, Qt::DropAction action)
{
    if (events.DragExit)
        events.DragExit(drag, action);
}

bool Listbox::onDragEnter(DragItem& drag, Qt::DropAction action)
{
    return events.DragEnter ? events.DragEnter(drag, action) : false;
}

bool Listbox::onKeyDown(const QString& key)
{
    return events.KeyDown ? events.KeyDown(key) : false;
}

void Listbox::onGotFocus()
{
    if (events.GotFocus)
        events.GotFocus();
}

void Listbox::onLostFocus()
{
    if (events.LostFocus)
        events.LostFocus();
}

void Listbox::onOpen()
{
    if (events.Open)
        events.Open();
}

void Listbox::onDropObject(DragItem& drag, Qt::DropAction action)
{
    if (events.DropObject)
        events.DropObject(drag, action);
}

bool Listbox::onDragReorderRows(int newPosition, int parentRow)
{
    return events.DragReorderRows ? events.DragReorderRows(newPosition, parentRow) : false;
}

bool Listbox::onCompareRows(int row1, int row2, int column, int& result)
{
    // The result is read like a comparison's: below 0 puts row1 first when ascending. It counts
    // only if the answer is true.
    return events.CompareRows ? events.CompareRows(row1, row2, column, result) : false;
}

bool Listbox::onHeaderPressed(int column)
{
    return events.HeaderPressed ? events.HeaderPressed(column) : false;
}

bool Listbox::onConstructContextualMenu(QMenu& menu, int x, int y)
{
    return events.ConstructContextualMenu ? events.ConstructContextualMenu(menu, x, y) : false;
}

bool Listbox::onContextualMenuAction(QAction* chosen)
{
    // contextMenuEvent does not look at the answer, as nothing follows the choice.
    return events.ContextualMenuAction ? events.ContextualMenuAction(chosen) : false;
}
