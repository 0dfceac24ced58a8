#pragma once

// The desktop side of the common services. install() is called once at
// start-up, after the QApplication exists: message boxes and sheets are then
// real boxes, the window registry follows activation, the error report can
// list the windows, help tags can be switched off, and the fatal-error path
// shows its report window and closes the windows. Main thread only.
namespace DesktopServices {

void install();

} // namespace DesktopServices
