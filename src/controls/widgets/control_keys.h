#pragma once

#include <QColor>
#include <QRectF>

class QKeyEvent;
class QPainter;
class QWidget;

// The keyboard on the program's drawn controls, shared by all of them: how a
// control shows that it has the keyboard focus, and which keys act on it.
// A drawn button (any drawn control a click acts on) presses with Space, by
// its click's code; a slider or knob steps with the arrows, Page Up and Page
// Down and goes to its ends with Home and End, by the code of its wheel
// steps, so a run of keys is one gesture (one undo entry) as a run of wheel
// steps is. Keys with Ctrl, Alt or Meta held are the menus', never a
// control's. Main thread only.
namespace ControlKeys {

// The focus mark: a ring along the control's edges (or round the part the
// keys move: a slider's thumb, a knob's dial, clear of their captions) in
// the colour the colour scheme gives text and symbols on the window's
// background (WinSchemes::ColorText), so it stands out on whatever the
// control stands on, as its caption does. Each control paints it over its
// face.
QColor focusMarkColour(const QWidget* control);
// Paints the ring round area (the control's coordinates) while the control
// has the focus; nothing otherwise.
void paintFocusMark(QPainter& p, const QWidget* control, const QRectF& area, qreal radius = 3);
void paintFocusMark(QPainter& p, const QWidget* control);

// Whether the key presses a drawn button: Space with no modifier, not a
// key held down repeating.
bool presses(const QKeyEvent* event);

// The steps a key moves a value control up its scale: Right and Up 1, Left
// and Down -1, Page Up 10 and Page Down -10 (a notch of the wheel with Shift
// held), Home and End the whole range (span steps) down and up, which the
// control's limits stop at its ends. 0 for any other key.
int valueSteps(const QKeyEvent* event, int span);

// Whether a key sent to the focused control is that control's own, so that
// no shortcut of the menu bar takes it: a bare Space on a control that
// Space presses, toggles or opens (a button, check box, radio button or
// pop-up, drawn or Qt's: what a screen reader may do with the control, its
// accessible press, toggle or show-menu action, is what its click does).
// Elsewhere (a list, a slider, no control) the shortcut acts. Never while a
// menu or a pop-up list is open: they keep their own keys.
bool ownsKey(const QWidget* focus, const QKeyEvent& key);
// From now on the focused control keeps the keys it owns: Qt asks it first
// (ShortcutOverride) and no shortcut sees them. Once per application; the
// program's menus install it with their shortcuts.
void keepOwnKeysFromShortcuts();

} // namespace ControlKeys
