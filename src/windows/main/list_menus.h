#pragma once

#include <QStringList>

// The items of the main window's two list menus for the lists' state, in
// order; "-" stands for a separator. Pure functions.
namespace ListMenus {

struct MoodsState {
    bool rowSelected = false;
    int theme = 0; // the shown theme; 0 is "All Moods"
    bool clipboardFilled = false;
    int rowCount = 0;
};
QStringList moodsItems(const MoodsState& state);

// selectedRow: the themes list's selected row, -1 for none.
QStringList themesItems(int selectedRow, bool clipboardFilled);

} // namespace ListMenus
