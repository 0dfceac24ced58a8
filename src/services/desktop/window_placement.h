#pragma once

#include "services/appearance.h"

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <functional>
#include <optional>

class QWidget;

// Window placement, screens and animated moves (module GlobalMethods).
//
// A window's Top, Left, Width and Height are those of its content area
// (QWidget::geometry()); its structure, or outer frame, is
// QWidget::frameGeometry(): the content plus the title bar and borders the
// window manager adds. Qt's toolbars sit inside the content area, so the
// title-bar-and-toolbar height is the title bar's (and the top border's).
// X11 reports the frame only once a window is mapped; before that it is the
// content itself. Wayland does not let a program place its windows, so the
// program runs on X11 (XWayland under Wayland): see ChooseWindowSystem.
//
// Main thread only.
namespace GlobalMethods {

// Before the QApplication exists: with a display and no platform chosen by
// the user (QT_QPA_PLATFORM), the program uses xcb, where windows can be
// placed; under Wayland that is XWayland.
void ChooseWindowSystem();

// One screen: its full rectangle and its available area (without panels
// and docks).
struct ScreenArea {
    QRect full;
    QRect available;
};

// The screen list: screen 0 is the main (primary) screen, the others follow
// in Qt's order. Tests give their own list; an empty function puts back Qt's.
using ScreenListSource = std::function<QList<ScreenArea>()>;
void setScreenListSource(ScreenListSource source);
int ScreenCount();
// Screen i; an index outside the list gives screen 0 (or an empty area
// when there is no screen at all).
ScreenArea Screen(int i);

// Structure bounds: top, left, bottom, right of the outer frame in screen
// pixels (bottom and right exclusive). Raises NilObjectException for no window.
std::array<int, 4> WindowBounds(QWidget* window);
// The distance from the top of the outer frame to the top of the content area.
int GetWindowToolbarHeight(QWidget* window);
int ToolbarHeight(QWidget* window);
// The outer top; SetTopTB places the window so that its outer frame begins
// at top (the content top is top plus the title-bar-and-toolbar height).
int TopTB(QWidget* window);
void SetTopTB(QWidget* window, int top);

// The screen that shows the largest part of the window's content (the first
// one on a tie); 0 for no window and for a window that overlaps no screen.
// Failures go to the error handler and give 0.
int screenNumber(QWidget* window);

// While Appearance::limitWindowPosition is on, brings a moved window back so
// that at least 100 pixels of its content width stay on its screen at either
// side and its top lies between the available top less half its height and
// the available bottom less half its height. A window it has just placed
// stays where it is. Failures go to the error handler.
void limitPosition(QWidget* window);

// Keeps the window's outer frame wholly within the available area (panels
// and docks left out) of the screen that shows most of it, or of the main
// screen when it overlaps none: moved the shortest way, and made smaller,
// down to its minimum size, when it does not fit. Whatever
// Appearance::limitWindowPosition says: a window must be reachable when it
// opens and when the screens change. Failures go to the error handler.
void keepWhollyOnScreen(QWidget* window);
// The content rectangle keepWhollyOnScreen gives a window of content
// rectangle content, to which the window manager adds frame (title bar and
// borders), so that the frame lies wholly within area: the arithmetic alone.
QRect WhollyWithin(const QRect& content, const QMargins& frame, const QRect& area, const QSize& minimum);

// Where a window opens, applied when the program shows it (see
// installOpenPlacement): a sheet (a window-modal window with a parent, or
// one marked as a sheet with a parent) centred over the window it belongs
// to; a dialog that has no place of its own (never moved) centred over its
// window, or on the main screen when it has none shown; any other window
// without a place of its own centred over its parent, else over the front
// window, else on the main screen; then every window kept wholly on its
// screen. A window the program placed keeps that place when it fits.
// Before the window manager has framed a window, its frame is taken to be
// another shown window's; the program's shows (installOpenPlacement) place
// a window again once it is mapped with its own. Failures go to the error
// handler.
void placeOnOpen(QWidget* window);

// A window's kept place (its Top and Left in the preferences) is the
// top-left corner of its frame: of its content for a window without a
// frame of its own, and for every window where no window manager frames
// them. Each window records framePlace as it moves and as it closes, and
// puts it back with placeFrameAt, so that what is read back is what was
// written.
//
// Places the window's frame with its top-left corner at topLeft, shown or
// hidden. Before the window manager has told the window's frame (a window
// hidden, or never shown), the frame it had when last shown, else as
// placeOnOpen guesses, is counted; the frame is put right at the place as
// soon as the window manager tells it, once the window shows. Failures go
// to the error handler.
void placeFrameAt(QWidget* window, QPoint topLeft);
// The top-left corner of the window's frame now; nothing while the window
// is hidden, or shown and not yet framed with its frame told (a place
// taken then would count the content's corner as the frame's, and the
// window would come back moved by its frame). Once the window manager has
// told the frame of a window the program showed, the window is sent a move
// event (its frame's place is known only now): a window that records its
// place as it moves records it then too. Failures go to the error handler.
std::optional<QPoint> framePlace(QWidget* window);
// What a window that keeps its place does as it moves and as it closes: its
// frame's place (framePlace) put into top and left, and true; false, and
// both left as they are, while it has none (hidden, or not yet framed).
// Costs no round trip to the X server once the window's frame is told.
bool keepFramePlace(QWidget* window, int& top, int& left);

// Places a window that opens beside another one (a companion list beside
// its window): outer frames kBesideGap apart with their tops level, to the
// right of the companion, or to its left where the right side of its screen
// has no room; then wholly on the screen. Nothing happens while the
// companion is hidden. Failures go to the error handler.
inline constexpr int kBesideGap = 10;
void placeBeside(QWidget* window, QWidget* companion);

// Every window the program shows is placed by placeOnOpen, and every shown
// window is kept wholly on a screen when screens come, go or change their
// available area. Installed once, on the application object.
void installOpenPlacement();
// Tests of what happens to a window dragged anywhere show it there: off,
// windows keep the place they are shown at.
void setPlaceOnShow(bool on);
// Keeps every shown window wholly on a screen (what a screen change does).
void keepWindowsOnScreens();

// Centres every visible document window on the main screen's available area
// (from the size it has), then gives it its minimum size with that top-left
// corner kept. Failures go to the error handler.
void ResetAllWindows();

// Moves and resizes the window, sliding on the way: top is the new outer top
// (as TopTB reads it), left, width and height the new content values. A
// hidden window is redrawn first. Ends exactly at the target.
void SmoothMovement(QWidget* window, int top, int left, int width, int height);

// The points of a window that SmoothResize keeps in place.
enum ResizeAnchor {
    AnchorTopLeft = 0,
    AnchorTopRight = 1,
    AnchorBottomLeft = 2,
    AnchorBottomRight = 3,
    AnchorTopCentre = 4,
    AnchorLeftCentre = 5,
    AnchorBottomCentre = 6,
    AnchorRightCentre = 7,
};
// Resizes the content to width by height, sliding, with the anchor's point
// kept in place. Any other anchor code applies the size at once with the top
// and left unchanged.
void SmoothResize(QWidget* window, int width, int height, int anchor);

// The content rectangle SmoothResize gives a window of content rectangle
// from for a new size: the arithmetic alone.
QRect ResizedRect(const QRect& from, int width, int height, int anchor);

} // namespace GlobalMethods
