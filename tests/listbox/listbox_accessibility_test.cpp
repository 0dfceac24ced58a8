// The list as a screen reader reads it and acts on it: every row counted
// and named as shown through every change of the rows, and each cell's
// actions done as the mouse does them.
#include "listbox_fixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>

#include <functional>
#include <vector>

using namespace ListboxTypes;

namespace {

QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

// What a screen reader reads walking the list's children by index, as it
// does right after hearing of a change, before the list has drawn again:
// one line per child, "?" for a child it cannot get, then Qt's messages.
QString walk(Listbox& list)
{
    g_messages.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepMessage);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
    QStringList lines;
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = iface->child(i);
        lines << (child == nullptr ? QStringLiteral("?") : child->text(QAccessible::Name));
    }
    qInstallMessageHandler(before);
    return (lines + g_messages).join(u'\n');
}

// What the list shows: the heading's captions when it shows, then the cells
// row by row.
QString shown(Listbox& list)
{
    QStringList lines;
    for (int c = 0; list.HasHeading() && c < list.ColumnCount(); ++c)
        lines << list.Heading(c);
    for (int r = 0; r < list.RowCount(); ++r)
        for (int c = 0; c < list.ColumnCount(); ++c)
            lines << list.Cell(r, c);
    return lines.join(u'\n');
}

class ListboxAccessibilityTest : public ListFixture { };

TEST_F(ListboxAccessibilityTest, EveryRowIsCountedAndNamedThroughEveryChange)
{
    struct Change {
        const char* name;
        std::function<void(ListboxPlus&)> apply;
    };
    const Change changes[] = {
        { "filled", [](ListboxPlus&) {} },
        { "a row added",
            [](ListboxPlus& l) {
                l.AddRow(QStringList { QStringLiteral("a"), QStringLiteral("b") });
            } },
        { "sorted",
            [](ListboxPlus& l) {
                l.setColumnSortDirection(0, -1);
                l.setSortedColumn(0);
                l.Sort();
            } },
        { "rows deleted",
            [](ListboxPlus& l) {
                l.RemoveRow(0);
                l.RemoveRow(2);
            } },
        { "filtered, as a search shows its matches",
            [](ListboxPlus& l) {
                l.DeleteAllRows();
                for (const char* t : { "r1c0", "r3c0" })
                    l.AddRow(QStringList { QString::fromLatin1(t), QStringLiteral("x") });
            } },
        { "a row inserted at the top", [](ListboxPlus& l) { l.InsertRow(0, QStringLiteral("top")); } },
        { "a column added", [](ListboxPlus& l) { l.setColumnCount(3); } },
        { "the heading hidden", [](ListboxPlus& l) { l.setHasHeading(false); } },
        { "cell texts changed", [](ListboxPlus& l) { l.setCell(-1, 1, QStringLiteral("p\rq\rr")); } },
        { "emptied", [](ListboxPlus& l) { l.DeleteAllRows(); } },
    };
    ListboxPlus& l = make(5, 2);
    l.setHeading(0, QStringLiteral("Name"));
    l.setHeading(1, QStringLiteral("Time"));
    for (const Change& c : changes) {
        c.apply(l);
        EXPECT_EQ(walk(l).toStdString(), shown(l).toStdString()) << c.name;
    }
}

// A cell its owner draws itself (the playing mood's speaker) reads what is
// drawn there, not the text beneath it; the other cells read their text.
TEST_F(ListboxAccessibilityTest, ACellTheOwnerDrawsReadsWhatIsDrawn)
{
    ListboxPlus& l = make(2, 2, 300, 200, false);
    l.events.CellTextPaint = [](QPainter&, int row, int column, int, int) { return row == 1 && column == 0; };
    l.events.CellDrawnText
        = [](int row, int column) { return row == 1 && column == 0 ? QStringLiteral("Playing") : QString(); };
    const QStringList lines = walk(l).split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], l.Cell(0, 0));
    EXPECT_EQ(lines[2], QStringLiteral("Playing"));
    EXPECT_EQ(lines[3], l.Cell(1, 1));
}

// A cell's actions are the clicks that do them: the same events reach the
// list's owner, in the same order, and leave the list the same.
TEST_F(ListboxAccessibilityTest, CellActionsDoWhatTheirClicksDo)
{
    struct Case {
        const char* name;
        int row;
        int column;
        QString action;
        int clickX; // where the mouse clicks, from the cell's left
    };
    const Case cases[] = {
        { "Press picks the row", 2, 0, QAccessibleActionInterface::pressAction(), 0 },
        { "Press on a check box cell picks the row", 1, 2, QAccessibleActionInterface::pressAction(), 20 },
        { "Toggle ticks the box", 1, 2, QAccessibleActionInterface::toggleAction(), 9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log[2];
        QString state[2];
        for (int way = 0; way < 2; ++way) {
            ListboxPlus& l = make(4, 3);
            l.setColumnType(2, TypeCheckbox);
            l.events.MouseDown = [&, way](int, int) {
                log[way] << QStringLiteral("down");
                return false;
            };
            l.events.Change = [&, way] { log[way] << QStringLiteral("change %1").arg(list->ListIndex()); };
            l.events.CellAction = [&, way](int row, int column) {
                log[way] << QStringLiteral("action %1 %2").arg(row).arg(column);
            };
            QObject::connect(&l, &Listbox::cellCheckToggled, [&, way](int row, int column, bool on) {
                log[way] << QStringLiteral("toggled %1 %2 %3").arg(row).arg(column).arg(on);
            });
            if (way == 0) {
                click(cellPoint(c.row, c.column, c.clickX));
            } else {
                QAccessibleInterface* cell
                    = QAccessible::queryAccessibleInterface(&l)->tableInterface()->cellAt(c.row, c.column);
                ASSERT_NE(cell, nullptr);
                ASSERT_TRUE(cell->actionInterface()->actionNames().contains(c.action));
                cell->actionInterface()->doAction(c.action);
                EXPECT_TRUE(log[way].isEmpty()) << "acted on only after the screen reader's call returned";
                QApplication::processEvents();
            }
            state[way] = QStringLiteral("selected %1, checks %2%3%4, candidate %5 %6")
                             .arg(l.ListIndex())
                             .arg(l.CellCheck(0, 2))
                             .arg(l.CellCheck(1, 2))
                             .arg(l.CellCheck(2, 2))
                             .arg(l.editCandidateRow())
                             .arg(l.editCandidateColumn());
            l.clickTimer()->StopTiming();
        }
        EXPECT_FALSE(log[0].isEmpty());
        EXPECT_EQ(log[1].join(u'\n').toStdString(), log[0].join(u'\n').toStdString());
        EXPECT_EQ(state[1].toStdString(), state[0].toStdString());
    }
}

// A screen reader choosing a row, or letting one go, is the click that
// does it: a plain click in a single-choice list, a Ctrl-click where many
// rows can be chosen. The owner hears the same and the same rows end chosen.
TEST_F(ListboxAccessibilityTest, ChoosingRowsIsClickingThem)
{
    struct Case {
        const char* name;
        bool many;
        std::vector<int> chosenBefore;
        int row;
        bool on;
    };
    const Case cases[] = {
        { "one list: choose a row", false, { 1 }, 3, true },
        { "many list: add a row", true, { 1 }, 3, true },
        { "many list: let a row go", true, { 1, 3 }, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log[2];
        QString chosen[2];
        for (int way = 0; way < 2; ++way) {
            ListboxPlus& l = make(5, 2);
            if (c.many)
                l.setSelectionType(Listbox::SelectionMultiple);
            for (const int r : c.chosenBefore)
                l.setSelected(r, true);
            l.events.MouseDown = [&, way](int, int) {
                log[way] << QStringLiteral("down");
                return false;
            };
            l.events.Change = [&, way] { log[way] << QStringLiteral("change %1").arg(list->ListIndex()); };
            if (way == 0) {
                click(cellPoint(c.row, 0, 0), Qt::LeftButton, c.many ? Qt::ControlModifier : Qt::NoModifier);
            } else {
                QAccessibleTableInterface* table
                    = QAccessible::queryAccessibleInterface(&l)->tableInterface();
                EXPECT_TRUE(c.on ? table->selectRow(c.row) : table->unselectRow(c.row));
                EXPECT_TRUE(log[way].isEmpty()) << "acted on only after the screen reader's call returned";
                QApplication::processEvents();
            }
            for (int r = 0; r < l.RowCount(); ++r)
                chosen[way] += l.Selected(r) ? u'x' : u'.';
            l.clickTimer()->StopTiming();
        }
        EXPECT_FALSE(log[0].isEmpty());
        EXPECT_EQ(log[1].join(u'\n').toStdString(), log[0].join(u'\n').toStdString());
        EXPECT_EQ(chosen[1].toStdString(), chosen[0].toStdString());
    }
    ListboxPlus& l = make(3, 1);
    l.setSelected(1, true);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&l)->tableInterface()->unselectRow(1))
        << "a single-choice list lets a row go only for another";
}

// Edit opens the editor two clicks open, without their wait; it is offered
// only where the list edits on clicks.
TEST_F(ListboxAccessibilityTest, EditOpensTheCellsEditorWhereClicksWould)
{
    ListboxPlus& l = make(4, 3);
    l.firstEditCol = 1;
    l.lastEditCol = 1;
    l.CellCol = 1;
    l.setCellType(3, 1, TypeNormal);
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&l)->tableInterface();
    const auto actions
        = [&](int row, int column) { return table->cellAt(row, column)->actionInterface()->actionNames(); };
    EXPECT_FALSE(actions(2, 0).contains(ControlAccessibility::editCellAction())) << "not an edit column";
    EXPECT_FALSE(actions(3, 1).contains(ControlAccessibility::editCellAction())) << "a plain cell";
    ASSERT_TRUE(actions(2, 1).contains(ControlAccessibility::editCellAction()));
    EXPECT_TRUE(table->cellAt(2, 1)->state().editable);

    table->cellAt(2, 1)->actionInterface()->doAction(ControlAccessibility::editCellAction());
    QApplication::processEvents();
    ASSERT_NE(l.ActiveCell(), nullptr);
    EXPECT_EQ(l.ListIndex(), 2);
    EXPECT_EQ(l.editorRow(), 2);
    EXPECT_EQ(l.editorColumn(), 1);
    EXPECT_EQ(l.ActiveCell()->selectedText(), QStringLiteral("r2c1"));
    EXPECT_TRUE(l.editingCell);
}

} // namespace
