#pragma once

#include "state/window_settings.h"

#include <QColor>
#include <QMetaObject>

class QWidget;

// Recolouring the program's windows from the current colour scheme (module
// WinSchemes), through the widgets' palettes. The colours themselves come
// from state/window_colours.h. Main thread only.
//
// A window with a background colour of its own (SetHasBackColor) paints its
// palette's Window colour in every colour group, so the window system's own
// inactive look does not interfere: the program shows its background state
// itself, lighter while WinSchemes::deactivated (FollowApplicationState).
//
// The status displays, lists and panels are reached by their object names in
// the main window ("Marquee", "MoodInfoCanvasLine1", "MoodInfoCanvasLine2",
// "MoodProgressbarCanvas", "GWbottomCanvas", "MoodsListbox", "ThemesListbox")
// and the other windows; a control with an invokable setColor(QColor) or
// updateTextSize(int), and the bottom panel with an invokable
// setUserColor(QColor), is asked through it, any other control gets the
// colour or font in its palette.
namespace WindowRecolouring {

void SetHasBackColor(QWidget* window, bool has);
bool HasBackColor(const QWidget* window);
// The window's own background colour.
QColor BackColor(const QWidget* window);
void SetBackColor(QWidget* window, const QColor& colour);

// Every window, visible or not, recoloured from working colours 0 and 1
// (lighter in the background); nothing until a scheme is set (isSet).
// Failures go to the error handler.
void RefreshAllWindows();
// One window: its background (the picture window and the colours window
// keep theirs), the status displays of the main and picture windows, the
// main window's bottom panel, its labels' text colour; then a full redraw.
// A window without a background of its own is only redrawn.
void RefreshWindow(QWidget* window, const QColor& background, const QColor& statusDisplay);
// The same with the current working colours, whether a scheme is set or not.
void RefreshWindow(QWidget* window);
// Enabled labels take ColorText of the window's background, also while the
// window is inactive; disabled ones the style's disabled text colour. A
// control with an invokable setLabelColor(QColor) (one that draws captions
// of its own, as the sliders do) is given the same colour through it.
void SetLabelControlsColor(QWidget* window);

void UpdateMarqueeColors();
void UpdateGWmarqueeColors(const QColor& colour);
void UpdateSceneMarqueeColors(const QColor& colour);
// Every visible window redrawn (the drawn buttons repaint from colour 2).
void UpdateButtonColor();
// globalFontSize to the lists and information lines, ListboxRowHeight, and
// the moods list's first column (MainWindowSettings::ColumnWidth[0] takes its width).
void UpdateFontSize();

// Connects the application's activation changes: WinSchemes::deactivated follows,
// then every window is recoloured. Once, after the QApplication exists.
QMetaObject::Connection FollowApplicationState();

} // namespace WindowRecolouring
