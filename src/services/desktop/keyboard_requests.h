#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

// The program's requests for the keyboard: every window the program gives
// the keyboard to is asked for here, so that what watches the windows'
// activation (a screen reader's news of it) knows which window the program
// meant to have it, whatever the window manager does on the way there.
// Main thread only.
namespace KeyboardRequests {

// Activates window (QWidget::activateWindow) and records it as the window
// asked for. Nothing for no window.
void askFor(QWidget* window);

struct Request {
    QPointer<QWidget> window; // null once the window is gone
    std::uint64_t serial = 0; // counts the requests: 0 before the first
};

// The last request made.
Request last();

} // namespace KeyboardRequests
