#pragma once

#include <QList>

#include <functional>

class QAction;
class QWidget;

// How one window meets the keyboard, given by the window itself where it is
// made: which control has the focus each time it opens, whether the menu
// bar's keys act in it, and its Tab order. Tab and Shift+Tab go through its
// controls in reading order, worked out at each press, so that a page or a
// control shown later is read where it stands
// (GlobalMethods::FocusNextInReadingOrder), and so does every other move of
// the focus Qt makes along the window's focus chain (the arrows on a button,
// the move on from a control turned off or hidden while it has the focus); a
// control that keeps Tab for itself (a text editor, a control whose
// focusNextPrevChild or event takes it) still gets it. The order is worked
// out only for those moves, never for keys and clicks that move no focus,
// and a group of buttons that chooses one is one stop, each of its buttons
// kept focusable for the arrows and for screen readers
// (GlobalMethods::KeepGroupTabStops). Nothing here touches a window that was
// not handed to it. Main thread only.
namespace WindowKeyboard {

struct Plan {
    // The control that has the focus each time the window opens, asked as
    // it opens (the page shown then may decide): the field to type into
    // where the window is for typing, else a control on which a stray Space
    // does no harm (a list, a slider), never a button that opens a dialog
    // or changes a page. An empty function, or one that gives nullptr or a
    // control that is off or hidden: no control has the focus, the window
    // itself holds it, and a first Space goes to the menu bar's Pause where
    // the window takes the menu bar's keys. (Its "{}" lets a call name
    // menuKeys alone: g++ warns of a missing initializer otherwise.)
    std::function<QWidget*()> firstFocus {};
    // Whether the menu bar's keys act while the window is in front: the
    // program's own windows, shown with or without a bar. A sheet or another
    // window that waits for an answer over the windows it blocks takes none
    // (a command from there would reach the window behind), nor does a
    // dialog box with keys of its own.
    bool menuKeys = false;
};

// Gives window its plan and its Tab order; set once, where the window is
// made.
void setUp(QWidget* window, Plan plan);

// The menu bar's keyed actions, handed over by the application once it has
// made them: every window set up with menuKeys holds them, those set up
// before and after. An empty list takes them back.
void setMenuKeys(const QList<QAction*>& keys);

} // namespace WindowKeyboard
