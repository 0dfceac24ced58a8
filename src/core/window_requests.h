#pragma once

#include <QObject>

// What a window asks of the program that no owner in the core holds: the
// pictures, which sit beside the core, and the main window, which belongs
// to the application shell. A window calls the command; the program answers
// the signal, whichever window asked. Main thread only.
class WindowRequests : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows the picture one step (+1 next, -1 previous) along the picture
    // list, as the picture window's own buttons do.
    void stepPicture(int step) { Q_EMIT pictureStepAsked(step); }
    // Brings the main window back (it hides instead of closing).
    void showMainWindow() { Q_EMIT mainWindowAsked(); }

Q_SIGNALS:
    void pictureStepAsked(int step);
    void mainWindowAsked();
};
