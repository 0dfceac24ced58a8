#pragma once

#include <QList>

#include <functional>
#include <vector>

class QWidget;

// How the program's windows lie one over another on the screen, a request
// to put one under another, and the keyboard given to a window (module
// GlobalMethods): the X server's side of the window registry's rules
// (window_stacking.h), which Qt's own calls do not reach. Elsewhere than on
// X (offscreen, a build without xcb) there is no order and nothing is
// asked. Main thread only.
namespace GlobalMethods {

// Puts the window into the window manager's layer of windows kept above
// the others (_NET_WM_STATE_ABOVE), where Qt puts a window flagged to stay on
// top, or (above false) takes it out of it. Qt's own flag, changed once the
// window exists, would have Qt's X11 plugin make the window anew under
// another id as it shows, which the widget's id (QWidget::winId) does not
// follow. A window the window manager has not taken (not yet mapped, or no
// window manager at all) has the state written on it, which a window manager
// reads as it maps the window and Qt keeps as it maps it; one it manages is
// asked through the window manager, as a shown window must be. What is
// asked follows the program's own last request for the window since it was
// last mapped, never the states the server shows: a window manager writes
// those only once it has handled a request, so they may still be the ones
// from before it. A window asked the same since it was mapped is not asked
// again.
void SetInTopLayer(QWidget* window, bool above);

// Names the window that `window`, a dialog or floating window, belongs to
// as the window manager reads it (ICCCM's WM_TRANSIENT_FOR): `owner`, a
// shown window, or none (nullptr). As the window shows, before the window
// system maps it. Qt's X11 plugin names an owner for every dialog and tool
// window, its parent's window shown or not and without a parent a hidden
// window of its own (its client leader), which the window manager finds
// among none of the windows it manages (mutter says so in its log). A window
// given no owner is shown as a window of its own, its kind (dialog, utility
// window, splash) kept in _NET_WM_WINDOW_TYPE; a floating one leaves the
// program's window group too, whose every window a window manager otherwise
// takes for its owner. Windows of other kinds are left as they are: Qt names
// no owner for them.
void NameOwner(QWidget* window, QWidget* owner);

// Where each shown window lies in the screen's stacking order, counted from
// the bottom (0); -1 for one that is not there (not yet framed by the window
// manager, hidden, not a window of the screen). The order is the window
// manager's list of its windows, bottom to top (_NET_CLIENT_LIST_STACKING),
// or without a window manager the root window's own. All -1 elsewhere than
// on X.
std::vector<int> ScreenStackingPlaces(const QList<QWidget*>& windows);

// Asks for window to lie directly under `over`, both shown. Without a window
// manager the server does just that. A window manager takes it as a request
// to lower the window within its layer (openbox puts it at the bottom of
// that layer), which puts it under `over` where `over` shares the layer.
void StackUnder(QWidget* window, QWidget* over);

// Gives the window the keyboard (the window system's activation). Without a
// window manager the X server's input focus is set at once as well: Qt asks
// for it with the time of the last event it saw, which the server refuses
// once it has taken the focus back from a window that closed since.
void GiveKeyboard(QWidget* window);

// The window among these that the X server has the keyboard in now (its
// input focus is the window's own X window, as a window manager gives it),
// or none. None elsewhere than on X.
QWidget* KeyboardWindowOf(const QList<QWidget*>& windows);

// `restacked` is called whenever the window manager changes its stacking
// order (of any program's windows), from the event loop; it replaces the
// earlier one, and an empty function stops the calls. Without a window
// manager the order changes only by the program's own requests: nothing is
// called.
void WatchScreenStacking(std::function<void()> restacked);

} // namespace GlobalMethods
