#include "accessibility_walk.h"
#include "program_rig.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace {

using AccessibilityWalk::settle;

// The menu a bar's title opens, as a screen reader reaches it: the bar's
// item with that name, then the menu below it.
QAccessibleInterface* readMenu(QMenuBar* bar, const QString& title)
{
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(bar);
    for (int i = 0; access != nullptr && i < access->childCount(); ++i) {
        QAccessibleInterface* item = access->child(i);
        if (item != nullptr && item->text(QAccessible::Name) == title)
            return item->child(0);
    }
    return nullptr;
}

// Each item of the menu that is not a separator: its name and whether it
// reads as enabled.
std::vector<std::string> itemsRead(QAccessibleInterface* menu)
{
    std::vector<std::string> items;
    for (int i = 0; i < menu->childCount(); ++i) {
        QAccessibleInterface* item = menu->child(i);
        if (item->role() != QAccessible::Separator)
            items.push_back(
                item->text(QAccessible::Name).toStdString() + (item->state().disabled ? " (off)" : " (on)"));
    }
    return items;
}

QMenu* openByClick(QMenuBar* bar, const char* menuName)
{
    QMenu* menu = bar->findChild<QMenu*>(QLatin1String(menuName));
    if (menu == nullptr)
        return nullptr;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    return menu;
}

// With nothing focused in the main window, the Edit menu reads the same
// shut as it draws once a click opens it: nothing to copy, delete or
// select, only the mood to edit. A screen reader may read it the moment the
// focus has gone, before anything else happens.
TEST(MenuReading, AShutMenuReadsAsItDrawsOnceOpened)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    settle();
    QMenuBar* bar = rig.window->menuBar();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QApplication::focusWidget()->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);

    const std::vector<std::string> expected { "Can't Undo (off)", "Can't Redo (off)", "Cut (off)",
        "Copy (off)", "Copy (off)", "Paste (off)", "Edit Mood (Info)... (on)", "Delete (off)",
        "Backspace (off)", "Select All (off)" };
    QAccessibleInterface* shut = readMenu(bar, QStringLiteral("Edit"));
    ASSERT_NE(shut, nullptr);
    EXPECT_TRUE(shut->state().invisible);
    EXPECT_EQ(itemsRead(shut), expected);

    QMenu* menu = openByClick(bar, "EditMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    QAccessibleInterface* open = readMenu(bar, QStringLiteral("Edit"));
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->state().invisible);
    EXPECT_EQ(itemsRead(open), expected);
    QTest::keyClick(menu, Qt::Key_Escape);
    settle();
}

// The mood editor's bar holds the main window's very actions. Its Edit menu
// open on screen is read where it is drawn, after the main window's was
// read: each item it draws is showing, in its place in the editor's menu,
// and belongs to that menu; the item it leaves out is not showing.
TEST(MenuReading, TheEditorsOpenMenuReadsItsOwnItemsWhereItDrawsThem)
{
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    settle();
    QAccessibleInterface* mainMenu = readMenu(rig.window->menuBar(), QStringLiteral("Edit"));
    ASSERT_NE(mainMenu, nullptr);
    ASSERT_FALSE(itemsRead(mainMenu).empty());

    WindowToggles::startUpWindow(WindowToggles::ProgramWindow::MoodEditor);
    ASSERT_NE(rig.editor, nullptr);
    settle();
    QMenuBar* bar = rig.editor->menuBar();
    QMenu* menu = openByClick(bar, "EditMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    QAccessibleInterface* open = readMenu(bar, QStringLiteral("Edit"));
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->childCount(), menu->actions().size());
    int shown = 0;
    for (int i = 0; i < open->childCount(); ++i) {
        QAccessibleInterface* item = open->child(i);
        QAction* action = menu->actions().at(i);
        SCOPED_TRACE(action->text().toStdString());
        const QRect drawn = menu->actionGeometry(action);
        const QAccessible::State state = item->state();
        if (drawn.isEmpty()) {
            EXPECT_TRUE(state.invisible);
            continue;
        }
        ++shown;
        EXPECT_FALSE(state.invisible);
        EXPECT_FALSE(state.offscreen);
        EXPECT_EQ(item->rect(), QRect(menu->mapToGlobal(drawn.topLeft()), drawn.size()));
        EXPECT_EQ(item->parent(), open);
    }
    EXPECT_GT(shown, 0);
    QTest::keyClick(menu, Qt::Key_Escape);
    settle();
}

// ---- A menu opened by keys offers what the keyboard's control can do ------------

// The Edit menu as a menu opened by keys draws it: each item shown but the
// undo pair (whose text follows the history), and whether it is on.
std::vector<std::string> editItemsDrawn(const QMenu* menu)
{
    std::vector<std::string> items;
    for (QAction* action : menu->actions()) {
        const QString name = action->text();
        if (action->isSeparator() || !action->isVisible() || name.startsWith(QLatin1String("Undo"))
            || name.startsWith(QLatin1String("Redo")) || name.startsWith(QLatin1String("Can't")))
            continue;
        items.push_back(name.toStdString() + (action->isEnabled() ? " (on)" : " (off)"));
    }
    return items;
}

// A click on the control, as a person puts the keyboard there: on a list,
// on its first row.
void clickInto(QWidget* control)
{
    if (auto* list = qobject_cast<QAbstractItemView*>(control)) {
        const QRect row = list->visualRect(list->model()->index(0, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    } else {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    settle();
}

// Alt alone gives the window's menu bar the keys, Right goes from File to
// Edit and Down opens it, each key as the window system hands it over.
QMenu* openEditMenuByKeys(QWidget* window)
{
    QWindow* handle = window->windowHandle();
    QTest::keyPress(handle, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(handle, Qt::Key_Alt, Qt::NoModifier);
    QTest::keyClick(handle, Qt::Key_Right);
    QTest::keyClick(handle, Qt::Key_Down);
    settle();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

struct KeyedMenuCase {
    const char* name;
    // The window as a person opens it (its shortcut), in front.
    std::function<QWidget*(ProgramRig&)> open;
    // The control given the keyboard with a click.
    const char* control;
    std::vector<std::string> expected;
};

QWidget* inFront(QWidget* window)
{
    if (window == nullptr || !QTest::qWaitForWindowActive(window))
        return nullptr;
    settle();
    return window;
}

// A click on the toolbar's button of the item.
void clickPageItem(QAction* item)
{
    EXPECT_TRUE(AccessibilityWalk::clickToolbarButtonOf(item)) << "no button shows " << item->text().toStdString();
}

// Open from the start, in front (Ctrl+1 there would hide it).
QWidget* mainInFront(ProgramRig& rig)
{
    return inFront(rig.window.get());
}

// The editor on the page that holds the control (its toolbar's button).
std::function<QWidget*(ProgramRig&)> editorOnPage(int page)
{
    return [page](ProgramRig& rig) -> QWidget* {
        QTest::keyClick(rig.window.get(), Qt::Key_2, Qt::ControlModifier);
        if (inFront(rig.editor.get()) == nullptr)
            return nullptr;
        clickPageItem(rig.editor->EditToolbarItem[size_t(page)]);
        return rig.editor.get();
    };
}

class KeyedMenuTest : public ::testing::TestWithParam<KeyedMenuCase> { };

// The program starts on the theme of all moods with nothing copied. What
// each Edit item offers while that control has the keyboard, however the
// menu is reached: by keys the bar holds the keyboard until the menu
// closes, and gives it back to the control before the chosen item acts.
const KeyedMenuCase kKeyedMenuCases[] = {
    { "moods list", mainInFront, "MoodsListbox",
        { "Cut (off)", "Copy (on)", "Paste (off)", "Edit Mood (Info)... (on)", "Delete (on)", "Backspace (on)",
            "Select All (on)" } },
    { "themes list", mainInFront, "ThemesListbox",
        { "Cut (off)", "Copy (off)", "Paste (off)", "Edit Mood (Info)... (on)", "Delete (on)", "Backspace (on)",
            "Select All (off)" } },
    // Typing: the text's own Copy, Cut, Paste and Select All.
    { "search field", mainInFront, "MoodSearchField",
        { "Cut (on)", "Copy (on)", "Paste (on)", "Edit Mood (Info)... (on)", "Delete (off)", "Backspace (off)",
            "Select All (on)" } },
    { "editor's note patterns", editorOnPage(1), "NotePatternListbox",
        { "Cut (off)", "Copy (off)", "Paste (off)", "Edit Mood (Info)... (on)", "Delete (on)", "Backspace (on)",
            "Select All (off)" } },
    { "editor's scales", editorOnPage(1), "ScalesListbox",
        { "Cut (off)", "Copy (off)", "Paste (off)", "Edit Mood (Info)... (on)", "Delete (on)", "Backspace (on)",
            "Select All (off)" } },
    { "editor's soundfiles", editorOnPage(2), "SoundFileListbox",
        { "Cut (off)", "Copy (off)", "Paste (off)", "Edit Mood (Info)... (on)", "Delete (on)", "Backspace (on)",
            "Select All (off)" } },
};

TEST_P(KeyedMenuTest, TheEditMenuOpenedByKeysOffersWhatTheControlWithTheKeyboardCanDo)
{
    const KeyedMenuCase& c = GetParam();
    ProgramRig rig;
    ASSERT_TRUE(rig.started);
    settle();
    QWidget* window = c.open(rig);
    ASSERT_NE(window, nullptr);
    auto* control = window->findChild<QWidget*>(QLatin1String(c.control));
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible());
    clickInto(control);
    ASSERT_TRUE(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));

    QMenu* menu = openEditMenuByKeys(window);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("EditMenu"));
    EXPECT_EQ(editItemsDrawn(menu), c.expected);

    // Escape leaves the menu for the bar, and the bar for the control.
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
}

INSTANTIATE_TEST_SUITE_P(Controls, KeyedMenuTest, ::testing::ValuesIn(kKeyedMenuCases),
    [](const ::testing::TestParamInfo<KeyedMenuCase>& row) {
        std::string name;
        for (const char* p = row.param.name; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

} // namespace
