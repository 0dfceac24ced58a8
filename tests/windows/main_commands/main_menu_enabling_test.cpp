/*
 * Checks which main menu items are enabled, shown or ticked for a given state of the main window.
 * Each case turns a MainMenuInputs into rules through mainWindowMenuRules, applies them to a fresh
 * RecordedMenuStates, and compares the result letter by letter with a string whose positions
 * follow kColumns. Two smaller tests cover a main window that is not in front and the width of the
 * first column after a reset.
 */
#include "recorded_menu_states.h"
#include "windows/main_commands/main_menu_enabling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace {

using List = MainMenuInputs::FocusedList;

// The items the main window sets, in the columns of the expectation strings below.
struct Column {
    const char* name;
    // Tells apart items that share a name: the two EditClear entries use 0 and 1, the others -1.
    int index;
};
// The order is tied to the strings in kCases: a column added, removed or moved here shifts the
// letters in each of them.
const Column kColumns[] = {
    { "FileNewTheme", -1 }, // 0
    { "FileShowCurrentMood", -1 }, // 1
    { "FileSaveSelectedMoods", -1 }, // 2
    { "EditCopy", -1 }, // 3
    { "EditCopyCustom", -1 }, // 4
    { "EditCut", -1 }, // 5
    { "EditPaste", -1 }, // 6
    { "EditSelectAll", -1 }, // 7
    { "EditClear", 0 }, // 8
    { "EditClear", 1 }, // 9
    { "MoodAddaMood", -1 }, // 10
    { "MoodCreateaMood", -1 }, // 11
    { "MoodAddaTheme", -1 }, // 12
    { "MoodCopyMoodstoTheme", -1 }, // 13
    { "MoodRestoreMoodOriginalValues", -1 }, // 14
    { "MoodRestoreMoodSession", -1 }, // 15
    { "MoodResetColumnWidths", -1 }, // 16
    { "TimersSleepWakeTimers", -1 }, // 17
    { "TimersMoodTimer", -1 }, // 18
    { "TimersMoodPlayTime", -1 }, // 19
};

struct Case {
    const char* what;
    MainMenuInputs in;
    // One letter per column: e enabled, d disabled; for the two Copy items
    // also v (enabled, shown) and h (disabled, hidden) and s (disabled, shown).
    const char* expected;
    // The opposite of toolbarVisible: true just for the case with the toolbar hidden.
    bool hideToolbarTicked;
};

// Leaves mainWindowInFront at its default, and the cases rely on that default yielding rules.
MainMenuInputs inputs(List focus, int row, int theme, int themes, int copied, bool small, bool text = false,
    bool toolbar = true)
{
    MainMenuInputs in;
    in.focusedList = focus;
    in.moodsListIndex = row;
    in.themeNum = theme;
    in.numThemes = themes;
    in.copiedMoods = copied;
    in.small = small;
    in.textFocus = text;
    in.toolbarVisible = toolbar;
    return in;
}

// Letters 3 and 4 are the Copy pair. "hv" in the first case hides EditCopy and offers
// EditCopyCustom; "vh" while text is being typed swaps them; "hs" keeps EditCopyCustom in view but
// disabled, as with no mood selected.
const Case kCases[] = {
    { "moods list focused with a selection in a theme", inputs(List::Moods, 2, 1, 3, 2, false),
        "eeehveeeeeeeeeeeeeee", false },
    { "small mode: only Save Selected Moods and the timers stay", inputs(List::None, 2, 1, 3, 2, true),
        "ddehsddddddddddddeee", false },
    { "theme of all moods: no Cut, no Paste", inputs(List::Moods, 2, 0, 3, 2, false), "eeehvddeeeeeeeeeeeee",
        false },
    { "nothing copied yet: no Paste", inputs(List::Moods, 2, 1, 3, 0, false), "eeehvedeeeeeeeeeeeee", false },
    { "only the theme of all moods: no Copy Moods to Theme", inputs(List::Moods, 2, 0, 1, 0, false),
        "eeehvddeeeeeedeeeeee", false },
    { "no mood selected", inputs(List::Moods, -1, 1, 3, 1, false), "eeehseeeeeeeedddeeee", false },
    { "themes list focused", inputs(List::Themes, 2, 1, 3, 1, false), "eeehsdedeeeeeeeeeeee", false },
    { "nothing focused", inputs(List::None, 2, 1, 3, 1, false), "eeehsdedddeeeeeeeeee", false },
    { "typing in the search field", inputs(List::None, 2, 1, 3, 1, false, true), "eeevheeeddeeeeeeeeee", false },
    // The cell's editor sits inside the focused list: Clear would clear the
    // list's moods, not the text being typed.
    { "editing a cell of the moods list", inputs(List::Moods, 2, 1, 3, 1, false, true), "eeevheeeddeeeeeeeeee",
        false },
    { "editing a cell of the themes list", inputs(List::Themes, 2, 1, 3, 1, false, true), "eeevheeeddeeeeeeeeee",
        false },
    { "toolbar hidden", inputs(List::Moods, 2, 1, 3, 2, false, false, false), "eeehveeeeeeeeeeeeeee", true },
};

TEST(MainMenuEnabling, EachCaseSetsTheItemsAsTheRulesSay)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so a state left by the previous one can't stand in for a rule
        // that is absent.
        RecordedMenuStates states;
        applyMenuRules(mainWindowMenuRules(c.in), states);
        // A string of the wrong length would pair letters with the wrong items or be read past its
        // end.
        ASSERT_EQ(strlen(c.expected), std::size(kColumns));
        for (size_t i = 0; i < std::size(kColumns); ++i) {
            const auto state = states.at(kColumns[i].name, kColumns[i].index);
            const char want = c.expected[i];
            SCOPED_TRACE(kColumns[i].name);
            // An item no rule touched has no value, and reading it in the next line would be
            // undefined.
            ASSERT_TRUE(state.enabled.has_value());
            EXPECT_EQ(*state.enabled, want == 'e' || want == 'v');
            if (want == 'v' || want == 'h' || want == 's') {
                // For e and d the visibility is left unchecked; s expects a disabled item that
                // still shows.
                EXPECT_EQ(state.visible, std::optional<bool>(want != 'h'));
            }
        }
        // Exactly one "Copy" is offered, so the two never share a live shortcut.
        EXPECT_NE(*states.at("EditCopy").visible, *states.at("EditCopyCustom").visible);
        EXPECT_EQ(states.at("WindowHideToolbar").checked, std::optional<bool>(c.hideToolbarTicked));
        // The rules set just the tick of this item, never whether it is enabled.
        EXPECT_FALSE(states.at("WindowHideToolbar").enabled.has_value());
    }
}

TEST(MainMenuEnabling, AnotherWindowInFrontLeavesEveryItemAlone)
{
    MainMenuInputs in = inputs(List::Moods, 2, 1, 3, 2, false);
    // The other inputs equal those of the first case in kCases, which does yield rules, so this
    // flag alone empties the list.
    in.mainWindowInFront = false;
    EXPECT_TRUE(mainWindowMenuRules(in).empty());
}

TEST(MainMenuEnabling, TheFirstColumnIsTwoAndAHalfFontSizesWithoutTheFraction)
{
    // 11 * 2.5 = 27.5 gives 27 and 13 * 2.5 = 32.5 gives 32, where rounding up would give 28 and
    // 33; 10 comes out even at 25.
    const std::pair<int, int> cases[] = { { 11, 27 }, { 10, 25 }, { 13, 32 }, { 9, 22 } };
    for (const auto& [size, width] : cases)
        EXPECT_EQ(resetFirstColumnWidth(size), width) << size;
}

} // namespace
