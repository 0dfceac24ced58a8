#pragma once

#include <QString>

#include <optional>

// The main window's status label: the current mood file's name, or a
// long-running task. Main thread only.
namespace StatusLabel {

// The label text for a code: 0 File: "<MoodsFilenameDisplayable>" (built now,
// so it names the file handled last), 1 "Setting a new computer wakeup",
// 2 "Canceling the old computer wakeup", 3 "Checking for Updates..."; none for
// any other code.
std::optional<QString> GWInfoText(int code);

// Puts GWInfoText(code) on the label through the hooks; an unlisted code
// changes nothing. A failure goes to the error handler. A worker thread posts
// its code to the main thread rather than calling this itself.
void displayGWInfo(int code);

} // namespace StatusLabel
