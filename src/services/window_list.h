#pragma once

#include <QString>

#include <functional>
#include <vector>

// The program's open windows as the error report lists them. The window
// registry of the desktop layer supplies them; the report itself sits below
// the widgets and reads them through here. Main thread only.
namespace GlobalMethods {

struct WindowListEntry {
    QString title; // without the unsaved-changes placeholder
    bool minimized = false;
};

// The visible windows, front to back.
using VisibleWindowsSource = std::function<std::vector<WindowListEntry>()>;
void setVisibleWindowsSource(VisibleWindowsSource source);
// Empty until a source is installed (programs and tests without windows).
std::vector<WindowListEntry> VisibleWindows();

} // namespace GlobalMethods
