/*
 * Turns cell texts into row orders and steps the moods list's sort. Each text becomes a key first,
 * then a list of row numbers is sorted by those keys, so callers get a permutation and the cells
 * stay as they are. The functions keep no state: storing a new sort or applying an order is up to
 * the caller.
 */
#include "windows/main/list_sorting.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace ListSorting {

namespace {

constexpr int kLastMoodsColumn = 5;

struct Key {
    std::optional<double> number;
    QString text;
};

Key keyOf(const QString& cell, bool numbers)
{
    Key key;
    bool ok = false;
    const double value = numbers ? cell.trimmed().toDouble(&ok) : 0.0;
    if (ok)
        key.number = value;
    key.text = cell.toCaseFolded();
    return key;
}

// A strict weak ordering: numbers before texts, numbers by value, texts by
// their folded form.
int compareKeys(const Key& a, const Key& b)
{
    // Ascending, "9" comes before "10" by value, and both come before "abc".
    if (a.number && b.number)
        return *a.number < *b.number ? -1 : (*b.number < *a.number ? 1 : 0);
    if (a.number.has_value() != b.number.has_value())
        return a.number ? -1 : 1;
    return QString::compare(a.text, b.text, Qt::CaseSensitive);
}

std::vector<int> sortRows(const QStringList& cells, int direction, int first, bool numbers)
{
    const int n = static_cast<int>(cells.size());
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(n));
    for (const QString& cell : cells)
        keys.push_back(keyOf(cell, numbers));
    std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 0);
    // Without this, an empty list with first = 1 would start the sort past the end.
    if (first >= n)
        return order;
    std::stable_sort(order.begin() + first, order.end(), [&](int a, int b) {
        const int c = compareKeys(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
        // Descending turns the test round instead of reversing the result, which would also
        // reverse equal rows.
        return direction < 0 ? c > 0 : c < 0;
    });
    return order;
}

} // namespace

MoodsSort pressHeading(MoodsSort sort, int column)
{
    if (column < 1 || column > kLastMoodsColumn)
        return sort;
    if (column == sort.column) {
        sort.direction += 1;
        if (sort.direction > 1)
            sort.direction = -1;
    } else {
        // The direction carries over, 0 included: from column 2 at 0, a press on 3 gives column 3,
        // still at 0.
        sort.column = column;
    }
    return sort;
}

MoodsSort checkedSort(int column, int direction)
{
    MoodsSort sort;
    sort.column = column >= 1 && column <= kLastMoodsColumn ? column : -1;
    sort.direction = direction >= -1 && direction <= 1 ? direction : 1;
    return sort;
}

std::vector<int> rowOrder(const QStringList& cells, int direction)
{
    return sortRows(cells, direction, 0, true);
}

std::vector<int> themeOrder(const QStringList& cells, int direction)
{
    return sortRows(cells, direction, 1, false);
}

} // namespace ListSorting
