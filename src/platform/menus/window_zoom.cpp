/*
 * Lets the window manager's maximise act as a switch for small mode. ZoomBoxWatcher filters the
 * window's state changes and sends it a ZoomBoxEvent at once; WindowZoom, when installed as a
 * handler, asks zoomBoxDecision, stores the new mode and calls UpdateWindowSmall. If the event
 * comes back accepted, the watcher puts the window back into its earlier state; otherwise the
 * maximise stands.
 */
#include "platform/menus/window_zoom.h"

#include "services/globals.h"
#include "state/kept_settings.h"
#include "state/window_settings.h"

#include <QGuiApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

// Registered once, on first use; the number is only known at run time.
QEvent::Type ZoomBoxEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

ZoomBoxEvent::ZoomBoxEvent(bool optionHeld)
    : QEvent(eventType())
    , m_optionHeld(optionHeld)
{
    setAccepted(false); // until a handler takes it
}

QEvent::Type ToolbarButtonEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

ToolbarButtonEvent::ToolbarButtonEvent()
    : QEvent(eventType())
{
    setAccepted(false);
}

ZoomDecision zoomBoxDecision(bool normal, bool optionHeld, bool windowSmall)
{
    // With small mode on, any click turns it off: {false, true}. With it off, Alt or a false
    // normal turns it on: {true, true}. Only a plain click in normal mode with small mode off
    // falls through and leaves the zoom to the system.
    if (!normal || optionHeld || windowSmall)
        return { !windowSmall, true };
    return { false, false };
}

bool WindowZoom::Normal()
{
    return WindowZoomSettings::GWwindowZoomNormal;
}

void WindowZoom::setNormal(bool normal)
{
    WindowZoomSettings::GWwindowZoomNormal = normal;
}

bool WindowZoom::HandleCarbonEvent(QObject* /*target*/, QEvent* event)
{
    if (event->type() == ZoomBoxEvent::eventType()) {
        const auto* click = static_cast<ZoomBoxEvent*>(event);
        const ZoomDecision decision = zoomBoxDecision(Normal(), click->optionHeld(), MainWindowSettings::WindowSmall);
        // Stored before the hook, which takes no argument. For an unhandled click small mode was
        // already off, so the value does not change, though the hook still runs.
        MainWindowSettings::WindowSmall = decision.windowSmall;
        if (UpdateWindowSmall)
            UpdateWindowSmall();
        return decision.handled;
    }
    if (event->type() == ToolbarButtonEvent::eventType()) {
        // The flag takes the state the toolbar is about to take; the window
        // itself shows or hides the toolbar.
        if (ToolbarVisible)
            MainWindowSettings::GlimWaverToolbarVisible = !ToolbarVisible();
        return false;
    }
    return false;
}

namespace {

// A child of the window it watches, so it is deleted with it.
class ZoomBoxWatcher : public QObject {
public:
    explicit ZoomBoxWatcher(QWidget* window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // m_restoring keeps the watcher from reacting to state changes made by its own restore.
        // Returning false throughout lets the window see its events as usual.
        if (watched != m_window || event->type() != QEvent::WindowStateChange || m_restoring)
            return false;
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        // Only a step into the maximised state is a click. A window that was already maximised, or
        // is not maximised now, is left alone.
        if (before.testFlag(Qt::WindowMaximized) || !m_window->isMaximized())
            return false;
        // The state change event carries no modifiers, so the keyboard is asked directly.
        const bool option = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
        ZoomBoxEvent click(option);
        // sendEvent returns only after delivery, so the event can live on the stack and its
        // accepted flag is final on the next line.
        QCoreApplication::sendEvent(m_window, &click);
        if (!click.isAccepted())
            return false;
        // Taken as a switch of small mode: undo the maximise once this
        // state change is over.
        m_restoring = true;
        QPointer<QWidget> window = m_window;
        QTimer::singleShot(0, this, [this, window, before] {
            if (window)
                window->setWindowState(before);
            // Cleared only after setWindowState, so changes delivered during that call are still
            // ignored.
            m_restoring = false;
        });
        return false;
    }

private:
    QWidget* m_window;
    bool m_restoring = false;
};

} // namespace

void watchZoomBox(QWidget* window)
{
    // The window owns the watcher through the parent set in its constructor. Call this once per
    // window, as every call adds another watcher.
    if (window != nullptr)
        new ZoomBoxWatcher(window);
}
