#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

// Runs show, which puts up a modal file dialog and waits for it, and calls
// drive on the dialog from inside the dialog's own event loop once it is up.
// A dialog drive leaves open is cancelled, so a failed expectation inside
// drive never leaves the test waiting.
inline void whileFileDialogShows(const std::function<void()>& show, std::function<void(QFileDialog&)> drive)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [drive = std::move(drive), poll] {
        auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (open == nullptr) {
            QTimer::singleShot(10, *poll);
            return;
        }
        drive(*open);
        if (open->isVisible())
            open->reject();
    };
    QTimer::singleShot(0, *poll);
    show();
    *poll = nullptr;
}
