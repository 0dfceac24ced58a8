#pragma once

#include <QObject>

// The timer windows as the rest of the program asks for them: the play
// schedule's window and the picture timer's sheet are wanted over a window
// (the mood timer's sheet goes through PlayerState::setupMoodTimer), and
// the settings the timer sheets hand back. One for the program (program()).
// Main thread only.
class TimerRequests : public QObject {
    Q_OBJECT
public:
    static TimerRequests& program();

    // Asks for the schedule's window over window (scheduleWindowRequested).
    void requestScheduleWindow(QObject* window);
    // Asks for the picture timer's sheet over window (sceneTimerRequested;
    // the listener returns once the sheet has closed and shows it only
    // while there are pictures).
    void requestSceneTimer(QObject* window);

    // Whether a new length in the mood (picture) timer's sheet is for every
    // mood (picture).
    static bool moodTimerChangeAll();
    static bool sceneTimerChangeAll();
    // What the picture timer's sheet's Done hands back: the switch, the
    // order (0 shuffled, 1 in order, 2 marked only; anything else counts as
    // shuffled) and the change-all flag, put in force by SceneState. The
    // mood timer's go to PlayerState::setMoodTimerSettings.
    static void setSceneTimerSettings(bool on, int mode, bool changeAll);

Q_SIGNALS:
    void scheduleWindowRequested(QObject* window);
    void sceneTimerRequested(QObject* window);
};
