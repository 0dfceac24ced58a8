#pragma once

#include <QString>

#include <functional>
#include <vector>

class QMenu;

// The context menu of the main window's background: help, dragging the
// window by its body, live resizing, small mode and the toolbar. It is built
// anew on every contextual click from the current settings.
namespace MainContextMenu {

inline constexpr QChar kCheckMark = QChar(0x2713);

struct Settings {
    bool windowDrag = true;
    bool liveResize = true;
    bool small = false;
    bool toolbarVisible = false;
};

// The menu as one comma-separated text: "-" is a separator, a leading check
// mark ticks the item.
QString text(const Settings& settings);

struct Entry {
    QString text; // empty for a separator
    bool separator = false;
    bool ticked = false;
};
std::vector<Entry> entries(const QString& menuText);

enum class Choice { None, Help, WindowDrag, LiveResize, Zoom, Toolbar };
// The item by its text, compared in lower case.
Choice choiceOf(const QString& itemText);

// Fills menu with the entries (each action's text is the item's text).
void fill(QMenu& menu, const Settings& settings);

// What choosing an item does; a hook left empty does nothing.
struct Commands {
    std::function<void()> help;
    std::function<void()> toggleWindowDrag;
    std::function<void()> toggleLiveResize;
    std::function<void()> toggleSmall;
    std::function<void()> toggleToolbar;
};
void perform(Choice choice, const Commands& commands);

} // namespace MainContextMenu
