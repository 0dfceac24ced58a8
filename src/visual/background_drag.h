#pragma once

#include "services/globals.h"
#include "state/window_settings.h"

#include <QMouseEvent>
#include <QWidget>

// Moving a small floating window by dragging its background, while the
// preferences allow it; a contextual click never starts a drag.
struct BackgroundDrag {
    QPoint start;
    bool dragging = false;

    void press(QMouseEvent* event)
    {
        dragging = MainWindowSettings::WindowDrag && event->button() == Qt::LeftButton;
        if (dragging)
            start = event->position().toPoint();
        event->setAccepted(dragging);
    }
    void move(QWidget* window, QMouseEvent* event) const
    {
        if (dragging && MainWindowSettings::WindowDrag)
            window->move(window->pos() + event->position().toPoint() - start);
    }
};
