#pragma once

#include "sleepwake/power/power_backend.h"
#include "sleepwake/sleep_wake_computer.h"

#include <QDateTime>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>

// The computer's own sleep and wake-up for the sleep and wake events
// (module sleepWakeComputer), over a PowerBackend. The slow calls (the
// permission check, setting and clearing the wake alarm, the suspend) run
// on one worker thread, one at a time and in the order asked; their results
// come back to the main thread as queued calls, where all state changes.
//
// The computer is put to sleep only after a wake alarm this run set was
// verified by reading it back, and verified again right before the suspend;
// any failure switches the option off and says so ("Unable to ... computer!
// Canceling computer wake and sleep."). After a suspend the wait through the
// sleep is a state polled once a second on the wall clock (ends 120 s of
// wall-clock time after the suspend, at the first check after the
// computer woke), never a wait inside the sleep/wake tick.
//
// Main thread only (the backend's calls run on the worker).
class ComputerSleepWake : public QObject, public SleepWakeComputer {
    Q_OBJECT

public:
    struct Hooks {
        // The message window (sleepWakeMsgWindow.display); none shows nothing.
        std::function<void(const QString&)> showMessage;
        // The system log; by default syslog(3) at LOG_ERR.
        std::function<void(const QString&)> logMessage;
        // The main window's information line (1 setting, 2 cancelling, 0 the
        // mood file's name again); by default StatusLabel::displayGWInfo.
        std::function<void(int)> notice;
        // After the computer woke: the periodic timers again; by default
        // CarbonTimer::startTimers.
        std::function<void()> restartTimers;
    };

    explicit ComputerSleepWake(PowerBackend& backend, QObject* parent = nullptr);
    // Waits for the backend call in hand (each ends within its timeout) and
    // the jobs queued, none of which tries again from then on.
    ~ComputerSleepWake() override;
    void setHooks(Hooks hooks);
    const Hooks& hooks() const { return m_hooks; }
    // Pause between the tries of one job (150 ms); tests set 0.
    void setRetryDelay(int ms) { m_retryDelayMs = ms; }

    // SleepWakeComputer.
    bool isSetToWake() const override { return m_isSetToWake; }
    void doSetWake(bool retry) override;
    void doCancelWake() override;
    void setWakeAndPutToSleep(bool wakeUp) override;

    // The option's check boxes, on user changes: off switches the option off
    // at once; on switches it off too and asks for the permission window
    // (permissionWanted), where checkPermission may switch it on.
    void wakeCheck(bool on);
    // Asks the backend, without interaction, whether suspend and the wake
    // alarm are allowed; the answer comes as permissionChecked, and an
    // allowed check that was not cancelled switches the option on.
    void checkPermission();
    // The permission window's Cancel: the option stays off, and a check in
    // hand stores nothing when it ends.
    void cancelPermissionCheck();
    // At start-up with the option on: checks again without interaction and
    // switches the option off, with a message, when permission is gone.
    void startUp();

    // type 0 the message window, 1 the system log, 2 both.
    void errorMsg(const QString& message, int type);
    // After a failure: the option off and the message (type 1 "sleep", type
    // 2 "set a wakeup for", which also forgets the wake-up).
    void cancelSleepWake(int type);

    // The wake alarm for a wake event: fadeSeconds + 65 s before it, in
    // seconds since 1970 (UTC).
    static qint64 wakeAlarmEpoch(const QDateTime& wakeEvent, int fadeSeconds);

    bool settingWake() const { return m_settingWake; }
    bool waitingThroughSleep() const { return m_resumeTimer.isActive(); }
    qint64 alarmInForce() const { return m_alarm; }
    // No job is queued or running.
    bool idleNow() const { return m_jobs == 0; }
    // The once-a-second check of the wait through the sleep (its timer's).
    void checkResume();

Q_SIGNALS:
    void permissionWanted();
    void permissionChecked(bool allowed, const QString& why);
    // The option was switched by this module, or a request for it was
    // refused (then with false even when it was off already, so that a box
    // the user ticked to ask shows the kept value again). The boxes follow,
    // as program changes.
    void optionChanged(bool on);
    // The last job ended.
    void idle();

private:
    void setOption(bool on);
    // The option off after any refusal (no permission, a cancelled check, a
    // failed alarm or suspend), told as optionChanged(false) in every case.
    void refuse();
    // Runs work on the worker, then done on the main thread.
    void enqueue(std::function<void()> work);
    // From the worker: fn on the main thread.
    void post(std::function<void()> fn);
    void jobEnded();
    // The pause between two tries of one job; false, with no next try, once
    // the program ends, before the pause or during it.
    bool pauseBeforeRetry() const;

    PowerBackend& m_backend;
    Hooks m_hooks;
    QThreadPool m_pool;
    QTimer m_resumeTimer;
    QDateTime m_resumeAt;
    int m_retryDelayMs = 150;
    int m_jobs = 0;
    qint64 m_alarm = 0; // the wake alarm this run set and verified, 0 none
    bool m_isSetToWake = false;
    bool m_settingWake = false;
    bool m_sleepPending = false; // the sleep fade ended while the alarm was being set
    int m_checkNumber = 0; // the permission check whose answer counts; a cancel moves it on
    std::atomic<bool> m_ending = false; // set by the destructor, read by the worker: no more tries
};
