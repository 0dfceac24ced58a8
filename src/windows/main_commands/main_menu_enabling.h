#pragma once

#include <QString>

#include <optional>
#include <vector>

class MenuItemStates;

// The main window's part of the menu enabling pass, as a plain function of
// what it reads, so every rule can be checked without a window.
struct MainMenuInputs {
    enum class FocusedList { None, Moods, Themes };

    bool mainWindowInFront = true; // the window's part runs only then
    bool textFocus = false; // a text field or an edited list cell has the focus
    FocusedList focusedList = FocusedList::None;
    int moodsListIndex = -1; // selected row of the moods list, -1 for none
    int themeNum = 0; // current theme; 0 is the theme of all moods
    int numThemes = 1; // theme 0 included
    int copiedMoods = 0; // moods on the window's mood clipboard
    bool small = false; // small mode: the lists are hidden
    bool toolbarVisible = false;
};

// What the pass sets on one item; an unset field is left as the earlier
// steps of the pass set it.
struct MenuItemRule {
    QString name;
    int index = -1; // member of an item array, -1 for a plain item
    std::optional<bool> enabled;
    std::optional<bool> visible;
    std::optional<bool> checked;
};

// The rules in the order the pass applies them; none while another window
// is in front.
std::vector<MenuItemRule> mainWindowMenuRules(const MainMenuInputs& in);
void applyMenuRules(const std::vector<MenuItemRule>& rules, MenuItemStates& items);

// The moods list's designed column widths, restored by "Reset Column Widths".
inline constexpr int kDesignedColumnWidths[] = { 25, 150, 80, 95, 200, 300 };
// Column 0 after the reset: 2.5 times the lists' font size, the fraction dropped.
int resetFirstColumnWidth(int globalFontSize);
