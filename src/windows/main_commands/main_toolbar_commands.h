#pragma once

#include "platform/window_toggles.h"
#include "windows/main_commands/main_toolbar.h"

class QWidget;
class SoundSettings;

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
// Inverts the window's switch through the core, then lets the window follow it.
MainWindowToolbar::Command toggleChimes(SoundSettings& sound);
MainWindowToolbar::Command toggleColors(SoundSettings& sound);
// Opens or closes the mood editor without requiring it to be in front.
MainWindowToolbar::Command toggleMoodEditor();
// Help where it was last opened, asked from the window (a page no browser
// opens is said over it).
MainWindowToolbar::Command help(QWidget* window = nullptr);

// Sets every command above on its key, but the chimes and colours; window
// is the toolbar's.
void installProgramCommands(MainWindowToolbar& toolbar, QWidget* window = nullptr);
// Sets the chimes and colours commands, which switch through the core's
// sound settings.
void installNoteWindowCommands(MainWindowToolbar& toolbar, SoundSettings& sound);

} // namespace MainToolbarCommands
