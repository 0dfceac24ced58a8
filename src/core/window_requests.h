#pragma once

#include <QObject>

// What a window or a menu asks of the program that no owner in the core
// holds: the pictures, which sit beside the core, and the main window, which
// belongs to the application shell. A window or a menu calls the command;
// the program or the main window answers the signal, whichever asked. Main
// thread only.
class WindowRequests : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows the picture one step (+1 next, -1 previous) along the picture
    // list, as the picture window's own buttons do.
    void stepPicture(int step) { Q_EMIT pictureStepAsked(step); }
    // Brings the main window back (it hides instead of closing).
    void showMainWindow() { Q_EMIT mainWindowAsked(); }
    // Scrolls the main window's moods list so that the playing mood's row
    // (MoodStore::currentRow) stands in its middle (File > Show Current Mood).
    void showCurrentMood() { Q_EMIT currentMoodShowAsked(); }

Q_SIGNALS:
    void pictureStepAsked(int step);
    void mainWindowAsked();
    void currentMoodShowAsked();
};
