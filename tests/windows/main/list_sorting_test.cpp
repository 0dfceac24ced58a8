/*
 * Checks the rules for sorting the moods and themes lists with plain values, so no window is
 * opened. A heading press or a stored pair yields a column and a direction (1 ascending, -1
 * descending, 0 unsorted). The ordering functions take a direction with the cell texts of one
 * column and return row numbers, not texts, so each expected list reads as positions in the cells
 * above it.
 */
#include "windows/main/list_sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using ListSorting::MoodsSort;

namespace {

TEST(ListSortingTest, HeadingPressesFollowTheCycle)
{
    struct Case {
        MoodsSort from;
        int column;
        MoodsSort to;
    };
    // Only a press on the column already sorted steps the direction. The first run follows the
    // same rule: column -1 differs from 1, so the starting direction 1 is kept.
    const Case cases[] = {
        { { -1, 1 }, 1, { 1, 1 } }, // first run: the first press sorts ascending
        { { 1, 1 }, 1, { 1, -1 } }, // then descending
        { { 1, -1 }, 1, { 1, 0 } }, // then the order stays, unsorted
        { { 1, 0 }, 1, { 1, 1 } }, // then ascending again
        { { 1, -1 }, 3, { 3, -1 } }, // another column keeps the direction
        { { 1, 0 }, 4, { 4, 0 } }, // ... also none
        { { 2, 1 }, 0, { 2, 1 } }, // the speaker column changes nothing
        { { 2, 1 }, 6, { 2, 1 } }, // nor a column beyond the list
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListSorting::pressHeading(c.from, c.column), c.to) << c.from.column << "," << c.from.direction << " press " << c.column;
}

TEST(ListSortingTest, AStoredSortOutsideTheListLeavesItUnsorted)
{
    struct Case {
        int column, direction;
        MoodsSort sort;
    };
    // Column and direction are checked apart: a bad column becomes -1 and keeps its direction,
    // while a bad direction becomes 1, even -2, and keeps its column.
    const Case cases[] = {
        { 3, -1, { 3, -1 } },
        { 0, 1, { -1, 1 } },
        { 6, 1, { -1, 1 } },
        { -7, 0, { -1, 0 } },
        { 2, 9, { 2, 1 } },
        { 5, -2, { 5, 1 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListSorting::checkedSort(c.column, c.direction), c.sort) << c.column << "," << c.direction;
}

TEST(ListSortingTest, NumbersSortAsNumbersTextsWithoutCaseAndEqualRowsKeepTheirOrder)
{
    const QStringList cells { "b", "10", "Ab", "9", "ab", "x", "9" };
    EXPECT_EQ(ListSorting::rowOrder(cells, 1), (std::vector<int> { 3, 6, 1, 2, 4, 0, 5 }));
    // Descending is not the ascending list reversed: the equal rows 2 and 4, and 3 and 6, keep
    // their input order both ways.
    EXPECT_EQ(ListSorting::rowOrder(cells, -1), (std::vector<int> { 5, 0, 2, 4, 1, 3, 6 }));
}

TEST(ListSortingTest, TheOrderIsAnOrderingWhateverTheStartingOrder)
{
    // A comparison that is no ordering gives different results for
    // shuffles of the same cells (or reads out of range); ours never does.
    QStringList cells { "01:30", "not set", "7", "Sea", "sea", "", "-2", "1e3", "Rain", "00:00", " 7" };
    // Compares folded texts, not row numbers, because ties such as "Sea" and "sea" come out in
    // whatever order the shuffle left them.
    const auto sortedTexts = [](const QStringList& list, int direction) {
        QStringList out;
        for (int row : ListSorting::rowOrder(list, direction))
            out << list.at(row).toCaseFolded().trimmed();
        return out;
    };
    const QStringList ascending = sortedTexts(cells, 1);
    const QStringList descending = sortedTexts(cells, -1);
    // The fixed seed makes a failing shuffle repeatable.
    std::mt19937 random(7);
    for (int i = 0; i < 50; ++i) {
        std::shuffle(cells.begin(), cells.end(), random);
        EXPECT_EQ(sortedTexts(cells, 1), ascending);
        EXPECT_EQ(sortedTexts(cells, -1), descending);
    }
    EXPECT_TRUE(ListSorting::rowOrder({}, 1).empty());
}

TEST(ListSortingTest, AllMoodsStaysFirstAndCountsCompareAsText)
{
    const QStringList names { "All Moods", "Relaxing", "Chimes & Bells", "melancholy", "Zen" };
    EXPECT_EQ(ListSorting::themeOrder(names, 1), (std::vector<int> { 0, 2, 3, 1, 4 }));
    EXPECT_EQ(ListSorting::themeOrder(names, -1), (std::vector<int> { 0, 4, 1, 3, 2 }));
    const QStringList counts { "37", "9", "10", "4" };
    // As text "10" < "4" < "9", giving rows 2, 3, 1; row 0 stays first whatever it holds, here
    // "37".
    EXPECT_EQ(ListSorting::themeOrder(counts, 1), (std::vector<int> { 0, 2, 3, 1 }));
    EXPECT_EQ(ListSorting::themeOrder({ "All Moods" }, -1), (std::vector<int> { 0 }));
}

} // namespace
