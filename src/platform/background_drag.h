#pragma once

#include <QObject>
#include <QPoint>

class QEvent;
class QWidget;

// Moving a window by dragging its background, the one way for every window.
// Installed on the widget that is the window's background, it watches the
// presses that reach it (those that no control on it takes) and the moves
// that follow:
// - a press of the left button without Control starts nothing yet; a
//   contextual click (any other button, or Control with the left) never
//   starts a drag, nor does any press while the preference "Window Drag"
//   (MainWindowSettings::WindowDrag) is off, unless the window moves
//   whatever that preference says;
// - once the pointer has gone QApplication::startDragDistance() from where
//   that press was, with the button held, the window manager is asked to
//   move the window (GlobalMethods::StartWindowManagerMove), which keeps the
//   pressed point under the pointer until the button goes up; where none
//   takes the move, the window follows the pointer by its own moves, its
//   title bar kept on the screen (GlobalMethods::DragWindowTo).
// A click therefore moves nothing, and the window's own handling of its
// presses goes on unchanged. Main thread only.
class BackgroundDrag : public QObject {
public:
    enum class Preference {
        Followed, // while "Window Drag" is off, the background does nothing
        Ignored, // the window moves by its background whatever it says
    };

    // Installs the drag on `background` (the window itself, or the widget
    // under its controls), owned by it.
    static BackgroundDrag* install(QWidget* background, Preference preference = Preference::Followed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BackgroundDrag(QWidget* background, Preference preference);
    bool allowed() const;

    QWidget* m_background;
    Preference m_preference;
    // Where the left button went down, in screen pixels, and the window's
    // frame then.
    QPoint m_mouseStart;
    QPoint m_windowStart;
    bool m_pressed = false;
    // The pointer has gone the drag distance: the window moves itself.
    bool m_moving = false;
};
