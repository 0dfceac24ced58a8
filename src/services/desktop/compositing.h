#pragma once

#include <functional>

class QWidget;

// Whether a compositing manager draws the program's windows, and the
// window opacity that follows from it. Main thread only.
namespace GlobalMethods {

// On X11, whether a client owns the _NET_WM_CM_S<screen> selection (what
// Qt's own xcb platform asks); on other platforms the platform composes.
bool CompositingManagerRunning();
// Tests give their own answer; an empty function puts back the X server's.
void setCompositingSource(std::function<bool()> source);

// The opacity the window is shown with for the one it asked for: that one
// while windows are composed, else 1 (without a compositor the window
// system cannot show it, and a window half drawn would show black). The
// asked-for opacity is kept with the window; while any window asked for
// less than 1, the compositor is looked for every kCompositorCheckMs, and
// the windows switch when one starts or stops.
void ApplyWindowOpacity(QWidget* window, double opacity);
inline constexpr int kCompositorCheckMs = 3000;
// Shows every window with the opacity its compositor state allows now.
void RefreshWindowOpacities();

} // namespace GlobalMethods
