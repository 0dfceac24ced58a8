#pragma once

#include "services/my_msg.h"

#include <memory>

class QMessageBox;

// The desktop form of myMsg's boxes: a QMessageBox, window-modal on the
// request's window (Qt's sheet) or application-modal, a child of the window
// it speaks for when the request names one. Main thread only.
namespace myMsg {

// The box for a request, not yet shown: the style's icon and captions, the
// default caption on the action button, hidden buttons left out, the action
// button as default and the cancel button answering Escape. Each button
// carries the code it answers (AnswerOf).
std::unique_ptr<QMessageBox> BuildMessageBox(const Request& request);
// The code of the button that closed the box; 0 for any other way of closing.
int AnswerOf(const QMessageBox& box);
// Builds, shows and waits for the answer; the presenter DesktopServices installs.
// Without a display it shows nothing and waits for nothing: the request goes
// to standard error (WriteToStandardError) and the default button answers.
// After a stop request (Quitting::StopRequested) it answers 0 and notes the
// question as unanswered (Quitting::QuestionUnanswered): a box shown then goes
// to standard error instead, and a box that was up when the request came
// (closed by it) answers 0 whichever way it closed.
int ShowMessageBox(const Request& request);
// Set by DesktopServices::install when no one can see a window.
void setNoDisplay(bool none);
bool NoDisplay();

} // namespace myMsg
