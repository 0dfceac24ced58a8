#include "accessibility_walk.h"
#include "program_rig.h"

#include "platform/toolbar/toolbar_customize_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// Customize Toolbar's buttons act on the row drawn chosen in its Toolbar
// list, by the keys as by the mouse.

// A named namespace: the file's helpers must not meet a unity batch-mate's
// file-local names.
namespace CustomizeToolbarRows {

void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    AccessibilityWalk::settle();
}

void clickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
    AccessibilityWalk::settle();
}

QPushButton* sheetButton(QWidget* sheet, const char* text)
{
    for (QPushButton* b : sheet->findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String(text))
            return b;
    }
    return nullptr;
}

// The rows a screen reader hears selected: the ones the list draws
// highlighted.
std::vector<int> rowsDrawnChosen(QListWidget* list)
{
    std::vector<int> rows;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    for (int i = 0; iface != nullptr && i < iface->childCount(); ++i) {
        if (QAccessibleInterface* cell = iface->child(i); cell != nullptr && cell->state().selected)
            rows.push_back(i);
    }
    return rows;
}

struct ChooseCase {
    const char* how;
    // Done once Tab has brought the focus into the Toolbar list.
    std::function<void(QListWidget*)> choose;
    int chosen; // the row drawn chosen then; -1: none
};

void PrintTo(const ChooseCase& c, std::ostream* os)
{
    *os << c.how;
}

const std::vector<ChooseCase>& chooseCases()
{
    static const std::vector<ChooseCase> cases {
        { "Tab alone", [](QListWidget*) {}, -1 },
        { "Tab, then Space", [](QListWidget*) { pressKey(Qt::Key_Space); }, 0 },
        { "Tab, then Down", [](QListWidget*) { pressKey(Qt::Key_Down); }, 1 },
        { "a click on the third row", [](QListWidget* list) { clickRow(list, 2); }, 2 },
        { "a click on the third row, then a Ctrl-click on it",
            [](QListWidget* list) {
                clickRow(list, 2);
                clickRow(list, 2, Qt::ControlModifier);
            },
            -1 },
    };
    return cases;
}

class ToolbarRows : public ::testing::TestWithParam<ChooseCase> { };

// Opened from Window > Customize Toolbar..., Tab goes into the Toolbar
// list and a row is chosen (or not) as the case says. Remove and the moves
// are on only for a row drawn chosen, and Space on Remove takes out that
// row; the row that takes its place is then drawn chosen.
TEST_P(ToolbarRows, RemoveTakesOutTheRowDrawnChosen)
{
    const ChooseCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    rig.shell->actions().item(QStringLiteral("WindowCustomizeToolbar"))->trigger();
    AccessibilityWalk::settle();
    auto* sheet = rig.window->findChild<ToolbarCustomizeDialog*>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    QListWidget* list = sheet->toolbarList();
    for (int i = 0; i < 10 && QApplication::focusWidget() != list; ++i)
        pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    c.choose(list);

    const std::vector<int> chosen = rowsDrawnChosen(list);
    EXPECT_EQ(chosen, c.chosen < 0 ? std::vector<int> {} : std::vector<int> { c.chosen });
    QPushButton* remove = sheetButton(sheet, "Remove");
    ASSERT_NE(remove, nullptr);
    const bool one = chosen.size() == 1;
    EXPECT_EQ(remove->isEnabled(), one);
    EXPECT_EQ(sheetButton(sheet, "Move Up")->isEnabled(), one && chosen.front() > 0);
    EXPECT_EQ(sheetButton(sheet, "Move Down")->isEnabled(), one && chosen.front() + 1 < list->count());
    if (!one)
        return;

    QStringList left = sheet->arrangement();
    left.removeAt(chosen.front());
    for (int i = 0; i < 10 && QApplication::focusWidget() != remove; ++i)
        pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), remove);
    pressKey(Qt::Key_Space);
    EXPECT_EQ(sheet->arrangement(), left);
    EXPECT_EQ(rowsDrawnChosen(list), std::vector<int> { std::min(chosen.front(), list->count() - 1) });
    EXPECT_TRUE(remove->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Chosen, ToolbarRows, ::testing::ValuesIn(chooseCases()),
    [](const ::testing::TestParamInfo<ChooseCase>& row) { return std::to_string(row.index); });

} // namespace CustomizeToolbarRows
