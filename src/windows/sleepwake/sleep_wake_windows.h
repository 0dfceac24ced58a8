#pragma once

#include <QObject>
#include <QPointer>

class ComputerSleepWake;
class SleepWakeTimerWindow;
class TimedPlay;

// The sleep and wake windows joined to the computer's sleep and wake-up:
// opens the "Sleep Timer" sheet (the Timers menu, the main window's status
// button and toolbar item), shows the module's messages in the message
// window, and opens the permission window when the option is ticked. What the
// computer part keeps of the option (allowed, refused, cancelled) is
// announced by the core (TimedPlay::computerSleepAllowedChanged), which the
// option's check boxes (the sheet's and the preferences window's) observe as
// a program change. Main thread only.
class SleepWakeWindows : public QObject {
    Q_OBJECT

public:
    // timedPlay: the core's sleep and wake commands the sheet calls, which
    // announce every change (the status displays follow those).
    SleepWakeWindows(ComputerSleepWake& computer, TimedPlay& timedPlay, QObject* parent = nullptr);
    ~SleepWakeWindows() override;

    // A new sheet on parent (none while one is open: that one comes to the front).
    SleepWakeTimerWindow* openTimerSheet(QWidget* parent);

private:
    ComputerSleepWake& m_computer;
    TimedPlay& m_timedPlay;
    QPointer<SleepWakeTimerWindow> m_sheet;
};
