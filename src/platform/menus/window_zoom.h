#pragma once

#include "platform/menus/carbon_events.h"
#include "state/window_settings.h"

#include <QEvent>

#include <functional>

class QWidget;

// A click on the main window's zoom box: on Linux the window manager's
// maximise. optionHeld is the Alt key at the moment of the click. Accepted
// afterwards when a handler took the click.
class ZoomBoxEvent : public QEvent {
public:
    static QEvent::Type eventType();
    explicit ZoomBoxEvent(bool optionHeld);
    bool optionHeld() const { return m_optionHeld; }

private:
    bool m_optionHeld;
};

// A click on a title-bar toolbar button. Linux title bars have none, so
// nothing sends it; the handler keeps its answer for completeness.
class ToolbarButtonEvent : public QEvent {
public:
    static QEvent::Type eventType();
    ToolbarButtonEvent();
};

// The zoom box's decision: small mode after the click, and whether the click
// is handled (false: the window zooms as the system does).
struct ZoomDecision {
    bool windowSmall;
    bool handled;
};
ZoomDecision zoomBoxDecision(bool normal, bool optionHeld, bool windowSmall);

// The main window's handler of zoom-box clicks: small mode on and off.
// Install it on the main window with CarbonEvents::AddAhandler(handler,
// window) and add ZoomBoxEvent::eventType() and ToolbarButtonEvent::eventType().
class WindowZoom : public CarbonEventHandler {
public:
    // True: a plain click in normal mode zooms the window as the system does;
    // false: every click switches small mode. Kept with the preferences.
    static bool Normal();
    static void setNormal(bool normal);

    // Applies MainWindowSettings::WindowSmall to the main window.
    std::function<void()> UpdateWindowSmall;
    // Whether the main window's toolbar is shown now.
    std::function<bool()> ToolbarVisible;

    bool HandleCarbonEvent(QObject* target, QEvent* event) override;
};

namespace CarbonEvents {
// The main window's zoom handler, from start-up to the main window's close.
inline WindowZoom* GWwindowZoom = nullptr;
} // namespace CarbonEvents

// Turns the window manager's maximise of window into a ZoomBoxEvent sent to
// it; when a handler takes the click, the window goes back to its state
// before, since the click switched small mode instead.
void watchZoomBox(QWidget* window);
