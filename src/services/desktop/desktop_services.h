#pragma once

// The desktop side of the common services. install() is called once at
// start-up, after the QApplication exists: message boxes and sheets are then
// real boxes, the window registry follows activation, the error report can
// list the windows, help tags can be switched off, windows open on the
// screen with Tab in reading order, and the fatal-error path shows its report
// window and closes the windows. Main thread only.
namespace DesktopServices {

// Whether anyone can see and answer a window. Without a display (the program
// then runs on Qt's offscreen platform) a box would wait for ever: messages
// go to standard error and take their default answer, and the fatal report
// goes to standard error before the program ends with its failure status.
enum class Display { Present, None };

void install(Display display = Display::Present);
// The display install() was told of.
bool HasDisplay();

} // namespace DesktopServices
