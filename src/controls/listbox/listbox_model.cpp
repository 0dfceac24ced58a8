/*
 * Keeps a list's rows, cells and column settings in two vectors and serves them to Qt's views
 * through the item model calls. A cell's type and alignment fall back to its column's, and data()
 * and flags() both go through that fallback, so what is drawn and what can be edited agree.
 * Changes of shape run between Qt's begin and end calls, or its layout signals, so selections and
 * persistent indexes stay in step with the vectors. Code that writes through the references from
 * row(), cell() or column() must afterwards call rowChanged or headingChanged, as those writes
 * send no signal.
 */
#include "controls/listbox/listbox_model.h"

#include <QFont>

#include <algorithm>

using namespace ListboxTypes;

ListboxModel::ListboxModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    // One column exists from the start and setColumnCount keeps at least one, so columnCount() - 1
    // is a valid column in the signals sent below.
    m_columns.resize(1);
}

int ListboxModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children; 0 keeps a tree view from showing the
    // whole table again under each row.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListboxModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

bool ListboxModel::contains(int row, int column) const
{
    return row >= 0 && column >= 0 && row < static_cast<int>(m_rows.size())
        && column < static_cast<int>(m_columns.size());
}

int ListboxModel::effectiveType(int row, int column) const
{
    if (!contains(row, column))
        return TypeDefault;
    // A cell of type 0 in a check box column answers 2, while a cell of type 1 in the same column
    // stays 1.
    const int own = cell(row, column).type;
    return own != TypeDefault ? own : m_columns[static_cast<size_t>(column)].type;
}

int ListboxModel::effectiveAlignment(int row, int column) const
{
    if (!contains(row, column))
        return AlignDefault;
    const int own = cell(row, column).alignment;
    return own != AlignDefault ? own : m_columns[static_cast<size_t>(column)].alignment;
}

QVariant ListboxModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !contains(index.row(), index.column()))
        return {};
    const ListboxCell& c = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return c.text;
    case Qt::CheckStateRole:
        // A view draws a check box wherever this role has a value, so other cells must answer an
        // empty one, not Unchecked.
        if (effectiveType(index.row(), index.column()) == TypeCheckbox)
            return c.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole:
        if (c.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::DecorationRole:
        if (index.column() == 0 && !row(index.row()).picture.isNull())
            return row(index.row()).picture;
        return {};
    case Qt::TextAlignmentRole:
        switch (effectiveAlignment(index.row(), index.column())) {
        case AlignCenter:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        case AlignRight:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

bool ListboxModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !contains(index.row(), index.column()))
        return false;
    ListboxCell& c = cell(index.row(), index.column());
    if (role == Qt::EditRole || role == Qt::DisplayRole)
        c.text = value.toString();
    else if (role == Qt::CheckStateRole)
        c.checked = value.toInt() == Qt::Checked;
    else
        return false;
    // Sent after the value is stored, as views read the cell again on this signal.
    Q_EMIT dataChanged(index, index, { role });
    return true;
}

QVariant ListboxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_columns.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[static_cast<size_t>(section)].heading;
    return {};
}

Qt::ItemFlags ListboxModel::flags(const QModelIndex& index) const
{
    // The empty space around the rows has an invalid index; it must accept drops, or nothing could
    // be dropped between rows or on an empty list.
    if (!index.isValid() || !contains(index.row(), index.column()))
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    const int type = effectiveType(index.row(), index.column());
    if (type != TypeNormal)
        f |= Qt::ItemIsEditable;
    if (type == TypeCheckbox)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void ListboxModel::setColumnCount(int count)
{
    count = std::max(1, count);
    const int old = static_cast<int>(m_columns.size());
    if (count == old)
        return;
    // Growing from 2 to 5 columns announces columns 2 to 4 as new; shrinking from 5 to 2 announces
    // the same numbers as removed.
    if (count > old)
        beginInsertColumns({}, old, count - 1);
    else
        beginRemoveColumns({}, count, old - 1);
    // Every row is resized together with the columns, because contains() checks a column against
    // m_columns alone before cell() indexes the row's own vector.
    m_columns.resize(static_cast<size_t>(count));
    for (ListboxRow& r : m_rows)
        r.cells.resize(static_cast<size_t>(count));
    if (count > old)
        endInsertColumns();
    else
        endRemoveColumns();
}

int ListboxModel::insertRow(int position, const QStringList& texts)
{
    const int n = static_cast<int>(m_rows.size());
    position = std::clamp(position, 0, n);
    beginInsertRows({}, position, position);
    ListboxRow r;
    r.cells.resize(m_columns.size());
    // Texts beyond the last column are dropped; cells without a text stay empty.
    const int given = std::min(static_cast<int>(texts.size()), static_cast<int>(m_columns.size()));
    for (int c = 0; c < given; ++c)
        r.cells[static_cast<size_t>(c)].text = texts[c];
    m_rows.insert(m_rows.begin() + position, std::move(r));
    endInsertRows();
    return position;
}

void ListboxModel::removeRowAt(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void ListboxModel::removeAll()
{
    // A reset makes every persistent index invalid, so selection and current cell are lost; the
    // columns and their headings stay.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ListboxModel::reorder(const std::vector<int>& order)
{
    // order must hold each old row number once, since rows are moved out of their old places. With
    // order {2, 0, 1} old row 2 comes first and newOf becomes {1, 2, 0}, so an index on old row 0
    // moves to row 1.
    const int n = static_cast<int>(m_rows.size());
    if (static_cast<int>(order.size()) != n)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newOf(static_cast<size_t>(n));
    std::vector<ListboxRow> next;
    next.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        next.push_back(std::move(m_rows[static_cast<size_t>(order[static_cast<size_t>(i)])]));
        newOf[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
    }
    m_rows = std::move(next);
    // Read after layoutAboutToBeChanged, as selection models and views may create persistent
    // indexes in answer to that signal.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& idx : from)
        to.append(index(newOf[static_cast<size_t>(idx.row())], idx.column()));
    changePersistentIndexList(from, to);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListboxModel::rowChanged(int row)
{
    // An empty table has no index (0, 0) to name in the signal.
    if (m_rows.empty())
        return;
    if (row < 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    else if (row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void ListboxModel::headingChanged()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
