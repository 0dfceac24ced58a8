#pragma once

#include "windows/timers/timer_sheet.h"

#include <QObject>
#include <QPointer>

#include <optional>

class GlimWaverCore;
class QWidget;
class SceneState;
class TimeOfDayWindow;

// The timer windows' place in the program: the mood timer's and the
// picture timer's sheets answer their requests (each returns once its sheet
// has closed), and the play schedule's window answers the schedule's. Each
// is made when asked for and goes when it closes. Main thread only.
class TimerWindows : public QObject {
    Q_OBJECT
public:
    TimerWindows(GlimWaverCore& core, SceneState& scenes, QObject* parent = nullptr);
    ~TimerWindows() override;


    // The sheets, as the requests show them (the picture timer's only while
    // there are pictures).
    void showMoodTimer(QWidget* parent);
    void showSceneTimer(QWidget* parent);
    // Opens the schedule's window over parent, or brings the open one forward.
    void showSchedule(QWidget* parent);
    TimeOfDayWindow* scheduleWindow() const;

Q_SIGNALS:
    // Each sheet once it is set up, before it is shown (tests answer it there).
    void sheetShown(TimerSheet& sheet);

private:
    // The values of Done, nothing after Cancel.
    std::optional<TimerSheetValues> runSheet(const TimerSheetSetup& setup, QWidget* parent);

    GlimWaverCore& m_core;
    SceneState& m_scenes;
    QPointer<TimeOfDayWindow> m_schedule;
};
