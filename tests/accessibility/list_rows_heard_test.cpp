#include "accessibility_walk.h"
#include "keyboard_walk.h"
#include "program_rig.h"
#include "program_windows.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QMetaEnum>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// The program's lists as a screen reader reads their rows, the keys going
// as a person's do: Orca reads a row the arrows come to as the names of its
// cells, one after the other, and says no check box's state among them, so
// a row's marks must be in those names.

namespace RowsHeard {

using namespace AccessibilityWalk;
using namespace KeyboardAlone;

// A row read as Orca reads the row the keys are at: the name of each cell
// that has words, in order, and of those in view alone (a cell scrolled
// out of view sideways it passes over).
QString rowRead(QAccessibleTableInterface* table, int row, bool inViewAlone = false)
{
    QStringList said;
    for (int c = 0; c < table->columnCount(); ++c) {
        QAccessibleInterface* cell = table->cellAt(row, c);
        if (cell == nullptr || (inViewAlone && cell->state().offscreen))
            continue;
        const QString name = cell->text(QAccessible::Name).simplified();
        if (name.contains(QRegularExpression(QStringLiteral("\\w"))))
            said << name;
    }
    return said.join(QStringLiteral(". "));
}

void tabTo(QWidget* list)
{
    for (int i = 0; i < 200 && QApplication::focusWidget() != list; ++i)
        key(Qt::Key_Tab);
}

// ---- A row says its marks that are on ---------------------------------------------

enum class Toggle { CtrlSpace, Action };

struct MarkCase {
    const char* window;
    int page;
    const char* list;
    const char* nameColumn; // the heading of the column that names the rows
    const char* checkColumn; // the heading of the check box column
    const char* said; // the mark's words when it is on
    Toggle toggle; // how a person ticks the row's mark
};

void PrintTo(const MarkCase& c, std::ostream* os)
{
    *os << c.window << ", " << c.list;
}

class RowMarks : public ::testing::TestWithParam<MarkCase> { };

// Every row read says its mark's words once where the mark is ticked and
// never where it is not, also as Down comes to it; a person ticks the mark
// of a row, and the row read again (Up, Down) says the new state, once;
// the check box alone says its own state, not the row's mark words.
TEST_P(RowMarks, AreSaidOnceInTheRowsOwnReading)
{
    const MarkCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, c.page);
    ASSERT_NE(window, nullptr);
    auto* list = qobject_cast<QAbstractItemView*>(control(window, QString::fromUtf8(c.list)));
    ASSERT_NE(list, nullptr) << c.list;
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(list)->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_GT(table->rowCount(), 1);
    const int named = columnHeaded(table, c.nameColumn);
    const int marked = columnHeaded(table, c.checkColumn);
    ASSERT_GE(named, 0) << c.nameColumn;
    ASSERT_GE(marked, 0) << c.checkColumn;
    const QString said = QString::fromUtf8(c.said);
    const auto ticked = [table, marked](int row) { return table->cellAt(row, marked)->state().checked; };
    for (int r = 0; r < table->rowCount(); ++r)
        EXPECT_EQ(rowRead(table, r).count(said), ticked(r) ? 1 : 0) << r << ": " << qPrintable(rowRead(table, r));
    tabTo(list);
    ASSERT_EQ(QApplication::focusWidget(), list);
    key(Qt::Key_Home);
    reader.forget();
    key(Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 1);
    ASSERT_FALSE(reader.focusTold().isEmpty());
    const bool before = ticked(1);
    EXPECT_EQ(reader.focusTold().last().count(said), before ? 1 : 0) << qPrintable(reader.focusTold().last());
    if (c.toggle == Toggle::CtrlSpace) {
        key(Qt::Key_Space, Qt::ControlModifier);
    } else {
        QAccessibleActionInterface* box = table->cellAt(1, marked)->actionInterface();
        ASSERT_NE(box, nullptr);
        box->doAction(QAccessibleActionInterface::toggleAction());
        settle();
    }
    ASSERT_EQ(ticked(1), !before);
    EXPECT_EQ(labelOrName(table->cellAt(1, marked)).count(said), 0)
        << qPrintable(labelOrName(table->cellAt(1, marked)));
    // A reader that keeps the names it read is told the row's new one.
    EXPECT_EQ(reader.nameChangesTo(table->cellAt(1, named)->text(QAccessible::Name)), 1);
    reader.forget();
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 1);
    ASSERT_FALSE(reader.focusTold().isEmpty());
    // Told at the cell the keys are at: the row's name after Ctrl+Space, the
    // check box where the toggle chose it as a click does.
    QAccessibleInterface* at = table->cellAt(1, c.toggle == Toggle::CtrlSpace ? named : marked);
    EXPECT_EQ(reader.focusTold().last(), roleName(at) + QStringLiteral(": ") + at->text(QAccessible::Name));
    if (c.toggle == Toggle::CtrlSpace) {
        EXPECT_EQ(reader.focusTold().last().count(said), before ? 0 : 1) << qPrintable(reader.focusTold().last());
    }
    EXPECT_EQ(rowRead(table, 1, true).count(said), before ? 0 : 1) << qPrintable(rowRead(table, 1, true));
    EXPECT_TRUE(reader.warnings().isEmpty()) << qPrintable(reader.warnings().join(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(Lists, RowMarks,
    ::testing::Values(
        MarkCase { "main window", -1, "Moods List", "Mood Name", "Timer", "Timer on", Toggle::CtrlSpace },
        MarkCase { "mood editor", 1, "Note patterns", "Pattern Names", "#2", "#2 on", Toggle::Action },
        MarkCase { "mood editor", 2, "Soundfiles", "Soundfiles", "\u2713 ", "checked", Toggle::CtrlSpace },
        MarkCase { "picture list", -1, "Pictures", "Picture Name", "Timer", "Timer on", Toggle::CtrlSpace }),
    [](const ::testing::TestParamInfo<MarkCase>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_') + QString::fromLatin1(row.param.list);
        return name.replace(u' ', u'_').toStdString();
    });

// ---- A row the keys come to is read from its name -------------------------------

struct ArrivalCase {
    const char* window;
    const char* list;
    const char* nameColumn;
};

void PrintTo(const ArrivalCase& c, std::ostream* os)
{
    *os << c.window << ", " << c.list;
}

class RowByTab : public ::testing::TestWithParam<ArrivalCase> { };

// Tab comes to a list from a control that is no cell: Orca reads the whole
// row the focus is told at, cell by cell in the table's order. The focus is
// told at the highlighted row's name, and that row is read from its name,
// not from a mark before it ("Playing. Bells at Evening", "Showing. 01:00.
// Red").
TEST_P(RowByTab, IsReadFromTheRowsName)
{
    const ArrivalCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, c.window, -1);
    ASSERT_NE(window, nullptr);
    auto* list = qobject_cast<QAbstractItemView*>(control(window, QString::fromUtf8(c.list)));
    ASSERT_NE(list, nullptr) << c.list;
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(list)->tableInterface();
    ASSERT_NE(table, nullptr);
    const int named = columnHeaded(table, c.nameColumn);
    ASSERT_GE(named, 0) << c.nameColumn;
    for (int i = 0; i < 200 && QApplication::focusWidget() != list; ++i) {
        reader.forget();
        key(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), list);
    const QList<int> highlighted = table->selectedRows();
    ASSERT_FALSE(highlighted.isEmpty());
    const int row = highlighted.first();
    QAccessibleInterface* nameCell = table->cellAt(row, named);
    const QString name = nameCell->text(QAccessible::Name);
    ASSERT_FALSE(reader.focusTold().isEmpty());
    EXPECT_EQ(reader.focusTold().last(), roleName(nameCell) + QStringLiteral(": ") + name);
    EXPECT_TRUE(rowRead(table, row, true).startsWith(name)) << qPrintable(rowRead(table, row, true));
}

// The playing mood's row, and the picture shown first.
INSTANTIATE_TEST_SUITE_P(Lists, RowByTab,
    ::testing::Values(ArrivalCase { "main window", "Moods List", "Mood Name" },
        ArrivalCase { "picture list", "Pictures", "Picture Name" }),
    [](const ::testing::TestParamInfo<ArrivalCase>& row) {
        QString name = QString::fromLatin1(row.param.window) + QLatin1Char('_') + QString::fromLatin1(row.param.list);
        return name.replace(u' ', u'_').toStdString();
    });

// ---- The side arrows leave the keys at the row's name ----------------------------

// Left and Right do nothing in the Moods List, whose columns are wider than
// it shows: after them, the keys leave the list (Shift+Tab) and come back
// (Tab); the reader is told the focus at the mood's name, and reads the row
// with it (a cell scrolled out of view sideways it would leave out).
TEST(SideArrows, LeaveTheNextReturnAtTheMoodsName)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    ScreenReader reader;
    QWidget* window = openInFront(rig, "main window", -1);
    ASSERT_NE(window, nullptr);
    auto* list = qobject_cast<QAbstractItemView*>(control(window, QStringLiteral("Moods List")));
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(list)->tableInterface();
    ASSERT_NE(table, nullptr);
    const int named = columnHeaded(table, "Mood Name");
    ASSERT_GE(named, 0);
    tabTo(list);
    ASSERT_EQ(QApplication::focusWidget(), list);
    key(Qt::Key_Home);
    key(Qt::Key_Down);
    const int row = list->currentIndex().row();
    ASSERT_EQ(row, 1);
    for (const int side : { Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left }) {
        key(side);
        EXPECT_EQ(list->currentIndex().row(), row);
    }
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_NE(QApplication::focusWidget(), list);
    reader.forget();
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    QAccessibleInterface* nameCell = table->cellAt(row, named);
    ASSERT_FALSE(reader.focusTold().isEmpty());
    EXPECT_EQ(reader.focusTold().last(), roleName(nameCell) + QStringLiteral(": ") + nameCell->text(QAccessible::Name));
    EXPECT_TRUE(rowRead(table, row, true).contains(nameCell->text(QAccessible::Name)))
        << qPrintable(rowRead(table, row, true));
}

} // namespace RowsHeard
