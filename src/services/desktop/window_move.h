#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// Moving a window with the pointer, as a drag of its background asks: the
// window manager's own move where one offers it, else the window's own
// moves, which never take its title bar off the screen. Places are screen
// pixels in Qt's coordinates (QMouseEvent::globalPosition()). Main thread only.
namespace GlobalMethods {

// Asks the window manager to move the window (the top-level window of
// `window`) with the pointer from `pressedAt`, the point where the left
// button went down, until the button goes up: the window keeps the pressed
// point under the pointer. Not every window manager keeps a title bar on
// the screen (openbox lets it past the top), so until the button is up each
// place it is moved to is brought back as DragWindowTo brings it. On X11
// the request (_NET_WM_MOVERESIZE) names the press point itself: Qt's
// QWindow::startSystemMove names the last point the window's own X window
// saw, which for a press on a child with an X window of its own (the
// ticker's lines) is an earlier click's, and the window jumped by the
// difference. False where nobody takes the request (no window manager, or
// one without that move, a hidden, maximised or full-screen window): the
// caller moves the window itself.
bool StartWindowManagerMove(QWidget* window, QPoint pressedAt);

// How many pixels of a window's width stay on its screen while it is dragged.
inline constexpr int kDraggedWidthKept = 100;

// The top-left corner of the frame `frame` (title bar and borders included)
// once it is kept so that its title bar stays on `area`: its top no higher
// than the area's top and no lower than the area's bottom less the title
// bar's height (at least a pixel), and at least kDraggedWidthKept pixels of
// its width (all of a narrower one) on the area. The arithmetic alone.
QPoint TitleBarKeptOn(const QRect& frame, int titleBarHeight, const QRect& area);

// Moves the window's frame to `frameTopLeft`, or as near to it as keeps the
// title bar on the available area of the screen under `pointer` (the
// window's screen when no screen holds that point). For the moves the
// program makes itself while the pointer drags a window.
void DragWindowTo(QWidget* window, QPoint frameTopLeft, QPoint pointer);

} // namespace GlobalMethods
