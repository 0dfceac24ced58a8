/*
 * Drives ListButton and PopupMenuUser with simulated clicks and keys and checks the value,
 * caption, check mark and signals that follow. The ListButton tests open no real menu: the fixture
 * installs a runner that returns the entry FakeUser picked and records where the menu was asked to
 * show. A test therefore sets the pick before the click and reads the record after it. The
 * PopupMenuUser tests do without the fixture and sample the userClicked flag from inside the
 * Change signal.
 */
#include "controls/widgets/list_button.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Stands in for the user at the pop-up: picks entry `pick` (or dismisses
// with -1) and notes where the menu was asked to show.
struct FakeUser {
    int pick = -1;
    QPoint at;
    QAction* placed = nullptr;
    // Tells a menu that was not run from one that was dismissed, as both leave the value alone.
    int shown = 0;
};

class ListButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set on the class, not on one button, so it also answers for a ListButton that a test
        // makes itself. It captures the fixture, hence TearDown replaces it before the fixture
        // goes.
        ListButton::setMenuRunner([this](QMenu& menu, const QPoint& at, QAction* placed) -> QAction* {
            ++user.shown;
            user.at = at;
            user.placed = placed;
            const QList<QAction*> actions = menu.actions();
            return user.pick >= 0 && user.pick < actions.size() ? actions.at(user.pick) : nullptr;
        });
        button.setGeometry(20, 30, 80, 20);
    }
    void TearDown() override { ListButton::setMenuRunner({}); }

    FakeUser user;
    QWidget window;
    // Declared after its parent so that it is destroyed first; the other way round, window would
    // delete a child that is not a heap object.
    ListButton button { &window };
};

} // namespace

TEST_F(ListButtonTest, SetUpChoosesTheFirstEqualText)
{
    // Index 2 names the second "a", but the value settles on 0, the first row with that text.
    button.SetUp({ "a", "b", "a" }, 2);
    EXPECT_EQ(button.MenuValue(), 0);
    EXPECT_EQ(button.Caption(), QStringLiteral("a"));
    EXPECT_TRUE(button.menu()->actions().at(0)->isChecked());
    EXPECT_EQ(button.List(-1), QString());
    EXPECT_EQ(button.List(button.ListCount()), QString());
    EXPECT_EQ(button.List(1), QStringLiteral("b"));

    button.SetUp({ "x" }, 5); // refused: nothing changes
    EXPECT_EQ(button.ListCount(), 3);
    button.AddSubRow(QStringLiteral("sub"), 1); // no submenu: refused
    EXPECT_EQ(button.ListCount(), 3);
}

TEST_F(ListButtonTest, ValueCheckMarkAndCaption)
{
    button.SetUp({ "one", "two", "three" }, 1);
    QSignalSpy action(&button, &ListButton::Action);
    // -1 takes the check mark off but keeps the old caption, and emits no Action.
    button.SetValue(-1);
    EXPECT_EQ(button.Caption(), QStringLiteral("two"));
    EXPECT_FALSE(button.menu()->actions().at(1)->isChecked());
    EXPECT_EQ(action.count(), 0);
    // Action follows each call, even the second, where the value is already 2.
    button.setMenuValue(2);
    button.setMenuValue(2);
    EXPECT_EQ(action.count(), 2);
    EXPECT_EQ(button.Caption(), QStringLiteral("three"));

    // The value outlives its rows: it stays 2 with a single row left, so row 0 is not checked.
    button.DeleteAllRows();
    button.AddRow(QStringLiteral("new"));
    EXPECT_EQ(button.MenuValue(), 2);
    EXPECT_FALSE(button.menu()->actions().at(0)->isChecked());
}

TEST_F(ListButtonTest, ClickPopsUpBesideTheButton)
{
    window.show();
    button.SetUp({ "one", "two", "three" }, 1);
    QSignalSpy action(&button, &ListButton::Action);

    user.pick = 2;
    QTest::mouseClick(&button, Qt::LeftButton);
    // The button is 80 wide, so the menu opens at x = 80 + 1, level with the button's top.
    EXPECT_EQ(user.at, button.mapToGlobal(QPoint(81, 0)));
    EXPECT_EQ(user.placed, button.menu()->actions().at(1));
    EXPECT_EQ(button.MenuValue(), 2);
    EXPECT_EQ(button.Caption(), QStringLiteral("three"));
    EXPECT_EQ(action.count(), 1);

    user.pick = -1; // dismissed
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.MenuValue(), 2);
    EXPECT_EQ(button.Caption(), QStringLiteral("three"));
    EXPECT_EQ(action.count(), 1);

    user.pick = 0; // from the keyboard too
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(button.MenuValue(), 0);

    // Without a menu a click still emits Action: the mouse pick, the space key and this click make
    // 3.
    button.HasMenu = false;
    const int shown = user.shown;
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(user.shown, shown);
    EXPECT_EQ(action.count(), 3);
    EXPECT_EQ(button.MenuValue(), 0);

    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(action.count(), 3);
}

// Stands in for the clock-time entry control, which the button knows by name.
class TimeControl : public QWidget {
    Q_OBJECT
};

TEST_F(ListButtonTest, InsideATimeControlTheListOpensAtThePointer)
{
    TimeControl clock;
    ListButton inside(&clock);
    inside.setGeometry(0, 0, 40, 20);
    clock.show();
    inside.SetUp({ "AM", "PM" }, 0);
    QCursor::setPos(inside.mapToGlobal(QPoint(10, 5)));
    QTest::mouseClick(&inside, Qt::LeftButton, {}, QPoint(10, 5));
    // Read back instead of taken as (10, 5), since some platforms ignore QCursor::setPos. From
    // (10, 5) the menu would open at (30, 5).
    const QPoint mouse = inside.mapFromGlobal(QCursor::pos());
    EXPECT_EQ(user.at, inside.mapToGlobal(QPoint(mouse.x() + 20, mouse.y())));
}

TEST_F(ListButtonTest, TellsTheAccessibilityLayer)
{
    window.show();
    button.SetUp({ "one", "two" }, 1);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("two"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("two"));
}

TEST(PopupMenuUser, TellsUserChoicesFromProgramChanges)
{
    PopupMenuUser popup;
    popup.addItems({ "red", "green", "blue" });
    popup.show();
    std::vector<bool> seen;
    QObject::connect(&popup, &PopupMenuUser::Change, &popup, [&] { seen.push_back(popup.userClicked); });

    popup.setCurrentIndex(2); // program
    popup.setFocus();
    QTest::keyClick(&popup, Qt::Key_Up); // keyboard: a user change
    EXPECT_EQ(seen, (std::vector<bool> { false, true }));
    EXPECT_FALSE(popup.userClicked);

    // A press that opens the pop-up and closes it without a choice does not
    // leave the flag for a later program change.
    QTest::mouseClick(&popup, Qt::LeftButton);
    popup.hidePopup();
    QTest::qWait(1);
    popup.setCurrentIndex(0);
    // The last entry was true, from the Up key, so false here also shows that a new Change
    // arrived.
    EXPECT_EQ(seen.back(), false);
}

// The list takes the focus from the menu as it first opens, which is no
// loss of focus: a choice made in that first pop-up is the user's too.
TEST(PopupMenuUser, AChoiceInTheFirstPopUpIsTheUsers)
{
    PopupMenuUser popup;
    popup.addItems({ "red", "green", "blue" });
    popup.show();
    popup.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popup));
    std::vector<bool> seen;
    QObject::connect(&popup, &PopupMenuUser::Change, &popup, [&] { seen.push_back(popup.userClicked); });

    QTest::mouseClick(&popup, Qt::LeftButton);
    QAbstractItemView* list = popup.view();
    ASSERT_TRUE(list->isVisible());
    // The keys go to the list, not to the popup widget: Down moves from row 0 to row 1 and Return
    // chooses it.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(popup.currentIndex(), 1);
    EXPECT_EQ(seen, (std::vector<bool> { true }));
}

#include "list_button_test.moc"
