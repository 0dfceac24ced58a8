#pragma once

#include "platform/window_toggles.h"
#include "windows/main_commands/main_toolbar.h"

// The toolbar buttons' work that does not belong to the main window itself:
// opening and closing the program's other windows through their slots, and
// help. Each command is available only while its window has a slot.
namespace MainToolbarCommands {

// Closes the window when it is open and visible, else starts it.
MainWindowToolbar::Command togglePreferences();
// The picture window: a window that is visible and not minimised closes,
// even when behind others; a hidden or minimised one is shown.
MainWindowToolbar::Command togglePictures();
// Opens a closed recording window and closes an open one.
MainWindowToolbar::Command toggleRecordWindow();
// Inverts the window's switch, then lets the window follow it.
MainWindowToolbar::Command toggleChimes();
MainWindowToolbar::Command toggleColors();
// Opens or closes the mood editor without requiring it to be in front.
MainWindowToolbar::Command toggleMoodEditor();
// Help where it was last opened.
MainWindowToolbar::Command help();

// Sets every command above on its key.
void installProgramCommands(MainWindowToolbar& toolbar);

} // namespace MainToolbarCommands
