#pragma once

class QWidget;

// Which of the program's windows a screen reader is told has the keyboard
// (the rule is at the top of told_activations.cpp). Main thread only.
namespace ToldActivations {

// From now on the program's application hands this each event before any
// event filter sees it (FirstLook). Once.
void install();

// Whether the frame (a window read as a frame) reads active to a screen
// reader: the one it was last told has the keyboard. Where the program's
// application hands no events here, whether the window has the keyboard.
bool toldActive(const QWidget* frame);

} // namespace ToldActivations
