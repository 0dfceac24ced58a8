#include "accessibility_walk.h"
#include "program_rig.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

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

} // namespace
