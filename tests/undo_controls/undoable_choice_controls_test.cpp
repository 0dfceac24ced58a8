/*
 * Drives a check box, a radio group, a popup menu and a list button with simulated clicks and keys
 * and checks what reaches the window's undo stack. Each test registers its control with the window
 * under a name, which becomes part of the menu text, then acts as the user and replays the entries
 * with Undo and Redo. Undone entries stay in the stack's list, so an unchanged count after a
 * replay shows that the replay recorded nothing of its own.
 */
#include "undo/controls/undoable_choice_controls.h"
#include "undo_test_window.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ChoiceTest : public ::testing::Test {
protected:
    void SetUp() override { window.show(); }
    size_t count() const { return window.stack.actions().size(); }

    UndoTestWindow window;
};

} // namespace

TEST_F(ChoiceTest, CheckBoxRecordsClicksAndKeysButNotTheProgram)
{
    UndoableCheckBox box(QStringLiteral("Use Finger"), &window);
    window.records(&box, QStringLiteral("Use Finger"));
    box.show();
    std::vector<std::string> order;
    QObject::connect(&box, &UndoableCheckBox::Modified, &box, [&] { order.push_back("Modified"); });
    QObject::connect(&box, &UndoableCheckBox::Action, &box,
        [&] { order.push_back(box.userChecked ? "user" : "program"); });

    QTest::mouseClick(&box, Qt::LeftButton);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(count(), 2U);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(window.stack.undoMenuText(), QStringLiteral("Undo Use Finger Checkbox"));

    box.setChecked(true); // the program: reaches the owner, records nothing
    EXPECT_EQ(count(), 2U);
    // Each user change sends Modified before Action, so the entry is recorded before the owner
    // reacts. The program's change adds a lone Action.
    EXPECT_EQ(order, (std::vector<std::string> { "Modified", "user", "Modified", "user", "program" }));

    // This puts the box back to the state the second entry left, so the first Undo goes from
    // unchecked to checked and the next one back to unchecked.
    box.setChecked(false);
    window.stack.Undo();
    EXPECT_TRUE(box.isChecked());
    window.stack.Undo();
    EXPECT_FALSE(box.isChecked());
    window.stack.Redo();
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(count(), 2U);
}

TEST_F(ChoiceTest, RadioButtonsRecordThroughTheirGroupBox)
{
    UndoableGroupBox group(QStringLiteral("Mode"), &window);
    window.records(&group, QStringLiteral("Mode"));
    UndoableRadioButton a(QStringLiteral("A"), &group);
    UndoableRadioButton b(QStringLiteral("B"), &group);
    b.move(0, 30);
    group.resize(200, 80);
    group.show();
    a.setChecked(true); // the program's start
    // The group has to learn the starting button after the program has set it, or the first click
    // would have no earlier button to go back to.
    group.initButtons(&a);
    EXPECT_EQ(count(), 0U);

    QTest::mouseClick(&a, Qt::LeftButton, {}, QPoint(5, 5)); // already selected
    EXPECT_EQ(count(), 0U);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(window.stack.undoMenuText(), QStringLiteral("Undo Mode Radio Button"));
    EXPECT_TRUE(b.isChecked());

    window.stack.Undo();
    EXPECT_TRUE(a.isChecked());
    EXPECT_EQ(group.selectedBefore(), &a);
    window.stack.Redo();
    EXPECT_TRUE(b.isChecked());
    EXPECT_EQ(count(), 1U);

    // A button whose parent records nothing still tells its owner.
    QWidget plain(&window);
    UndoableRadioButton lone(QStringLiteral("Lone"), &plain);
    plain.show();
    QSignalSpy action(&lone, &UndoableRadioButton::Action);
    QTest::mouseClick(&lone, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(count(), 1U);
}

TEST_F(ChoiceTest, PopupMenuRecordsKeysAndClicksNotProgramChanges)
{
    UndoablePopupMenu menu(&window);
    window.records(&menu, QStringLiteral("Instrument"));
    menu.addItems({ "Piano", "Harp", "Flute" });
    menu.show();
    menu.setCurrentIndex(1); // program
    menu.initUndo(1);
    EXPECT_EQ(count(), 0U);

    menu.setFocus();
    QTest::keyClick(&menu, Qt::Key_Down);
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(menu.currentIndex(), 2);
    EXPECT_EQ(window.stack.undoMenuText(), QStringLiteral("Undo Instrument Selection"));

    window.stack.Undo();
    EXPECT_EQ(menu.currentIndex(), 1);
    window.stack.Redo();
    EXPECT_EQ(menu.currentIndex(), 2);

    // An index the menu no longer has: nothing changes, no crash.
    window.stack.Undo();
    window.stack.Redo();
    // The entry is in its done state here, so the next Undo asks for index 1, which the emptied
    // menu lacks. The index stays at -1, as clear left it.
    menu.clear();
    window.stack.Undo();
    EXPECT_EQ(menu.currentIndex(), -1);
    EXPECT_EQ(count(), 1U);
}

TEST_F(ChoiceTest, ListButtonRecordsEveryActionAndUndoStaysInTheList)
{
    // A real popup would wait for a user, so this runner answers at once with the third action,
    // index 2. It is set on the class and not on one button, which is why the test takes it away
    // again at its end.
    ListButton::setMenuRunner([](QMenu& m, const QPoint&, QAction*) { return m.actions().at(2); });
    UndoableListButton button(&window);
    window.records(&button, QStringLiteral("Undo Limit"));
    button.setGeometry(10, 10, 80, 20);
    button.show();
    button.SetUp({ "10", "20", "30" }, 0);
    button.setValueSaveOld(0);

    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(count(), 1U);
    EXPECT_EQ(button.MenuValue(), 2);
    window.stack.Undo();
    EXPECT_EQ(button.MenuValue(), 0);
    EXPECT_EQ(button.Caption(), QStringLiteral("10"));
    window.stack.Redo();
    EXPECT_EQ(button.MenuValue(), 2);

    QSignalSpy action(&button, &ListButton::Action);
    button.SetValueNoUndo(1);
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(count(), 1U);

    // The list shrank: Undo picks its last entry.
    button.setMenuValue(0);
    // Unlike SetValueNoUndo, setMenuValue records. The value was 1 before it, an index the one-row
    // list no longer has, so Undo settles for index 0.
    ASSERT_EQ(count(), 2U);
    button.DeleteAllRows();
    button.AddRow(QStringLiteral("only"));
    window.stack.Undo();
    EXPECT_EQ(button.MenuValue(), 0);
    EXPECT_EQ(button.Caption(), QStringLiteral("only"));

    // An empty list: the undo changes nothing and nothing breaks.
    window.stack.Redo();
    button.DeleteAllRows();
    const size_t before = count();
    window.stack.Undo();
    EXPECT_EQ(button.MenuValue(), 0);
    EXPECT_EQ(count(), before);
    ListButton::setMenuRunner({});
}
