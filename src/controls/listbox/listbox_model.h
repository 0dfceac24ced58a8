#pragma once

#include <QAbstractTableModel>
#include <QImage>
#include <QString>
#include <QVariant>

#include <vector>

// Cell types as the list knows them: a cell of type 0 takes its column's
// type; type 1 is plain text that never edits; type 2 is a check box with
// text. A column of type 0 is editable text.
namespace ListboxTypes {
inline constexpr int TypeDefault = 0;
inline constexpr int TypeNormal = 1;
inline constexpr int TypeCheckbox = 2;
// Alignments of cells and columns; a cell of 0 takes its column's.
inline constexpr int AlignDefault = 0;
inline constexpr int AlignLeft = 1;
inline constexpr int AlignCenter = 2;
inline constexpr int AlignRight = 3;
} // namespace ListboxTypes

struct ListboxCell {
    QString text;
    QVariant tag;
    int type = ListboxTypes::TypeDefault;
    int alignment = ListboxTypes::AlignDefault;
    bool checked = false;
    bool bold = false;
};

struct ListboxRow {
    std::vector<ListboxCell> cells; // always one per column
    QImage picture; // shown before the text of column 0; null for none
};

struct ListboxColumn {
    QString heading;
    int type = ListboxTypes::TypeDefault;
    int alignment = ListboxTypes::AlignDefault;
};

// The rows and columns of one Listbox. Rows and columns count from 0; every
// accessor ignores (or answers a neutral value for) a cell outside the table,
// so a stale row number from an owner never reaches memory. Main thread only.
class ListboxModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListboxModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool contains(int row, int column) const;
    void setColumnCount(int count);
    ListboxColumn& column(int column) { return m_columns[static_cast<size_t>(column)]; }
    const ListboxColumn& column(int column) const { return m_columns[static_cast<size_t>(column)]; }
    ListboxRow& row(int row) { return m_rows[static_cast<size_t>(row)]; }
    const ListboxRow& row(int row) const { return m_rows[static_cast<size_t>(row)]; }
    ListboxCell& cell(int row, int column) { return m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)]; }
    const ListboxCell& cell(int row, int column) const
    {
        return m_rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
    }

    // The type and alignment in force: the cell's own, else its column's.
    int effectiveType(int row, int column) const;
    int effectiveAlignment(int row, int column) const;

    // Inserts a row before position (clamped to 0..rowCount) whose first
    // cells hold texts; returns its row number.
    int insertRow(int position, const QStringList& texts);
    void removeRowAt(int row);
    void removeAll();
    // Puts the rows in the order given: order[i] is the old number of the row
    // that becomes row i. Selections and the current row follow their rows.
    void reorder(const std::vector<int>& order);

    // Tells the views that row (or the whole table for -1) must be drawn again.
    void rowChanged(int row);
    void headingChanged();

private:
    std::vector<ListboxRow> m_rows;
    std::vector<ListboxColumn> m_columns;
};
