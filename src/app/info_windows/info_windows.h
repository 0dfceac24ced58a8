#pragma once

#include "app/info_windows/update_flow.h"

#include <memory>

class AboutWindow;
class InitMsgWindow;

// What the application shell calls. Main thread only.
namespace InfoWindows {

// Start-up: shows the "Startup" window before loading, and closes it once
// the sound engine is up. It is made once and not used again.
InitMsgWindow* ShowStartupMessage();
void CloseStartupMessage();

// The About command: shows the about box, filling its texts again; the one
// open box is reused.
AboutWindow* showAbout();

// The update flow of this program: the update folder from the settings, the
// data folder, and this executable. The shell calls FirstTimeCheck,
// RemoveOldVersion and DoCheck(false) at start-up, DoCheck(true) for "Check
// for Updates...", and InstallAtQuit() at quit; it answers quitRequested by
// quitting and the automatic check's signals in its status line.
std::unique_ptr<UpdateFlow> MakeUpdateFlow(ProgramOptions& options, QObject* parent = nullptr);

} // namespace InfoWindows
