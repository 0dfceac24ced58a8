#include "controls/widgets/item_view_accessibility.h"

#include "controls/widgets/widget_accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHash>
#include <QHeaderView>
#include <QListView>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>

namespace ControlAccessibility {

namespace {

// The model column that names the rows of one of the program's own lists
// (AccessibleCells), -1 for none or another view.
int ownNameColumn(const QAbstractItemView* view)
{
    const auto* owner = dynamic_cast<const AccessibleCells*>(view);
    const QAbstractItemModel* model = view->model();
    if (owner == nullptr || model == nullptr)
        return -1;
    const int column = owner->accessibleNameColumn();
    return column >= 0 && column < model->columnCount(view->rootIndex()) ? column : -1;
}

// The model column shown in the table's column `column`: a list view shows
// one, its model column. The program's own lists show the column that
// names their rows first, then the others in their order: a screen reader
// reads a row it comes to as its cells in the table's order (Orca reads the
// whole row where the keys come from another row or control), and says
// the row's name first, not a mark before it ("Showing", "Playing").
int shownModelColumn(const QAbstractItemView* view, int column)
{
    if (const auto* list = qobject_cast<const QListView*>(view))
        return list->modelColumn();
    const int named = ownNameColumn(view);
    if (named < 0 || column > named)
        return column;
    return column == 0 ? named : column - 1;
}

// The table's column of a model column, -1 for one the view does not show.
int tableColumnOf(const QAbstractItemView* view, int modelColumn)
{
    if (const auto* list = qobject_cast<const QListView*>(view))
        return modelColumn == list->modelColumn() ? 0 : -1;
    const int named = ownNameColumn(view);
    if (named < 0 || modelColumn > named)
        return modelColumn;
    return modelColumn == named ? 0 : modelColumn + 1;
}

// The heading whose sections come first among the children; none while it
// is hidden.
QHeaderView* shownHeading(const QAbstractItemView* view)
{
    const auto* tree = qobject_cast<const QTreeView*>(view);
    return tree != nullptr && !tree->header()->isHidden() ? tree->header() : nullptr;
}

int tableRows(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    return model != nullptr ? model->rowCount(view->rootIndex()) : 0;
}

int tableColumns(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (model == nullptr)
        return 0;
    const int columns = model->columnCount(view->rootIndex());
    return qobject_cast<const QListView*>(view) != nullptr ? std::min(columns, 1) : columns;
}

// A list view, or a view of one column under no heading, reads as a list.
bool readAsList(const QAbstractItemView* view)
{
    return qobject_cast<const QListView*>(view) != nullptr
        || (tableColumns(view) == 1 && shownHeading(view) == nullptr);
}

// A combo box's pop-up list sits in a frame of Qt's own; it is read as the
// combo box's child, as Qt reads it.
QWidget* popupOwner(const QAbstractItemView* view)
{
    QWidget* frame = view->parentWidget();
    if (frame == nullptr || !frame->inherits("QComboBoxPrivateContainer"))
        return nullptr;
    return qobject_cast<QComboBox*>(frame->parentWidget());
}

// The model column whose cells name the rows (see AccessibleCells); a
// list view's one column.
int nameColumnOf(const QAbstractItemView* view)
{
    return shownModelColumn(view, 0);
}

// A cell's words: what its owner draws, else its own text.
QString cellWords(const QAbstractItemView* view, const QModelIndex& index)
{
    if (const auto* owner = dynamic_cast<const AccessibleCells*>(view)) {
        const QString drawn = owner->accessibleCellText(index.row(), index.column());
        if (!drawn.isEmpty())
            return drawn;
    }
    const QString own = index.data(Qt::AccessibleTextRole).toString();
    return own.isEmpty() ? index.data(Qt::DisplayRole).toString() : own;
}

bool isCheckCell(const QModelIndex& index)
{
    return index.data(Qt::CheckStateRole).isValid();
}

bool isChecked(const QModelIndex& index)
{
    return index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

// The marks that are on in the row of the cell that names it, in words a
// listener follows: each ticked check box by its column's heading ("Timer
// on", "#2 on"), or where the heading has no words (a bare check mark) as
// "checked". A screen reader reads a row as its cells' names and says no
// check box's state among them (Orca 43), so the row's name says them, once;
// marks that are off are left unsaid.
QString marksOn(const QAbstractItemView* view, const QModelIndex& nameCell)
{
    QStringList marks;
    const int columns = qobject_cast<const QListView*>(view) != nullptr ? 0 : tableColumns(view);
    for (int column = 0; column < columns; ++column) {
        const QModelIndex cell = nameCell.siblingAtColumn(column);
        if (column == nameCell.column() || !isCheckCell(cell) || !isChecked(cell))
            continue;
        const QString heading = nameCell.model()->headerData(column, Qt::Horizontal).toString().simplified();
        marks << (hasWords(heading) ? heading + QStringLiteral(" on") : QStringLiteral("checked"));
    }
    return marks.join(QStringLiteral(", "));
}

// A cell's words as heard: the cell that names its row says the row's marks
// that are on after the name.
QString cellHeard(const QAbstractItemView* view, const QModelIndex& index)
{
    const QString words = cellWords(view, index);
    if (index.column() != nameColumnOf(view))
        return words;
    const QString marks = marksOn(view, index);
    if (marks.isEmpty())
        return words;
    return hasWords(words) ? words + QStringLiteral(", ") + marks : marks;
}

// The label of a check box that has no words, nor its column's heading: the
// name of its row alone, without the marks the row's name cell says (the
// check box says its own state).
QAccessibleInterface* rowNameOf(QAccessibleInterface* table, int row);

// The list a key was pressed in, until the event loop is back: a change
// made then is the key's (see tellCurrentCellsOnFocus's watcher).
QPointer<QAbstractItemView> g_keyIn;

// ---- What a cell and a heading section share: a part of the view, no
// object of its own and no children, its parent the view's interface.

class ViewPart : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit ViewPart(QAbstractItemView* view)
        : m_view(view)
    {
    }

    const QAbstractItemView* view() const { return m_view.data(); }

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view.isNull() ? nullptr : m_view->window()->windowHandle(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_view.isNull() ? nullptr : QAccessible::queryAccessibleInterface(m_view);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override { }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QPointer<QAbstractItemView> m_view;
};

// ---- One cell

class ItemCell final : public ViewPart, public QAccessibleTableCellInterface {
public:
    ItemCell(QAbstractItemView* view, const QModelIndex& index, int column)
        : ViewPart(view)
        , m_index(index)
        , m_column(column)
    {
    }

    bool isValid() const override { return !m_view.isNull() && m_index.isValid(); }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return cellHeard(m_view, m_index);
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    // A check box without words of its own ("#1" above it, a soundfile's
    // mark) is labelled by what it marks: its column's heading, or where
    // that has no words either, its row's name. A screen reader says the
    // label with the check box as its focus comes there, and passes over it
    // as it reads the whole row, which says the row's name once.
    Relations relations(QAccessible::Relation match) const override
    {
        if (!isValid() || !(match & QAccessible::Label) || !isCheckCell(m_index)
            || hasWords(cellWords(m_view, m_index)))
            return {};
        QAccessibleInterface* table = parent();
        QAccessibleTableInterface* cells = table != nullptr ? table->tableInterface() : nullptr;
        if (cells == nullptr)
            return {};
        const QString heading = m_index.model()->headerData(m_index.column(), Qt::Horizontal).toString();
        QAccessibleInterface* label = nullptr;
        if (hasWords(heading) && shownHeading(m_view) != nullptr)
            label = table->child(m_column);
        else if (nameColumnOf(m_view) != m_index.column())
            label = rowNameOf(table, m_index.row());
        if (label == nullptr)
            return {};
        return { { label, QAccessible::Label } };
    }

    QRect rect() const override
    {
        if (!isValid() || !m_view->isVisible())
            return {};
        const QRect r = m_view->visualRect(m_index);
        return { m_view->viewport()->mapToGlobal(r.topLeft()), r.size() };
    }

    // A check box cell is heard as a check box, which a screen reader says
    // with its state as the focus comes to it and at each change: Orca 43
    // says no checked state of a table cell that Qt 6.4 tells it (a Timer
    // mark heard as "01:00" alone).
    QAccessible::Role role() const override
    {
        if (isValid() && isCheckCell(m_index))
            return QAccessible::CheckBox;
        return !m_view.isNull() && readAsList(m_view) ? QAccessible::ListItem : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const Qt::ItemFlags flags = m_index.flags();
        s.disabled = !m_view->isEnabled() || !(flags & Qt::ItemIsEnabled);
        if (flags & Qt::ItemIsSelectable) {
            s.selectable = true;
            s.focusable = true;
            s.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            s.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        s.selected = isSelected();
        s.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        if (const QVariant check = m_index.data(Qt::CheckStateRole); check.isValid()) {
            s.checkable = true;
            s.checked = check.toInt() == Qt::Checked;
        }
        s.editable = actionNames().contains(editCellAction());
        s.invisible = !m_view->isVisible();
        s.offscreen = !m_view->visualRect(m_index).intersects(m_view->viewport()->rect());
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && m_view->selectionModel() != nullptr
            && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        QAccessibleInterface* table = parent();
        if (!isValid() || shownHeading(m_view) == nullptr || table == nullptr)
            return {};
        if (QAccessibleInterface* heading = table->child(m_column))
            return { heading };
        return {};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_index.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    QStringList actionNames() const override
    {
        // The mouse reaches only a list that shows.
        if (!isValid() || !m_view->isEnabled() || !m_view->isVisible())
            return {};
        if (const auto* owner = dynamic_cast<const AccessibleCells*>(m_view.data()))
            return owner->accessibleCellActions(m_index.row(), m_index.column());
        return { pressAction() };
    }

    void doAction(const QString& name) override
    {
        if (!actionNames().contains(name))
            return;
        // The act may rebuild the list: it works from the row as it is then.
        const QPointer<QAbstractItemView> view = m_view;
        const QPersistentModelIndex index = m_index;
        actLater(m_view, [view, index, name] {
            if (view.isNull() || !index.isValid())
                return;
            if (auto* owner = dynamic_cast<AccessibleCells*>(view.data())) {
                owner->doAccessibleCellAction(index.row(), index.column(), name);
                return;
            }
            view->scrollTo(index);
            click(view->viewport(), view->visualRect(index).center());
        });
    }

private:
    QPersistentModelIndex m_index;
    int m_column;
};

// ---- One section of the heading

class HeadingCell final : public ViewPart {
public:
    HeadingCell(QAbstractItemView* view, int column)
        : ViewPart(view)
        , m_column(column)
    {
    }

    int column() const { return m_column; }

    bool isValid() const override
    {
        return !m_view.isNull() && shownHeading(m_view) != nullptr && m_column < tableColumns(m_view);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return m_view->model()->headerData(shownModelColumn(m_view, m_column), Qt::Horizontal).toString();
    }

    QRect rect() const override
    {
        QHeaderView* heading = isValid() ? shownHeading(m_view) : nullptr;
        if (heading == nullptr || !heading->isVisible())
            return {};
        const int section = shownModelColumn(m_view, m_column);
        const QPoint at
            = heading->viewport()->mapToGlobal(QPoint(heading->sectionViewportPosition(section), 0));
        return { at, QSize(heading->sectionSize(section), heading->height()) };
    }

    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invalid = !isValid();
        s.invisible = m_view.isNull() || !m_view->isVisible();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // A heading that sorts on a click sorts on Press.
    QStringList actionNames() const override
    {
        const QHeaderView* heading = isValid() ? shownHeading(m_view) : nullptr;
        if (heading == nullptr || !heading->sectionsClickable() || !m_view->isEnabled()
            || !m_view->isVisible())
            return {};
        return { pressAction() };
    }

    void doAction(const QString& name) override
    {
        if (!actionNames().contains(name))
            return;
        const QPointer<QAbstractItemView> view = m_view;
        const int section = shownModelColumn(m_view, m_column);
        actLater(m_view, [view, section] {
            QHeaderView* heading = shownHeading(view);
            if (heading == nullptr || section >= heading->count())
                return;
            const int middle = heading->sectionViewportPosition(section) + heading->sectionSize(section) / 2;
            click(heading->viewport(), QPoint(middle, heading->height() / 2));
        });
    }

private:
    int m_column;
};

// ---- A row's name alone, as a label

class RowName final : public ViewPart {
public:
    RowName(QAbstractItemView* view, const QModelIndex& nameCell)
        : ViewPart(view)
        , m_index(nameCell)
    {
    }

    bool isValid() const override { return !m_view.isNull() && m_index.isValid(); }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return cellWords(m_view, m_index);
    }

    // Where the name cell is drawn.
    QRect rect() const override
    {
        if (!isValid() || !m_view->isVisible())
            return {};
        const QRect r = m_view->visualRect(m_index);
        return { m_view->viewport()->mapToGlobal(r.topLeft()), r.size() };
    }

    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invalid = !isValid();
        s.invisible = m_view.isNull() || !m_view->isVisible();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString&) override { }

private:
    QPersistentModelIndex m_index;
};

// ---- The list

class ItemTable final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ItemTable(QAbstractItemView* view)
        : QAccessibleWidget(view, QAccessible::Table)
    {
        // From the start: the cells' checks are told as they change.
        follow();
    }

    ~ItemTable() override { forget(); }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }

    QAccessible::Role role() const override
    {
        return readAsList(view()) ? QAccessible::List : QAccessible::Table;
    }

    QAccessibleInterface* parent() const override
    {
        if (QWidget* combo = popupOwner(view()))
            return QAccessible::queryAccessibleInterface(combo);
        return QAccessibleWidget::parent();
    }

    int childCount() const override
    {
        follow();
        return headingCount() + tableRows(view()) * tableColumns(view());
    }

    QAccessibleInterface* child(int index) const override
    {
        follow();
        const int columns = tableColumns(view());
        if (index < 0 || columns == 0)
            return nullptr;
        if (index < headingCount())
            return made(-1, index);
        index -= headingCount();
        return cellAt(index / columns, index % columns);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr)
            return -1;
        if (const auto* heading = dynamic_cast<const HeadingCell*>(child))
            return heading->view() == view() && heading->isValid() ? heading->column() : -1;
        const auto* cell = dynamic_cast<const ItemCell*>(child);
        if (cell == nullptr || cell->view() != view() || !cell->isValid())
            return -1;
        return headingCount() + cell->rowIndex() * tableColumns(view()) + cell->columnIndex();
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint global(x, y);
        if (QHeaderView* heading = shownHeading(view())) {
            const QPoint at = heading->viewport()->mapFromGlobal(global);
            if (heading->viewport()->rect().contains(at)) {
                const int section = heading->logicalIndexAt(at);
                return section >= 0 ? made(-1, tableColumnOf(view(), section)) : nullptr;
            }
        }
        const QPoint at = view()->viewport()->mapFromGlobal(global);
        return view()->viewport()->rect().contains(at) ? cellOf(view()->indexAt(at)) : nullptr;
    }

    QAccessibleInterface* focusChild() const override { return cellOf(view()->currentIndex()); }

    Relations relations(QAccessible::Relation match) const override
    {
        return withoutLabelsSaid(QAccessibleWidget::relations(match), text(QAccessible::Name), object());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // ---- The table

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }

    QAccessibleInterface* cellAt(int row, int column) const override
    {
        follow();
        if (row < 0 || column < 0 || row >= tableRows(view()) || column >= tableColumns(view()))
            return nullptr;
        return made(row, column);
    }

    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        if (view()->selectionModel() == nullptr)
            return cells;
        for (const QModelIndex& index : view()->selectionModel()->selectedIndexes()) {
            if (QAccessibleInterface* cell = cellOf(index))
                cells.append(cell);
        }
        return cells;
    }

    QString columnDescription(int column) const override
    {
        const QAbstractItemModel* model = view()->model();
        return model != nullptr
            ? model->headerData(shownModelColumn(view(), column), Qt::Horizontal).toString()
            : QString();
    }
    QString rowDescription(int row) const override
    {
        const QAbstractItemModel* model = view()->model();
        return model != nullptr ? model->headerData(row, Qt::Vertical).toString() : QString();
    }

    int columnCount() const override { return tableColumns(view()); }
    int rowCount() const override { return tableRows(view()); }

    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        for (int c = 0; c < tableColumns(view()); ++c) {
            if (isColumnSelected(c))
                columns.append(c);
        }
        return columns;
    }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        for (int r = 0; r < tableRows(view()); ++r) {
            if (isRowSelected(r))
                rows.append(r);
        }
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        const QItemSelectionModel* selection = view()->selectionModel();
        return selection != nullptr && column >= 0 && column < tableColumns(view())
            && selection->isColumnSelected(shownModelColumn(view(), column), view()->rootIndex());
    }
    bool isRowSelected(int row) const override
    {
        const QItemSelectionModel* selection = view()->selectionModel();
        return selection != nullptr && row >= 0 && row < tableRows(view())
            && selection->isRowSelected(row, view()->rootIndex());
    }

    // Rows are chosen as the list's own selection chooses them: one alone
    // in a single-choice list, added to the others otherwise. A list of the
    // program's own (AccessibleCells) chooses them as the mouse does, once
    // the call has returned, and only while it can be clicked.
    bool selectRow(int row) override { return choose(row, true); }
    bool unselectRow(int row) override { return choose(row, false); }
    // The lists choose rows, never columns.
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent* event) override
    {
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            forget();
    }

    // The cell of a model index the table shows, null for another.
    QAccessibleInterface* focusChildAt(const QModelIndex& index) const { return cellOf(index); }

    // The keys left the list: a toggle is told at its cell again.
    void focusLeft() { m_toldAt = { -1, -1 }; }

    // The row's name without its marks (see rowNameOf), made once and kept
    // until the rows change.
    QAccessibleInterface* rowName(int row) const
    {
        follow();
        if (row < 0 || row >= tableRows(view()))
            return nullptr;
        if (const auto it = m_rowNames.constFind(row); it != m_rowNames.constEnd()) {
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(*it))
                return known;
            m_rowNames.erase(it);
        }
        auto* name = new RowName(view(), view()->model()->index(row, nameColumnOf(view()), view()->rootIndex()));
        m_rowNames.insert(row, QAccessible::registerAccessibleInterface(name));
        return name;
    }

private:
    // A check box cell's new state is told as its own, as a check box
    // tells it, once the event loop is back: a list sets a check more than
    // once as it refreshes a row and records its undo, and only the state
    // it ends in is news. One a key in the list toggled in the row the keys
    // are at, beside the cell they are at (the Timer mark of the
    // highlighted mood), is told by the screen reader's focus coming to it,
    // which it says with its state; a further toggle of it is then its own
    // news. The keys stay where they are.
    void checksChanged(const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) const
    {
        // Told by the list's interface, once: not by another one made for
        // it and not handed out.
        if (!QAccessible::isActive() || first.parent() != view()->rootIndex()
            || (!roles.isEmpty() && !roles.contains(Qt::CheckStateRole))
            || QAccessible::queryAccessibleInterface(view()) != this)
            return;
        const bool byKey = g_keyIn == view();
        for (int row = first.row(); row <= last.row(); ++row) {
            for (int column = first.column(); column <= last.column(); ++column) {
                const QModelIndex index = first.siblingAtRow(row).siblingAtColumn(column);
                if (!isCheckCell(index))
                    continue;
                const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                const QPair<int, int> key(row, column);
                if (auto pending = m_pending.find(key); pending != m_pending.end()) {
                    pending->byKey = pending->byKey || byKey;
                } else if (const auto known = m_checks.constFind(key); known != m_checks.constEnd()) {
                    if (*known != checked)
                        m_pending.insert(key, { *known, byKey });
                } else if (byKey && row == view()->currentIndex().row()) {
                    // A check not seen before (the rows were made again) in
                    // the row the keys are at: the one the key changed.
                    m_pending.insert(key, { !checked, true });
                }
                m_checks.insert(key, checked);
            }
        }
        if (!m_pending.isEmpty() && !m_tellingChecks) {
            m_tellingChecks = true;
            QTimer::singleShot(0, view(), [this] { tellChecks(); });
        }
    }

    void tellChecks() const
    {
        m_tellingChecks = false;
        const auto pending = std::exchange(m_pending, {});
        QAbstractItemModel* model = view()->model();
        if (!QAccessible::isActive() || model == nullptr || !view()->isVisible())
            return;
        const QModelIndex current = view()->currentIndex();
        QList<int> renamed;
        for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
            const QModelIndex index = model->index(it.key().first, it.key().second, view()->rootIndex());
            if (!isCheckCell(index) || (index.data(Qt::CheckStateRole).toInt() == Qt::Checked) == it->before)
                continue;
            if (!renamed.contains(index.row()))
                renamed << index.row();
            QAccessibleInterface* cell = cellOf(index);
            const int child = indexOfChild(cell);
            if (child < 0 || cell->state().offscreen)
                continue;
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(view(), changed);
            event.setChild(child);
            QAccessible::updateAccessibility(&event);
            // A cell made again since (the list refilled as it toggled) is
            // an element the reader has not heard yet: told again.
            if (!it->byKey || !view()->hasFocus() || !current.isValid() || current.row() != index.row()
                || current == index || (m_toldAt == it.key() && m_toldMade == m_madeCount))
                continue;
            m_toldAt = it.key();
            m_toldMade = m_madeCount;
            QAccessibleEvent focus(view(), QAccessible::Focus);
            focus.setChild(child);
            QAccessible::updateAccessibility(&focus);
        }
        // The row's name says its marks: a reader that keeps names it has
        // read is told the new one, after the check box's news, so that it
        // says the check box and not the name again.
        for (const int row : std::as_const(renamed)) {
            const int child = indexOfChild(cellAt(row, tableColumnOf(view(), nameColumnOf(view()))));
            if (child < 0)
                continue;
            QAccessibleEvent event(view(), QAccessible::NameChanged);
            event.setChild(child);
            QAccessible::updateAccessibility(&event);
        }
    }

    bool choose(int row, bool on)
    {
        QAbstractItemView* list = view();
        QItemSelectionModel* selection = list->selectionModel();
        const QAbstractItemView::SelectionMode mode = list->selectionMode();
        if (selection == nullptr || row < 0 || row >= tableRows(list)
            || mode == QAbstractItemView::NoSelection || (!on && mode == QAbstractItemView::SingleSelection))
            return false;
        if (dynamic_cast<AccessibleCells*>(list) != nullptr) {
            if (!list->isEnabled() || !list->isVisible())
                return false;
            const QPointer<QAbstractItemView> held(list);
            actLater(list, [held, row, on] {
                if (auto* owner = dynamic_cast<AccessibleCells*>(held.data());
                    owner != nullptr && held->isEnabled())
                    owner->setAccessibleRowSelected(row, on);
            });
            return true;
        }
        const QModelIndex index = list->model()->index(row, shownModelColumn(list, 0), list->rootIndex());
        if (!on)
            selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        else if (mode == QAbstractItemView::SingleSelection)
            selection->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return true;
    }

    int headingCount() const { return shownHeading(view()) != nullptr ? tableColumns(view()) : 0; }

    // The cell of a model index the table shows, null for another.
    QAccessibleInterface* cellOf(const QModelIndex& index) const
    {
        if (!index.isValid() || index.model() != view()->model() || index.parent() != view()->rootIndex())
            return nullptr;
        const int column = tableColumnOf(view(), index.column());
        return column < 0 ? nullptr : cellAt(index.row(), column);
    }

    // The interface of a cell (row -1: of the heading), made once and kept
    // until the rows change.
    QAccessibleInterface* made(int row, int column) const
    {
        const QPair<int, int> key(row, column);
        if (const auto it = m_made.constFind(key); it != m_made.constEnd()) {
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(*it))
                return known;
            m_made.erase(it);
        }
        QAccessibleInterface* cell = nullptr;
        if (row < 0)
            cell = new HeadingCell(view(), column);
        else
            cell = new ItemCell(view(),
                view()->model()->index(row, shownModelColumn(view(), column), view()->rootIndex()), column);
        m_made.insert(key, QAccessible::registerAccessibleInterface(cell));
        // A check box read is one whose next change is news.
        if (row >= 0) {
            if (const QModelIndex index = view()->model()->index(row, shownModelColumn(view(), column), view()->rootIndex());
                isCheckCell(index) && !m_checks.contains({ row, index.column() }))
                m_checks.insert({ row, index.column() }, index.data(Qt::CheckStateRole).toInt() == Qt::Checked);
        }
        return cell;
    }

    // Cells are made for one arrangement of rows: a change of the model, of
    // its rows or columns, or of the root index the view shows them from
    // drops them all.
    void follow() const
    {
        QAbstractItemModel* model = view()->model();
        if (model == m_model && view()->rootIndex() == m_root)
            return;
        forget();
        m_model = model;
        m_root = view()->rootIndex();
        m_watch = std::make_unique<QObject>();
        if (model == nullptr)
            return;
        QObject* watch = m_watch.get();
        QObject::connect(model, &QAbstractItemModel::dataChanged, watch,
            [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                checksChanged(first, last, roles);
            });
        if (QItemSelectionModel* selection = view()->selectionModel()) {
            // The rows made again with the keys where they were (a toggle
            // that refills the list) do not move them on.
            QObject::connect(selection, &QItemSelectionModel::currentChanged, watch,
                [this](const QModelIndex& current) {
                    if (!current.isValid() || current.row() != m_toldAt.first)
                        m_toldAt = { -1, -1 };
                });
        }
        const auto drop = [this] { forget(); };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, watch, drop);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, watch, drop);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, watch, drop);
        QObject::connect(model, &QAbstractItemModel::columnsInserted, watch, drop);
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, watch, drop);
        QObject::connect(model, &QAbstractItemModel::columnsMoved, watch, drop);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, watch, drop);
        QObject::connect(model, &QAbstractItemModel::modelReset, watch, drop);
    }

    void forget() const
    {
        ++m_madeCount;
        // Checks seen in rows made before are no guide to the new rows'.
        m_checks.clear();
        const QHash<QPair<int, int>, QAccessible::Id> made = std::exchange(m_made, {});
        for (const QAccessible::Id id : made)
            QAccessible::deleteAccessibleInterface(id);
        const QHash<int, QAccessible::Id> names = std::exchange(m_rowNames, {});
        for (const QAccessible::Id id : names)
            QAccessible::deleteAccessibleInterface(id);
    }

    mutable QHash<QPair<int, int>, QAccessible::Id> m_made;
    mutable QHash<int, QAccessible::Id> m_rowNames;
    // The cell (row, column) a toggle had the focus told at, until the keys
    // move to another row or leave the list.
    mutable QPair<int, int> m_toldAt { -1, -1 };
    // How often the cells were dropped, and how often when the focus was
    // told at m_toldAt.
    mutable int m_madeCount = 0;
    mutable int m_toldMade = 0;
    // The checks as last seen changing, by row and column, and those
    // changed since the event loop was last back, with their state before
    // and whether a key in the list changed them.
    struct PendingCheck {
        bool before = false;
        bool byKey = false;
    };
    mutable QHash<QPair<int, int>, bool> m_checks;
    mutable QHash<QPair<int, int>, PendingCheck> m_pending;
    mutable bool m_tellingChecks = false;
    mutable QPointer<QAbstractItemModel> m_model;
    mutable QPersistentModelIndex m_root;
    // Holds the connections to the model; they end with the interface.
    mutable std::unique_ptr<QObject> m_watch;
};

QAccessibleInterface* rowNameOf(QAccessibleInterface* table, int row)
{
    const auto* list = dynamic_cast<const ItemTable*>(table);
    return list != nullptr ? list->rowName(row) : nullptr;
}

// The lists the layer reads (see itemViewInterface).
bool readByTheLayer(const QAbstractItemView* view)
{
    return dynamic_cast<const AccessibleCells*>(view) != nullptr || qobject_cast<const QListView*>(view) != nullptr;
}

// The list's current cell as the focus comes to it (see
// tellCurrentCellsOnFocus), told once the focus is the list's and Qt has
// told that: a newer current cell is told by the view itself, as each view
// tells the cell the arrows move to.
void tellCurrentCell(QAbstractItemView* view)
{
    QItemSelectionModel* selection = view->selectionModel();
    const QAbstractItemModel* model = view->model();
    if (!view->hasFocus() || selection == nullptr || model == nullptr || tableRows(view) == 0)
        return;
    const QModelIndex current = view->currentIndex();
    // The program's own lists start at the cell that names the row.
    const int column = dynamic_cast<const AccessibleCells*>(view) != nullptr || !current.isValid()
        ? nameColumnOf(view)
        : current.column();
    QModelIndex cell = current.isValid() ? current.siblingAtColumn(column) : current;
    QList<QModelIndex> highlighted = selection->selectedIndexes();
    std::sort(highlighted.begin(), highlighted.end());
    if (!highlighted.isEmpty() && (!current.isValid() || !selection->isSelected(cell)))
        cell = model->index(highlighted.first().row(), column, view->rootIndex());
    else if (!current.isValid())
        cell = model->index(0, column, view->rootIndex());
    if (cell != current) {
        selection->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
        return;
    }
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface* focused = table != nullptr ? table->focusChild() : nullptr;
    const int child = focused != nullptr ? table->indexOfChild(focused) : -1;
    if (child < 0)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

class CurrentCellTeller final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && QAccessible::isActive()) {
            if (auto* view = qobject_cast<QAbstractItemView*>(watched); view != nullptr && readByTheLayer(view)) {
                g_keyIn = view;
                QTimer::singleShot(0, this, [] { g_keyIn.clear(); });
            }
        }
        if (event->type() == QEvent::FocusOut && QAccessible::isActive()) {
            if (auto* view = qobject_cast<QAbstractItemView*>(watched); view != nullptr && readByTheLayer(view)) {
                if (auto* table = dynamic_cast<ItemTable*>(QAccessible::queryAccessibleInterface(view)))
                    table->focusLeft();
            }
        }
        if (event->type() != QEvent::FocusIn || !QAccessible::isActive())
            return false;
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        // A click chooses its own cell, which the view tells.
        if (view == nullptr || !readByTheLayer(view)
            || static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            return false;
        const QPointer<QAbstractItemView> held(view);
        QTimer::singleShot(0, view, [held] {
            if (!held.isNull() && QAccessible::isActive())
                tellCurrentCell(held.data());
        });
        return false;
    }
};

} // namespace

QAccessibleInterface* itemViewInterface(QWidget* widget)
{
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (view == nullptr || !readByTheLayer(view))
        return nullptr;
    return new ItemTable(view);
}

void tellFocusAtCell(QAbstractItemView* view, const QModelIndex& index)
{
    if (!QAccessible::isActive() || !index.isValid())
        return;
    auto* table = dynamic_cast<ItemTable*>(QAccessible::queryAccessibleInterface(view));
    if (table == nullptr)
        return;
    const int child = table->indexOfChild(table->focusChildAt(index));
    if (child < 0)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void tellCurrentCellsOnFocus()
{
    static CurrentCellTeller* teller = nullptr;
    if (teller != nullptr || QCoreApplication::instance() == nullptr)
        return;
    teller = new CurrentCellTeller(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(teller);
}

} // namespace ControlAccessibility
