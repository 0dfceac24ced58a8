#include "platform/background_drag.h"

#include "services/desktop/window_move.h"
#include "state/window_settings.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

BackgroundDrag* BackgroundDrag::install(QWidget* background, Preference preference)
{
    auto* drag = new BackgroundDrag(background, preference);
    background->installEventFilter(drag);
    return drag;
}

BackgroundDrag::BackgroundDrag(QWidget* background, Preference preference)
    : QObject(background)
    , m_background(background)
    , m_preference(preference)
{
}

bool BackgroundDrag::allowed() const
{
    return m_preference == Preference::Ignored || MainWindowSettings::WindowDrag;
}

bool BackgroundDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_background)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Every press that reaches the background starts afresh, so no
        // earlier press's point is ever moved from.
        const auto* press = static_cast<const QMouseEvent*>(event);
        m_moving = false;
        m_pressed = allowed() && press->button() == Qt::LeftButton
            && !press->modifiers().testFlag(Qt::ControlModifier);
        if (m_pressed) {
            m_mouseStart = press->globalPosition().toPoint();
            m_windowStart = m_background->window()->pos();
        }
        return false;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<const QMouseEvent*>(event);
        if (!m_pressed)
            return false;
        if (!move->buttons().testFlag(Qt::LeftButton) || !allowed()) {
            m_pressed = false; // a release that never came here
            return false;
        }
        const QPoint pointer = move->globalPosition().toPoint();
        const QPoint travel = pointer - m_mouseStart;
        if (!m_moving) {
            // Asked at the press, a window manager can get the request after
            // a quick click's release, and then carries the window until the
            // next click, which it swallows.
            if (travel.manhattanLength() < QApplication::startDragDistance())
                return true;
            m_moving = true;
            if (GlobalMethods::StartWindowManagerMove(m_background, m_mouseStart)) {
                m_pressed = false; // the window manager has the pointer now
                return true;
            }
        }
        GlobalMethods::DragWindowTo(m_background, m_windowStart + travel, pointer);
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
        m_pressed = false;
        m_moving = false;
        return false;
    default:
        return false;
    }
}
