/*
 * Checks the main menu bar, from the captions it shows to the keys that reach its items. Tests
 * that need items build their own SharedActions: populate() puts its actions into a bar,
 * setHandler() ties an item's name to a command, and refreshEnabling() then settles which items
 * can be chosen. Most tests read the actions or a bar that is never shown. The last one shows and
 * activates a real window, because key presses find a shortcut only there.
 */
#include "app/shell/menu_bars.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

using MenuBars::Keys;
using MenuBars::SharedActions;

// The shown captions of a bar's menus, each menu as "Title: item|item|-|...".
QStringList shownMenus(QMenuBar* bar)
{
    QStringList result;
    // Each action on the bar must carry a menu, as title->menu() is used without a check.
    for (QAction* title : bar->actions()) {
        QStringList items;
        for (QAction* item : title->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : MenuBars::ShownCaption(item->text()));
        result << MenuBars::ShownCaption(title->text()) + ": " + items.join('|');
    }
    return result;
}

// The main bar as the user sees it, menu by menu and item by item.
TEST(MenuBarsTest, TheMainBarHoldsEveryMenuAndItemInOrder)
{
    SharedActions actions;
    QMenuBar bar;
    actions.populate(&bar);
    // Visibility is not looked at when the menus are read, so both Copy items stand in the Edit
    // menu's text although the user sees only one of them.
    const QStringList expected {
        "File: New Mood File...|New Theme|-|Open Mood File...|Open Default Mood File|Add Mood File(s)...|"
        "Close Window|-|Save Mood & Prefs Files|Save Mood File As...|Save Selected Moods...|-|Show Current Mood|"
        "About GlimWaver|Check for Updates...|-|Preferences...|Quit",
        "Edit: Undo|Redo|-|Cut|Copy|Copy|Paste|-|Edit Mood (Info)...|-|Delete|Backspace|-|Select All",
        "Controls: Pause|Mini Control Window|-|Overall Volume Up|Overall Volume Down|Mute|Volumes & Tempo|-|"
        "Instruments Vol Up|Instruments Vol Down|Soundfiles Vol Up|Soundfiles Vol Down|-|Instruments Enabled|"
        "Soundfiles Enabled|-|Next Mood|Previous Mood|Shuffle",
        "Timers: Sleep/Wake Timers...|-|Mood Play Schedule...|-|Mood Timer...|Mood Timer On|Next Timer Mood|"
        "Previous Timer Mood|-|Picture Timer...|Picture Timer On|Next Timer Picture|Previous Timer Picture",
        "Mood: Clone a Mood|Create Custom Mood...|Edit Mood...|-|Add a Theme|Copy Moods to Theme...|-|"
        "Record Audio...|-|Restore Selected Moods to Session Start Values|Restore Selected Moods to Original Values|"
        "Reset to Original Moods Only|-|Check for New Moods|-|Don't Sort Columns|Reset Column Widths",
        "Pictures: Picture Window|Picture List|-|Add Picture File(s)...|-|Next Picture|Previous Picture",
        "Window: Minimize|Zoom|Resize Showing Contents|Bring All to Front|-|Hide Toolbar|Customize Toolbar...|-|"
        "Cycle Forward|Cycle Backward|-|GlimWaver|Edit|Picture|Chimes|Colors|Audio Record|Piano Keyboard|"
        "Volumes & Tempo|Mini Control Window|-|Reset All Size & Position",
        "Help: GlimWaver Help|On-Line Help|Show Help Tags|-|Visit the GlimWaver Website",
    };
    EXPECT_EQ(shownMenus(&bar), expected);

    int items = 0;
    int separators = 0;
    // Separators are actions too, so the 115 are 88 captioned items and 27 separators, exactly
    // what the eight menus above add up to. An action that is held but placed in no menu would
    // raise this count without changing the comparison above.
    for (QAction* action : actions.all()) {
        ++items;
        separators += action->isSeparator() ? 1 : 0;
    }
    EXPECT_EQ(items, 115);
    EXPECT_EQ(separators, 27);
    // Items are found by name, array members by name and index.
    EXPECT_EQ(actions.item("EditClear", 0)->text(), "Delete");
    EXPECT_EQ(actions.item("EditClear", 1)->text(), "Backspace");
    // The index is the member's own number, not its position, and numbers may be skipped: this
    // array has a member 2 but none at 1. An unknown name or index gives null, not a neighbouring
    // item.
    EXPECT_EQ(actions.item("HelpGlimWaverHelp", 2)->text(), "On-Line Help");
    EXPECT_EQ(actions.item("HelpGlimWaverHelp", 1), nullptr);
    EXPECT_EQ(actions.item("NoSuchItem"), nullptr);
}

// The table's shortcut texts as this desktop's keys: Cmd is Ctrl, Option is
// Alt, Control is Meta.
TEST(MenuBarsTest, ShortcutTextsMapToThisDesktopsKeys)
{
    // A plus sign joins the parts and can also be the key itself, so "Cmd++" is Cmd with Plus. One
    // unknown part voids the whole text: "Hyper+N" does not fall back to plain N, and "Cmd+Escape"
    // gives an empty sequence as well.
    const std::pair<const char*, QKeySequence> cases[] = {
        { "Cmd+N", QKeySequence(Qt::CTRL | Qt::Key_N) },
        { "Cmd+Shift+N", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N) },
        { "Cmd+Option+O", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O) },
        { "Cmd+Control+S", QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S) },
        { "Shift+Control+Space", QKeySequence(Qt::SHIFT | Qt::META | Qt::Key_Space) },
        { "Option+Control+Z", QKeySequence(Qt::ALT | Qt::META | Qt::Key_Z) },
        { "Space", QKeySequence(Qt::Key_Space) },
        { "Del", QKeySequence(Qt::Key_Delete) },
        { "bksp", QKeySequence(Qt::Key_Backspace) },
        { "Cmd+Up", QKeySequence(Qt::CTRL | Qt::Key_Up) },
        { "Shift+Option+Left", QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Left) },
        { "Cmd++", QKeySequence(Qt::CTRL | Qt::Key_Plus) },
        { "Cmd+Option++", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Plus) },
        { "Control++", QKeySequence(Qt::META | Qt::Key_Plus) },
        { "Cmd+,", QKeySequence(Qt::CTRL | Qt::Key_Comma) },
        { "Cmd+?", QKeySequence(Qt::CTRL | Qt::Key_Question) },
        { "Cmd+`", QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft) },
        { "Cmd+1", QKeySequence(Qt::CTRL | Qt::Key_1) },
        { "", QKeySequence() },
        { "Hyper+N", QKeySequence() },
        { "Cmd+Escape", QKeySequence() },
    };
    for (const auto& [text, keys] : cases) {
        // Names the text in a failure, since the key sequences alone would not tell which row
        // broke.
        SCOPED_TRACE(text);
        EXPECT_EQ(Keys(QString::fromLatin1(text)), keys);
    }
}

// No two items of the main bar take the same keys, except the two Copy items
// (one is always hidden) and the two Edit Mood items (one command).
TEST(MenuBarsTest, EveryShortcutReachesOneItem)
{
    SharedActions actions;
    QMap<QKeySequence, QString> owner;
    QSet<QString> shared;
    int withKeys = 0;
    for (QAction* action : actions.all()) {
        // Items without keys all have the same empty sequence and would otherwise be taken for
        // sharing one.
        if (action->shortcut().isEmpty())
            continue;
        ++withKeys;
        // The earlier item in all() comes first in the pair: EditCopyCustom is recorded as owner,
        // then EditCopy arrives with the same keys and "EditCopyCustom/EditCopy" is noted. The
        // newcomer then becomes the owner, so a third item with these keys would be paired with
        // the second.
        if (owner.contains(action->shortcut()))
            shared << owner.value(action->shortcut()) + "/" + action->objectName();
        owner.insert(action->shortcut(), action->objectName());
    }
    EXPECT_EQ(shared, QSet<QString>({ "EditCopyCustom/EditCopy", "EditEditMood/MoodEditMood" }));
    // Both items of a shared pair are counted, so 75 items use 73 different key sequences.
    EXPECT_EQ(withKeys, 75);
    EXPECT_EQ(actions.item("ControlsPause")->shortcut(), QKeySequence(Qt::Key_Space));
    // With explicit roles Qt need not guess from the caption which items belong in the application
    // menu on macOS.
    EXPECT_EQ(actions.item("FileQuit")->menuRole(), QAction::QuitRole);
    EXPECT_EQ(actions.item("FilePreferences")->menuRole(), QAction::PreferencesRole);
}

TEST(MenuBarsTest, CaptionsShowAmpersandsAsTheUserReadsThem)
{
    EXPECT_EQ(MenuBars::ShownCaption("Save Mood && Prefs Files"), "Save Mood & Prefs Files");
    EXPECT_EQ(MenuBars::ShownCaption("Cu&t"), "Cut");
    EXPECT_EQ(MenuBars::ShownCaption("Select &All"), "Select All");
    // Read from the left, the first two ampersands make one real "&"; the third marks the space
    // after it as a mnemonic and is dropped, which leaves "A & B". A mark with nothing after it,
    // as in "Trailing&", is dropped too.
    EXPECT_EQ(MenuBars::ShownCaption("A &&& B"), "A & B");
    EXPECT_EQ(MenuBars::ShownCaption("Trailing&"), "Trailing");
}

// Two windows' bars hold the same actions: a caption, tick or enabled state
// set once shows in both.
TEST(MenuBarsTest, EveryWindowsBarShowsOneChangeAtOnce)
{
    SharedActions actions;
    QMenuBar first;
    QMenuBar second;
    actions.populate(&first);
    actions.populate(&second);
    QAction* pause = actions.item("ControlsPause");
    pause->setText("Play");
    pause->setCheckable(true);
    pause->setChecked(true);
    pause->setEnabled(false);
    for (QMenuBar* bar : { &first, &second }) {
        // Menu 2 is Controls and its item 0 is Pause. Comparing the pointers matters because equal
        // texts and states could also come from two copies.
        QAction* shown = bar->actions().at(2)->menu()->actions().at(0);
        EXPECT_EQ(shown, pause);
        EXPECT_EQ(shown->text(), "Play");
        EXPECT_TRUE(shown->isChecked());
        EXPECT_FALSE(shown->isEnabled());
    }
}

// An item is enabled when its AutoEnable is on and someone answers it: a
// command whose window is not built yet stays in the menu, disabled.
TEST(MenuBarsTest, ItemsWithoutAHandlerAreDisabled)
{
    SharedActions actions;
    int quits = 0;
    // Counts the call and returns true in one expression, as the count is above zero after the
    // first increment.
    actions.setHandler("FileQuit", [&](int) { return ++quits > 0; });
    actions.setHandler("EditCopy", [](int) { return true; });
    actions.refreshEnabling();
    EXPECT_TRUE(actions.item("FileQuit")->isEnabled());
    EXPECT_FALSE(actions.item("FileNewMoodFile")->isEnabled());
    EXPECT_FALSE(actions.item("EditCopy")->isEnabled()); // AutoEnable off
    // QAction::trigger() does nothing on a disabled action, so this count also relies on the
    // enabling done above. Calling actions.trigger() by name goes past the QAction, and its false
    // tells the caller that no handler answered.
    actions.item("FileQuit")->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(actions.trigger("FileNewMoodFile"));
}

// Keys pressed in a window reach the item's handler once, with the member's
// index for an array; the shared "Edit Mood" keys run the command once.
TEST(MenuBarsTest, KeysInAWindowRunTheItemsHandler)
{
    SharedActions actions;
    QStringList ran;
    for (const char* name : { "FileQuit", "EditClear", "EditEditMood", "MoodEditMood", "WindowGlimWaver" })
        actions.setHandler(name, [&ran, name](int index) {
            ran << QString::fromLatin1(name) + QString::number(index);
            return true;
        });
    actions.refreshEnabling();
    QMainWindow window;
    auto* bar = new QMenuBar(&window);
    // Keeps the bar inside the window, so that its shortcuts go through Qt and not through a
    // desktop's global menu.
    bar->setNativeMenuBar(false);
    actions.populate(bar);
    window.setMenuBar(bar);
    window.setCentralWidget(new QWidget(&window));
    window.show();
    window.activateWindow();
    // Qt matches these shortcuts only in the active window, so without activation every click
    // below would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget* target = window.centralWidget();
    QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    QTest::keyClick(target, Qt::Key_Backspace);
    // Both Edit Mood items hold these keys and both have a handler. Qt treats two enabled actions
    // with the same keys as ambiguous and triggers neither, so the single run expected below shows
    // that only the Edit menu's item answers.
    QTest::keyClick(target, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_1, Qt::ControlModifier);
    // An index of -1 means the item is not a member of an array; EditClear's 0 and 1 tell Delete
    // from Backspace.
    EXPECT_EQ(ran, QStringList({ "FileQuit-1", "EditClear0", "EditClear1", "EditEditMood-1", "WindowGlimWaver-1" }));
}

} // namespace
