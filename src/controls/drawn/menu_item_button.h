#pragma once

class ButtonCanvas;
class QAction;

// A drawn button that gives a menu command shows the command's state: it is
// greyed, and a click on it does nothing, exactly while the menu item is
// disabled, from now until the button or the item goes. The enabling pass
// sets the item; the button only follows. Main thread only.
void FollowMenuItem(ButtonCanvas* button, QAction* item);
