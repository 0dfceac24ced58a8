#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// How the main window's two lists sort by a column: the moods list's press
// cycle on its headings, the order of rows by a column's texts, and the
// themes list's order with "All Moods" kept first. Pure functions.
namespace ListSorting {

// The moods list's sort: a column (1..5, -1 for none) and one direction
// for the list (1 ascending, -1 descending, 0 the theme's own order).
struct MoodsSort {
    int column = -1;
    int direction = 1;
    bool operator==(const MoodsSort&) const = default;
};

// A press on heading `column`: the same column steps the direction 1, -1,
// 0, 1 ...; another column becomes the sort column in the direction last
// used. Column 0 (the speaker) changes nothing.
MoodsSort pressHeading(MoodsSort sort, int column);

// A stored sort read back: a column outside 1..5 leaves the list unsorted
// (column -1), a direction outside -1..1 sorts ascending.
MoodsSort checkedSort(int column, int direction);

// The order of the rows by their texts in one column: result[i] is the row
// that comes i-th. Two texts that both read as numbers compare as numbers,
// others as text without regard to case; equal texts keep their order, so
// the order is the same whichever way the texts were before. Direction < 0
// sorts descending (equal rows still in their order).
std::vector<int> rowOrder(const QStringList& cells, int direction);

// The themes list's order by the texts of one column, always compared as
// text (so a count of 10 comes before one of 9): row 0 ("All Moods") stays
// first in either direction.
std::vector<int> themeOrder(const QStringList& cells, int direction);

} // namespace ListSorting
