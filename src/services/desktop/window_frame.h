#pragma once

#include <QMargins>

#include <functional>
#include <optional>

class QWidget;

// The frame (title bar and borders) the window manager puts round a window,
// as the window system tells it now (module GlobalMethods). Main thread only.
//
// On X11 a window manager frames a window only once it maps it, and tells
// the frame's size (_NET_FRAME_EXTENTS) as it does, after the program has
// shown the window; some put the window into its frame later still. Until
// then the content's corner is not yet the frame's corner less the frame,
// and a place counted from it mixes the two.
namespace GlobalMethods {

// The window's frame round its content, in the program's pixels, once told:
// none for a window without a frame of its own (frameless, a splash
// screen) and for every window on a screen without a window manager; the
// window manager's frame once it has mapped the window, put it into its
// frame and told the frame's size. Nothing while the window is hidden or
// not yet framed so. Elsewhere than on X, the frame Qt has.
//
// On X what the server has told of a window's frame is kept, as of the
// events the program has read: it is asked when first needed and again
// only once the server tells that it may have changed (the window put into
// a frame or out of it, shown or hidden, its frame's size written, or the
// window manager started or ended), so a window's moves ask nothing.
std::optional<QMargins> toldFrame(const QWidget* window);

// The frame Qt counts round the window now: none before it has learnt it.
QMargins qtFrame(const QWidget* window);

// `told` is called, from the event loop, whenever the window manager may
// have told a window's frame anew (it wrote the frame's size or put the
// window into its frame or out of it); it replaces the earlier one, and an
// empty function stops the calls. Nothing is called elsewhere than on X.
void watchToldFrames(std::function<void(QWidget*)> told);

} // namespace GlobalMethods
