#pragma once

#include <QList>

#include <functional>

class QToolBar;
class QWidget;

// Keyboard focus helpers for windows whose controls sit on the pages of a
// page panel (module GlobalMethods). Main thread only.
//
// A window's control list is its controls in creation order (the order of
// the window's focus chain, so a tab order the window sets counts too).
// Plain containers (QWidget, QFrame, QGroupBox, QStackedWidget, QTabWidget,
// QScrollArea and its viewport, QSplitter) are looked into but are no
// controls themselves; every other widget is a control, and the widgets
// inside a control (a combo box's line edit, a list's scroll bars) are not.
//
// A control's page (PanelIndex) is its page of the nearest page panel (a
// QStackedWidget, which QTabWidget uses too) around it, -1 when it sits on
// no page; a "PanelIndex" property set on the control overrides that.
//
// The kinds that take the focus here: lists (QAbstractItemView), text fields
// and areas (QLineEdit, QTextEdit, QPlainTextEdit) and combo boxes and pop-up
// menus (QComboBox). The program's pop-up list button (a class named
// "ListButton") counts as focused when it has the focus but never gets it
// from these helpers.
namespace GlobalMethods {

inline constexpr const char* kPanelIndexProperty = "PanelIndex";

// The window's controls, index 0 first. Raises NilObjectException for no window.
QList<QWidget*> WindowControls(QWidget* window);
// The control's page, -1 for none.
int PanelIndex(const QWidget* control);

// The index of the window's focused control; -1 when none. Raises
// NilObjectException for no window.
int GetControlNumWithFocus(QWidget* window);
// Gives the focus to control index when it sits on page (or on no page), is
// of a kind that takes the focus and is enabled; true when it did. Failures
// (no window, no control at index) go to the error handler and give false.
bool SetControlFocus(QWidget* window, int index, int page);
// Moves the focus among the controls of page: step 1 (Tab) walks towards
// lower indices, -1 (Shift-Tab) towards higher ones, with wrap-around,
// starting from the focused control (index 0 when none) and trying it last.
// When no control qualifies the focus stays where it was. Failures go to the
// error handler.
void SetNextRectControlFocus(QWidget* window, int page, int step);
// The focused control when it sits on page (or on no page) and is of a kind
// that takes the focus or a ListButton; nullptr otherwise. Failures go to
// the error handler and give nullptr.
QWidget* GetRectControlWithFocus(QWidget* window, int page);
// The highest index of the control's control array (the window's controls
// of its object name): 0 for a lone control, -1 for no control. Raises
// NilObjectException for a control in no window.
int Ubound(QWidget* control);

// ---- Tab in reading order
//
// The keyboard goes through a window's controls as a reader goes through
// the window: line by line from the top, each line from left to right.
// Controls that lie on one line overlap one another from top to bottom
// (a 10-pixel lamp beside a 50-pixel knob, a button beside the slider it
// ends); a panel, a group box or a page is read whole where it stands,
// before what lies to its right. A Tab stop is a widget that takes the
// focus from Tab (Qt::TabFocus in its policy), shows and is enabled; a
// stop's own child widgets (a combo box's field) are parts of it. Each
// radio button is a stop, whichever of its group is chosen (the arrows
// still choose within the group, as Qt has it).

// Gives the focus to the next (or, for next false, the previous) stop after
// the control that has it, round from the last to the first; from no focus
// to the first (the last). False when the window has no stop: the focus
// stays where it was. Windows call it from focusNextPrevChild. Failures go
// to the error handler and give false.
bool FocusNextInReadingOrder(QWidget* window, bool next);

// A window that moves the focus itself in reading order (from its
// focusNextPrevChild) sets this property true, and installReadingTabChains
// leaves its focus chain alone.
inline constexpr const char* kOwnTabOrderProperty = "ownsTabOrder";

// The other windows of the program, where Tab is Qt's own, follow reading
// order too: each time one shows, its focus chain is set in reading order,
// the controls that are off for now in their places. Qt's own dialogs
// (message boxes, file, colour, font and input dialogs) and pop-ups keep
// theirs. Installed once, at start.
void installReadingTabChains();

// The toolbar's buttons take the focus from Tab as the window's other
// buttons do (Qt makes a toolbar's buttons take none), those it holds now
// and those it gets later; a click still leaves the focus where it was.
void TabIntoToolbar(QToolBar* toolbar);

// Tab and Shift-Tab anywhere in window call SetNextRectControlFocus with
// the page page() names and step 1 (Tab) or -1 (Shift-Tab), and go no
// further (a text area does not take them as text). For windows whose
// pages have their own focus order; it lasts as long as the window.
void InstallPageTabKeys(QWidget* window, std::function<int()> page);

} // namespace GlobalMethods
