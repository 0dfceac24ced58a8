/*
 * Checks MacMenu, which puts a menu interface with items counted from 1 on top of a QMenu. The
 * first tests build menus with menuOf() and read back numbering, texts, item state, fonts and
 * copies, sometimes looking through Ref() at the Qt actions underneath. The PopUpMenu tests open
 * real pop-ups: they set up a driver with onPopup() before the blocking PopUp() or Show() call,
 * and the driver then clicks or dismisses from inside the menu's event loop.
 */
#include "platform/menus/mac_menu.h"

#include "popup_driver.h"

#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A text of "-" becomes a separator, which still takes up an index.
std::unique_ptr<MacMenu> menuOf(std::initializer_list<const char*> texts)
{
    auto menu = std::make_unique<MacMenu>();
    for (const char* text : texts)
        menu->Append(QString::fromUtf8(text));
    return menu;
}

TEST(MacMenu, NewMenusAreNumbered37AndTheirSubmenusFromOnePerParent)
{
    MacMenu parent;
    MacMenu other;
    parent.Append("a");
    parent.Append("b");
    other.Append("c");
    EXPECT_EQ(parent.MenuID(), 37);

    MacMenu otherSub;
    // Numbering a submenu of other first shows that the counters are separate: the first submenu
    // of parent still gets 1, not 2.
    other.SetSubmenu(1, &otherSub);
    MacMenu first;
    MacMenu second;
    parent.SetSubmenu(1, &first);
    parent.SetSubmenu(2, &second);
    EXPECT_EQ(otherSub.MenuID(), 1);
    EXPECT_EQ(first.MenuID(), 1);
    EXPECT_EQ(second.MenuID(), 2);
    ASSERT_NE(parent.Submenu(2), nullptr);
    EXPECT_TRUE(parent.Submenu(2)->Equals(&second));
    EXPECT_EQ(parent.Submenu(1)->MenuID(), 1);

    // A null submenu or a missing item changes nothing, the counter neither.
    parent.SetSubmenu(1, nullptr);
    MacMenu third;
    parent.SetSubmenu(9, &third);
    // Still the number of a fresh menu, because the failed SetSubmenu did not renumber it.
    EXPECT_EQ(third.MenuID(), 37);
    EXPECT_EQ(parent.Submenu(9), nullptr);
}

TEST(MacMenu, AmpersandsInTextsAreShownLiterally)
{
    auto menu = menuOf({ "Rain & Thunder", "Vol&Tempo" });
    EXPECT_EQ(menu->Text(1), "Rain & Thunder");
    EXPECT_EQ(menu->Text(2), "Vol&Tempo");
    const QAction* action = menu->Ref()->actions().at(1);
    // Qt's escape for a literal ampersand: no mnemonic, "&" on screen.
    EXPECT_EQ(action->text(), "Vol&&Tempo");
    EXPECT_EQ(action->iconText(), "Vol&Tempo");
    // Two ampersands must come back as two, so reading a text has to undo exactly the doubling
    // that setting it applied.
    menu->SetText(1, "Wind && Waves");
    EXPECT_EQ(menu->Text(1), "Wind && Waves");
}

TEST(MacMenu, InsertIndexOfRemoveAndSeparators)
{
    auto menu = menuOf({ "b", "-", "b" });
    menu->Insert(1, "first");
    // Count() + 1 is a valid place and appends. The items are now first, b, -, b, last, so the
    // separator is item 3 here and action 2 in Qt's list, which counts from 0.
    menu->Insert(menu->Count() + 1, "last");
    ASSERT_EQ(menu->Count(), 5);
    EXPECT_EQ(menu->Text(1), "first");
    EXPECT_EQ(menu->Text(5), "last");
    EXPECT_TRUE(menu->Ref()->actions().at(2)->isSeparator());
    EXPECT_EQ(menu->Text(3), "-");
    EXPECT_EQ(menu->IndexOf("b"), 2);
    EXPECT_EQ(menu->IndexOf("B"), -1);
    // Takes out the first of the two equal texts, leaving first, -, b, last; the other "b" is then
    // found at 3.
    menu->Remove(2);
    EXPECT_EQ(menu->IndexOf("b"), 3);
    EXPECT_EQ(MacMenu().IndexOf("b"), -1);
    // Indexes outside the menu are ignored and answer the defaults.
    menu->SetText(0, "x");
    menu->Remove(99);
    EXPECT_EQ(menu->Count(), 4);
    EXPECT_EQ(menu->Text(99), "");
    EXPECT_FALSE(menu->Enabled(99));
}

TEST(MacMenu, ItemStateBitsAreIndependent)
{
    auto menu = menuOf({ "a", "b" });
    menu->SetBold(1, true);
    menu->SetUnderline(1, true);
    EXPECT_TRUE(menu->Bold(1));
    EXPECT_TRUE(menu->Underline(1));
    // Clearing one style must leave the other style of the same item alone, and item 2 must not
    // pick up either.
    menu->SetBold(1, false);
    EXPECT_FALSE(menu->Bold(1));
    EXPECT_TRUE(menu->Underline(1));
    EXPECT_FALSE(menu->Bold(2));

    menu->SetChecked(2, true);
    EXPECT_TRUE(menu->Checked(2));
    menu->SetChecked(2, false);
    EXPECT_FALSE(menu->Checked(2));

    menu->SetEnabled(1, false);
    EXPECT_FALSE(menu->Enabled(1));
    EXPECT_TRUE(menu->Enabled(2));

    menu->SetCommandID(2, "swch");
    EXPECT_EQ(menu->CommandID(2), "swch");
    EXPECT_EQ(menu->CommandID(1), "");

    menu->SetIndent(1, 2);
    EXPECT_EQ(menu->Indent(1), 2);
    // The indent is kept apart from the text, so a lookup by text still matches an indented item.
    EXPECT_EQ(menu->Text(1), "a");
}

TEST(MacMenu, TextSizeAndFontAreSetApart)
{
    MacMenu menu;
    menu.SetTextSize(13);
    menu.SetTextFont("DejaVu Sans");
    EXPECT_EQ(menu.TextSize(), 13);
    EXPECT_EQ(menu.TextFont(), "DejaVu Sans");
    menu.SetTextSize(9);
    EXPECT_EQ(menu.TextFont(), "DejaVu Sans");
}

TEST(MacMenu, DuplicateCopiesItemsIntoAMenuOfItsOwn)
{
    auto menu = menuOf({ "a", "b&c" });
    menu->SetCommandID(2, "code");
    menu->SetChecked(2, true);
    const auto copy = MacMenu::Duplicate(menu.get());
    ASSERT_NE(copy->Ref(), nullptr);
    // Equals() asks whether both stand for the same menu, not whether the items match, so a
    // faithful copy is still unequal.
    EXPECT_FALSE(copy->Equals(menu.get()));
    EXPECT_EQ(copy->Text(2), "b&c");
    EXPECT_EQ(copy->CommandID(2), "code");
    EXPECT_TRUE(copy->Checked(2));
    copy->Remove(1);
    EXPECT_EQ(menu->Count(), 2);
    // Deleting the original shows that the copy's items do not depend on it.
    menu.reset();
    EXPECT_EQ(copy->Text(1), "b&c");
    // A null source gives a MacMenu object without a menu inside, not a null pointer.
    EXPECT_EQ(MacMenu::Duplicate(nullptr)->Ref(), nullptr);
}

class PopUpMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.resize(300, 200);
        owner.show();
    }
    QWidget owner;
};

TEST_F(PopUpMenu, AnswersTheChosenIndexOrZeroWhenDismissed)
{
    auto menu = menuOf({ "one", "two", "three" });
    onPopup([](QMenu* popup) { clickItem(popup, 3); });
    // The last argument is 2 and the click goes to 3, so the answer can only come from the click.
    EXPECT_EQ(menu->PopUp(&owner, 10, 10, 2), 3);

    onPopup([](QMenu* popup) { dismiss(popup); });
    EXPECT_EQ(menu->PopUp(&owner, 10, 10, 1), 0);
}

TEST_F(PopUpMenu, ShowRaisesActionWithTheSubmenuHoldingTheChoice)
{
    auto menu = menuOf({ "top", "more" });
    MacMenu sub;
    sub.Append("x");
    sub.Append("y");
    menu->SetSubmenu(2, &sub);

    int chosenMenuID = -1;
    int chosenItem = -1;
    QString chosenText;
    // The signal names the menu that holds the chosen item: here the submenu numbered 1, not the
    // outer menu with its 37.
    QObject::connect(menu.get(), &MacMenu::Action, [&](MacMenu* holder, int item) {
        chosenMenuID = holder->MenuID();
        chosenItem = item;
        chosenText = holder->Text(item);
    });
    onPopup([](QMenu* popup) {
        clickItem(popup, 2); // opens the submenu
        // The outer menu is passed as skip because it stays the active pop-up until the submenu
        // shows; without it the second step could click the outer menu again.
        onPopup([](QMenu* submenu) { clickItem(submenu, 2); }, popup);
    });
    menu->Show(&owner, 5, 5);
    EXPECT_EQ(chosenMenuID, 1);
    EXPECT_EQ(chosenItem, 2);
    EXPECT_EQ(chosenText, "y");

    chosenItem = -1;
    onPopup([](QMenu* popup) { dismiss(popup); });
    menu->Show(&owner, 5, 5);
    // The -1 set beforehand survives, so a dismissed menu raises no Action.
    EXPECT_EQ(chosenItem, -1);
}

} // namespace
