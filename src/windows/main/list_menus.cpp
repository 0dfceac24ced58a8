/*
 * Builds the labels of the two list menus from a plain description of the lists' state, appending
 * them from top to bottom.
 */
#include "windows/main/list_menus.h"

namespace ListMenus {

QStringList moodsItems(const MoodsState& state)
{
    QStringList items { "Help", "-", "Clone a Mood", "Create Custom Mood...", "-" };
    if (state.rowSelected) {
        items << "Edit Mood..." << "-";
        if (state.theme > 0)
            items << "Cut";
        items << "Copy";
    }
    if (state.theme > 0 && state.clipboardFilled)
        items << "Paste";
    if (state.rowSelected)
        items << "Delete";
    if (state.rowCount > 0)
        items << "Select All";
    // With no selection, nothing to paste and no rows, the list still ends in the "-" after
    // "Create Custom Mood...", and a second one would double the separator.
    if (items.last() != QLatin1String("-"))
        items << "-";
    if (state.rowSelected)
        items << "Restore Selected Moods to Session Start Values" << "Restore Selected Moods to Original Values";
    items << "Reset to Original Moods Only" << "-" << "Check for New Moods" << "-" << "Unsort Columns"
          << "Reset Column Widths";
    return items;
}

QStringList themesItems(int selectedRow, bool clipboardFilled)
{
    QStringList items { "Help", "-", "Add a Theme" };
    // Row 0 and -1 both stop at the three items above.
    if (selectedRow > 0) {
        if (clipboardFilled)
            items << "-" << "Paste";
        items << "-" << "Delete";
    }
    return items;
}

} // namespace ListMenus
