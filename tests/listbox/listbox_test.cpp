// The list layer under the program's lists: width texts, cells, sorting by
// the heading, accessibility and literal texts.
#include "controls/listbox/column_widths.h"
#include "listbox_fixture.h"

#include <ostream>

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QContextMenuEvent>
#include <QMenu>

using namespace ListboxTypes;

struct WidthCase {
    const char* text;
    int columns;
    int available;
    QList<int> expected;
    friend void PrintTo(const WidthCase& c, std::ostream* os) { *os << '"' << c.text << "\" on " << c.available; }
};

// The widths are computed from the text and two numbers alone, so no list is shown.
class ColumnWidthsTest : public ::testing::TestWithParam<WidthCase> { };

TEST_P(ColumnWidthsTest, GivesEachColumnItsWidth)
{
    const WidthCase& c = GetParam();
    EXPECT_EQ(ColumnWidthsActual(QString::fromLatin1(c.text), c.columns, c.available), c.expected) << c.text;
}

// Fixed widths and percentages are taken first and stars share the rest by weight: 40% of 200 is
// 80, leaving 120, and "2*,*" splits 300 into 200 and 100. Columns without an entry count as equal
// shares: "50" on 250 leaves 200 for two columns, 100 each.
INSTANTIATE_TEST_SUITE_P(Texts, ColumnWidthsTest,
    ::testing::Values(WidthCase { "*,35", 2, 200, { 165, 35 } }, WidthCase { "40%, *", 2, 200, { 80, 120 } },
        WidthCase { "2*,*", 2, 300, { 200, 100 } }, WidthCase { "", 3, 300, { 100, 100, 100 } },
        WidthCase { "50", 3, 250, { 50, 100, 100 } },
        // Fixed columns wider than the list leave the star column at 0, never below.
        WidthCase { "500,*", 2, 200, { 500, 0 } }));

using ListboxLayerTest = ListFixture;

TEST_F(ListboxLayerTest, ColumnTextOfRowMinusOneCoversEveryRow)
{
    ListboxPlus& l = make(3, 2);
    // Row -1 stands for the whole column, joined by carriage returns, and column -1 for the whole
    // row, joined by tabs.
    EXPECT_EQ(l.Cell(-1, 1), QStringLiteral("r0c1\rr1c1\rr2c1"));
    EXPECT_EQ(l.Cell(1, -1), QStringLiteral("r1c0\tr1c1"));
    // Two values for three rows fill rows 0 and 1; row 2 keeps its text and is not cleared.
    l.setCell(-1, 0, QStringLiteral("a\rb"));
    EXPECT_EQ(l.Cell(0, 0), QStringLiteral("a"));
    EXPECT_EQ(l.Cell(1, 0), QStringLiteral("b"));
    EXPECT_EQ(l.Cell(2, 0), QStringLiteral("r2c0"));
}

TEST_F(ListboxLayerTest, CellsOutsideTheListAreIgnored)
{
    ListboxPlus& l = make(2, 2);
    // Writes outside the two rows must neither fail nor add rows, and reads there give an empty
    // text, an unchecked box and an invalid tag.
    l.setCell(5, 0, QStringLiteral("x"));
    l.setCellCheck(-3, 1, true);
    l.setCellTag(2, 0, 7);
    l.setRowPicture(9, QImage(4, 4, QImage::Format_ARGB32));
    EXPECT_EQ(l.Cell(5, 0), QString());
    EXPECT_FALSE(l.CellCheck(-3, 1));
    EXPECT_FALSE(l.CellTag(2, 0).isValid());
    EXPECT_EQ(l.RowCount(), 2);
    l.RemoveRow(4);
    EXPECT_EQ(l.RowCount(), 2);
}

TEST_F(ListboxLayerTest, HeadingClicksSortAndTurnTheDirection)
{
    ListboxPlus& l = make(0, 2);
    for (const char* t : { "beta", "Alpha", "gamma" })
        l.AddRow(QStringList { QString::fromLatin1(t), QString() });
    l.setListIndex(2); // "gamma" stays selected through the sort
    QHeaderView* h = l.header();
    const QPoint onFirst(h->sectionPosition(0) + 5, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, onFirst);
    EXPECT_EQ(l.Cell(-1, 0), QStringLiteral("Alpha\rbeta\rgamma"));
    // "gamma" happens to be last both before and after this sort. The second click shows that the
    // selection follows the row, which moves from 2 to 0.
    EXPECT_EQ(l.ListIndex(), 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, onFirst);
    EXPECT_EQ(l.Cell(-1, 0), QStringLiteral("gamma\rbeta\rAlpha"));
    EXPECT_EQ(l.ListIndex(), 0);
}

TEST_F(ListboxLayerTest, CompareHookAndHeaderPressedDecide)
{
    ListboxPlus& l = make(0, 1);
    for (const char* t : { "10", "9", "100" })
        l.AddRow(QString::fromLatin1(t));
    // The sign of the result orders the two rows, and returning true makes it count. Compared as
    // texts, "10" and "100" would come before "9".
    l.events.CompareRows = [&](int a, int b, int column, int& result) {
        result = l.Cell(a, column).toInt() - l.Cell(b, column).toInt();
        return true;
    };
    l.setSortedColumn(0);
    l.Sort();
    EXPECT_EQ(l.Cell(-1, 0), QStringLiteral("9\r10\r100"));

    // Returning true keeps the click from sorting, so neither the rows nor the direction of the
    // sort indicator may change.
    l.events.HeaderPressed = [](int) { return true; };
    QTest::mouseClick(l.header()->viewport(), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(l.Cell(-1, 0), QStringLiteral("9\r10\r100"));
    EXPECT_EQ(l.header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(ListboxLayerTest, AccessibleTableReportsCellsAndCheckStates)
{
    ListboxPlus& l = make(3, 3);
    l.setColumnType(2, TypeCheckbox);
    l.setCellCheck(1, 2, true);
    l.setCell(0, 1, QStringLiteral("&Save <b>now</b>"));
    // Qt owns the interface and keeps it in its cache, so the test must not delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&l);
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 3);
    QAccessibleInterface* cell = table->cellAt(0, 1);
    ASSERT_NE(cell, nullptr);
    // Shown literally: no mnemonic, no markup.
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("&Save <b>now</b>"));
    QAccessibleInterface* box = table->cellAt(1, 2);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->state().checkable);
    EXPECT_TRUE(box->state().checked);
    // Row 2 was never checked, so the state has to come from the cell itself and not from its
    // column.
    EXPECT_FALSE(table->cellAt(2, 2)->state().checked);
}

TEST_F(ListboxLayerTest, ContextualMenuIsBuiltByTheOwnerAndReportsTheChoice)
{
    ListboxPlus& l = make(3, 2);
    QPoint asked;
    // The owner fills the menu and returns true to have it shown.
    l.events.ConstructContextualMenu = [&](QMenu& menu, int x, int y) {
        asked = QPoint(x, y);
        menu.addAction(QStringLiteral("Delete"));
        return true;
    };
    QString chosen;
    l.events.ContextualMenuAction = [&](QAction* action) {
        chosen = action->text();
        return true;
    };
    // The runner stands in for showing the menu, which would block the test, and picks its first
    // action. value(0) gives null if the menu is empty.
    Listbox::setMenuRunner([](QMenu& menu, const QPoint&) { return menu.actions().value(0); });
    const QPoint vp(30, 25);
    QContextMenuEvent e(QContextMenuEvent::Mouse, vp, l.viewport()->mapToGlobal(vp));
    QApplication::sendEvent(l.viewport(), &e);
    EXPECT_EQ(chosen, QStringLiteral("Delete"));
    // The viewport starts below the heading, so the list's y is the viewport's 25 plus the heading
    // height.
    EXPECT_EQ(asked, QPoint(30, 25 + l.HeaderHeight())) << "in the list's own coordinates";
}

TEST_F(ListboxLayerTest, KeysAndDragsOnAnEmptyListDoNothing)
{
    ListboxPlus& l = make(0, 3);
    // With no rows, wrapping and paging have no row to land on, so the index must stay at -1.
    for (Qt::Key k : { Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown })
        QTest::keyClick(&l, k);
    EXPECT_EQ(l.ListIndex(), -1);
    QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(l.ListIndex(), -1);
    // Row 0 does not exist here, so the deletion is refused with -1. The three calls after it must
    // also cope with having no rows.
    EXPECT_EQ(l.DeleteRow(0), -1);
    l.HiliteRow(0);
    l.setRowInMiddle();
    l.refreshCell();
    EXPECT_EQ(l.ScrollPosition(), 0);
}
