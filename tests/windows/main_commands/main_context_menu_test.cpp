/*
 * Checks the main window's context menu in three ways: as one comma-joined line of text, as a
 * filled QMenu, and from an item's text back to a Choice. The first two tests start from the same
 * four flags, in the order window drag, live resize, zoom, toolbar shown. The first three flags
 * become ticks, while the fourth only picks the wording of the last item.
 */
#include "windows/main_commands/main_context_menu.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

using MainContextMenu::Settings;

TEST(MainContextMenu, TheTextTicksWhatIsOnAndOffersTheOppositeToolbarState)
{
    // The tick stands directly before the item's text, with no blank between.
    const QString tick = QString(QChar(0x2713));
    const struct {
        Settings settings;
        QString text;
    } cases[] = {
        // At a first start on a fast machine.
        { { true, true, false, false }, "Help,-," + tick + "Window Drag," + tick + "Live Resize,Zoom,-,Show Toolbar" },
        { { false, false, true, true }, "Help,-,Window Drag,Live Resize," + tick + "Zoom,-,Hide Toolbar" },
        { { false, true, false, true }, "Help,-,Window Drag," + tick + "Live Resize,Zoom,-,Hide Toolbar" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainContextMenu::text(c.settings), c.text);
}

TEST(MainContextMenu, TheMenuReadsTopToBottomWithTicksAndSeparators)
{
    QMenu menu;
    MainContextMenu::fill(menu, { true, false, true, false });
    const QList<QAction*> actions = menu.actions();
    const struct {
        const char* text; // empty: a separator
        bool ticked;
    } expected[] = { { "Help", false }, { "", false }, { "Window Drag", true }, { "Live Resize", false },
        { "Zoom", true }, { "", false }, { "Show Toolbar", false } };
    // Stops the test on a different count, since the loop below indexes expected by the menu's own
    // size.
    ASSERT_EQ(actions.size(), qsizetype(std::size(expected)));
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        const bool separator = expected[i].text[0] == '\0';
        EXPECT_EQ(actions[i]->isSeparator(), separator);
        if (!separator) {
            EXPECT_EQ(actions[i]->text(), QString::fromLatin1(expected[i].text));
        }
        // Show Toolbar expects no tick: its wording alone carries the state.
        EXPECT_EQ(actions[i]->isChecked(), expected[i].ticked);
    }
}

TEST(MainContextMenu, ItemsAreFoundByTheirTextInAnyCase)
{
    using MainContextMenu::Choice;
    // Both toolbar wordings lead to one Choice, but the bare word "Toolbar" finds nothing, so part
    // of an item's text is not enough.
    const std::pair<const char*, Choice> cases[] = { { "Help", Choice::Help }, { "window drag", Choice::WindowDrag },
        { "LIVE RESIZE", Choice::LiveResize }, { "Zoom", Choice::Zoom }, { "Show Toolbar", Choice::Toolbar },
        { "Hide Toolbar", Choice::Toolbar }, { "-", Choice::None }, { "Toolbar", Choice::None }, { "", Choice::None } };
    for (const auto& [text, choice] : cases)
        EXPECT_EQ(MainContextMenu::choiceOf(text), choice) << text;
}

} // namespace
