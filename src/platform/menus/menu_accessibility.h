#pragma once

#include <functional>

// What screen readers read of a menu (QMenu and its subclasses) and its
// items: each item as that menu draws it. Qt keeps one accessible item per
// QAction, made for whichever menu was read first, so an action that sits in
// two menus (every window's menu bar holds the same shared actions) read
// through the second menu gave the first menu's place and showing state.
// Here every menu has items of its own: an item is showing while its menu
// is open and the item is visible, its rectangle is where that menu draws
// it, and its parent is that menu. A shut menu draws nothing: its items are
// not showing and have no rectangle. Pressing an item triggers its action,
// once the accessibility call has returned, while the item is enabled.
// Main thread only.
namespace MenuAccessibility {

// Registers the menus' interfaces once. Called before any menu that may
// share its actions is read: the shared bars call it as they are built.
void install();

// Called before an item of a shut menu is read, so that it reads as the
// menu would draw it if it opened now: the program brings its menu items up
// to date there (an enabling pass on its way runs at once). Empty: nothing.
void setBeforeShutMenuRead(std::function<void()> hook);

} // namespace MenuAccessibility
