#pragma once

#include <QList>
#include <QString>

class QToolBar;
class QWidget;

// Keyboard focus helpers (module GlobalMethods). Main thread only.
namespace GlobalMethods {

// A window's controls in the order of the window's focus chain: creation
// order, where neither the window nor PrepareTabInReadingOrder has moved a
// control in it. Plain containers (QWidget, QFrame, QGroupBox, QStackedWidget,
// QTabWidget, QScrollArea and its viewport, QSplitter) are looked into but
// are no controls themselves; every other widget is a control, and the
// widgets inside a control (a combo box's line edit, a list's scroll bars)
// are not. Raises NilObjectException for no window.
QList<QWidget*> WindowControls(QWidget* window);

// ---- Tab in reading order
//
// The keyboard goes through a window's controls as a reader goes through
// the window: line by line from the top, each line from left to right.
// Controls that lie on one line overlap one another from top to bottom
// (a 10-pixel lamp beside a 50-pixel knob, a button beside the slider it
// ends); a panel, a group box or a page is read whole where it stands,
// before what lies to its right. A Tab stop is a widget that takes the
// focus from Tab (Qt::TabFocus in its policy), shows and is enabled; a
// stop's own child widgets (a combo box's field) are parts of it. A group
// of buttons that chooses one (radio buttons) is one stop, where its
// chosen button stands: Tab enters it at that button (at the first a
// reader meets where none is chosen, at the focused one while it has the
// focus), and the arrows move and choose within it, as Qt has it.

// Gives the focus to the next (or, for next false, the previous) stop after
// the control that has it, round from the last to the first; from no focus
// to the first (the last). False when the window has no stop: the focus
// stays where it was. For a key of the window's own that moves the focus
// (Ctrl+Tab where Tab is taken). Failures go to the error handler and give
// false.
bool FocusNextInReadingOrder(QWidget* window, bool next);

// Has Qt's own next move of the focus forward (next) or back
// (QWidget::focusNextPrevChild, which follows the window's focus chain: Tab,
// Shift+Tab, the arrows on a button, and forward from a control turned off
// or hidden while it has the focus) go where FocusNextInReadingOrder would:
// the stop it would give the focus is put beside the focused widget in the
// chain. Called just before such a move may come: as a key press comes to the
// window, before the focused control decides whether it keeps the key for
// itself or passes it on (WindowKeyboard::setUp). Failures go to the error
// handler.
void PrepareTabInReadingOrder(QWidget* window, bool next);

// Gives the TabFocus flag back to the other checkable buttons of focused's
// group that chooses one (an exclusive button group, or auto-exclusive
// buttons side by side): Qt takes it from them whenever one of them gets the
// focus (so that Tab goes to that one alone), which leaves a button that
// takes the focus from Tab only with no focus at all, heard by a screen
// reader as unfocusable, and a button group's buttons out of reach of the
// arrows (Qt moves them only to buttons that take the focus from Tab). The
// group stays one stop in reading order all the same. Called as the focus
// comes to a control, after Qt's own step (WindowKeyboard::setUp does it in
// every window it sets up); for any other control it does nothing.
void KeepGroupTabStops(QWidget* focused);

// Makes drawn controls (no buttons of Qt's) one group that chooses one, as
// radio buttons are: one Tab stop, where the first of them a reader meets
// stands, entered at the chosen one (the one a screen reader hears as
// checked); the arrows move the focus within the group and choose as they
// go, by each control's own press (MoveWithinChoiceGroup). Set once, where
// the controls are made; a control's membership ends with it.
void SetChoiceGroup(const QList<QWidget*>& members);

// For an arrow key pressed on a drawn control of such a group: the focus
// goes to the group's next (Right, Down) or previous (Left, Up; mirrored
// right to left) member in reading order, which is chosen. False, and
// nothing happens, at either end of the group, for another key and for any
// other control (Qt moves and chooses among its own radio buttons).
// WindowKeyboard::setUp does it in every window it sets up.
bool MoveWithinChoiceGroup(QWidget* focused, int key);

// The toolbar's buttons take the focus from Tab as the window's other
// buttons do (Qt makes a toolbar's buttons take none), those it holds now
// and those it gets later; a click still leaves the focus where it was.
// The button Qt shows at its end when the window is too narrow for them all
// (which Qt leaves nameless) is named overflowName for screen readers, after
// what it gives ("More Pages").
void TabIntoToolbar(QToolBar* toolbar, const QString& overflowName);

// ---- The control the menus act on
//
// A window's menu bar reached by keys (Alt) takes the keyboard focus from the
// control that has it, and gives it back as its menu closes, before the item
// chosen acts. Meanwhile what the menus offer is judged by that control: the
// bar holding the keys does not count as the control losing them.

// The control the menu commands act on: the focus widget, except while a
// menu bar holds the keyboard, when it is the control of the bar's window
// that had the keyboard before the bar took it (nullptr when none had it).
QWidget* MenuFocusWidget();

// Whether control, or a widget inside it (a list's cell editor), is the
// MenuFocusWidget.
bool HoldsMenuFocus(const QWidget* control);

// Starts noting which control a menu bar takes the keyboard from; once is
// enough, and MenuFocusWidget starts it as well. Needs the QApplication.
void FollowMenuBarFocus();

} // namespace GlobalMethods
