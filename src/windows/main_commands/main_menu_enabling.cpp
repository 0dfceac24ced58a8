/*
 * Turns a snapshot of the main window's state into a list of menu changes, then carries that list
 * out on the menu items. mainWindowMenuRules only reads its input and returns data, while
 * applyMenuRules makes the changes through MenuItemStates. Rules run from first to last, so a
 * later rule for the same item and index would override an earlier one.
 */
#include "windows/main_commands/main_menu_enabling.h"

#include "platform/menus/menu_commands.h"

std::vector<MenuItemRule> mainWindowMenuRules(const MainMenuInputs& in)
{
    std::vector<MenuItemRule> rules;
    if (!in.mainWindowInFront)
        return rules;
    const bool big = !in.small;
    const bool moodsFocused = in.focusedList == MainMenuInputs::FocusedList::Moods;
    const bool listFocused = in.focusedList != MainMenuInputs::FocusedList::None;
    const bool moodSelected = in.moodsListIndex >= 0;
    // Sets the enabled state alone. The two copy items are pushed in full instead, because they
    // must also switch visibility.
    const auto enable = [&](const char* name, bool on, int index = -1) {
        rules.push_back({ QString::fromLatin1(name), index, on, std::nullopt, std::nullopt });
    };

    enable("FileNewTheme", big);
    enable("FileShowCurrentMood", big);
    enable("FileSaveSelectedMoods", true);
    // While text is edited the field copies its own text with the plain
    // "Copy"; otherwise "Copy" copies moods inside the program. One of the
    // two is always hidden, so they can share their shortcut.
    if (in.textFocus) {
        rules.push_back({ QStringLiteral("EditCopy"), -1, true, true, std::nullopt });
        enable("EditPaste", true);
        enable("EditCut", true);
        enable("EditSelectAll", true);
        rules.push_back({ QStringLiteral("EditCopyCustom"), -1, false, false, std::nullopt });
    } else {
        rules.push_back(
            { QStringLiteral("EditCopyCustom"), -1, moodsFocused && moodSelected && big, true, std::nullopt });
        enable("EditPaste", in.themeNum > 0 && in.copiedMoods > 0 && big);
        enable("EditCut", moodsFocused && in.themeNum > 0 && big);
        enable("EditSelectAll", moodsFocused && big);
        rules.push_back({ QStringLiteral("EditCopy"), -1, false, false, std::nullopt });
    }
    // Clear is an item array, so members 0 and 1 each need a rule of their own.
    const bool clear = listFocused && !in.textFocus;
    enable("EditClear", clear, 0);
    enable("EditClear", clear, 1);
    enable("MoodAddaMood", big);
    enable("MoodCreateaMood", big);
    enable("MoodAddaTheme", big);
    enable("MoodCopyMoodstoTheme", in.numThemes > 1 && big && moodSelected);
    enable("MoodRestoreMoodOriginalValues", moodSelected && big);
    enable("MoodRestoreMoodSession", moodSelected && big);
    enable("MoodResetColumnWidths", big);
    enable("TimersSleepWakeTimers", true);
    enable("TimersMoodTimer", true);
    enable("TimersMoodPlayTime", true);
    // The tick means "hidden": toolbarVisible == false gives checked == true. The enabled state
    // stays untouched.
    rules.push_back({ QStringLiteral("WindowHideToolbar"), -1, std::nullopt, std::nullopt, !in.toolbarVisible });
    return rules;
}

void applyMenuRules(const std::vector<MenuItemRule>& rules, MenuItemStates& items)
{
    for (const MenuItemRule& rule : rules) {
        // Tests whether a value is present, not what it is: an optional holding false still enters
        // and disables the item.
        if (rule.enabled)
            items.setEnabled(rule.name, *rule.enabled, rule.index);
        if (rule.visible)
            items.setVisible(rule.name, *rule.visible, rule.index);
        if (rule.checked)
            items.setChecked(rule.name, *rule.checked, rule.index);
    }
}

int resetFirstColumnWidth(int globalFontSize)
{
    // 2.5 × size with the fraction dropped, in whole numbers.
    return globalFontSize * 5 / 2;
}
