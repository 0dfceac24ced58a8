#include "sleepwake/power/computer_sleep_wake.h"

#include "engine/timing/carbon_timer.h"
#include "services/clock.h"
#include "services/quitting.h"
#include "sleepwake/sleep_wake.h"
#include "state/kept_settings.h"
#include "state/status_label.h"

#include <QMetaObject>
#include <QThread>

#include <memory>
#include <syslog.h>

namespace {

// At most five tries of setting the alarm or suspending, four of clearing.
constexpr int kSetTries = 5;
constexpr int kSuspendTries = 5;
constexpr int kCancelTries = 5;
// How long the wait through the sleep lasts on the wall clock.
constexpr int kSleepWaitSeconds = 120;
// The computer wakes this long plus the fade time before the wake event.
constexpr int kWakeEarlySeconds = 65;

} // namespace

ComputerSleepWake::ComputerSleepWake(PowerBackend& backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
    m_resumeTimer.setInterval(1000);
    connect(&m_resumeTimer, &QTimer::timeout, this, &ComputerSleepWake::checkResume);
    m_hooks.logMessage = [](const QString& message) { syslog(LOG_ERR, "%s", message.toUtf8().constData()); };
    m_hooks.notice = [](int code) { StatusLabel::displayGWInfo(code); };
    m_hooks.restartTimers = [] { CarbonTimer::startTimers(); };
}

ComputerSleepWake::~ComputerSleepWake()
{
    // The program ends: the call in hand is waited for, but no job asks the
    // system again, so a refused alarm's tries (each one waiting for its
    // refusal) never hold up the end.
    m_ending = true;
    m_pool.waitForDone();
}

void ComputerSleepWake::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
}

qint64 ComputerSleepWake::wakeAlarmEpoch(const QDateTime& wakeEvent, int fadeSeconds)
{
    return wakeEvent.toSecsSinceEpoch() - (fadeSeconds + kWakeEarlySeconds);
}

void ComputerSleepWake::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void ComputerSleepWake::enqueue(std::function<void()> work)
{
    ++m_jobs;
    m_pool.start(std::move(work));
}

void ComputerSleepWake::jobEnded()
{
    if (--m_jobs == 0)
        Q_EMIT idle();
}

bool ComputerSleepWake::pauseBeforeRetry() const
{
    if (m_ending)
        return false;
    if (m_retryDelayMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_retryDelayMs));
    // The program may have begun to end during the pause.
    return !m_ending;
}

void ComputerSleepWake::setOption(bool on)
{
    const bool was = ComputerSleepSettings::allowSleepWake;
    ComputerSleepSettings::allowSleepWake = on;
    if (was != on)
        Q_EMIT optionChanged(on);
}

void ComputerSleepWake::refuse()
{
    // Said even when the option was off already: a box ticked to ask for
    // the option shows what is kept.
    ComputerSleepSettings::allowSleepWake = false;
    Q_EMIT optionChanged(false);
}

void ComputerSleepWake::errorMsg(const QString& message, int type)
{
    if ((type == 0 || type == 2) && m_hooks.showMessage)
        m_hooks.showMessage(message);
    if ((type == 1 || type == 2) && m_hooks.logMessage)
        m_hooks.logMessage(message);
}

void ComputerSleepWake::cancelSleepWake(int type)
{
    const QString word = type == 1 ? QStringLiteral("sleep") : QStringLiteral("set a wakeup for");
    refuse();
    if (type == 2)
        m_isSetToWake = false;
    errorMsg(QStringLiteral("Unable to %1 computer! Canceling computer wake and sleep.").arg(word), 2);
}

void ComputerSleepWake::doCancelWake()
{
    if (m_alarm == 0) {
        // Nothing of ours is set: the alarm belongs to someone else or to no one.
        m_isSetToWake = false;
        return;
    }
    const qint64 epoch = m_alarm;
    enqueue([this, epoch] {
        post([this] {
            if (m_hooks.notice)
                m_hooks.notice(2);
        });
        bool done = false;
        for (int attempt = 0; attempt < kCancelTries && !done; ++attempt) {
            if (attempt > 0 && !pauseBeforeRetry())
                break;
            done = m_backend.cancelWakeAlarm(epoch, nullptr);
        }
        post([this, done, epoch] {
            if (m_hooks.notice)
                m_hooks.notice(0);
            if (done) {
                if (m_alarm == epoch)
                    m_alarm = 0;
                m_isSetToWake = m_alarm != 0;
            } else {
                errorMsg(QStringLiteral("Unable to cancel the wakeup for computer!"), 2);
            }
            jobEnded();
        });
    });
}

void ComputerSleepWake::doSetWake(bool retry)
{
    (void)retry;
    if (!allowSleepWake())
        return;
    m_settingWake = true;
    doCancelWake();
    const qint64 epoch = wakeAlarmEpoch(sleepWake::myWakeTimer.EventTime, sleepWake::fadeSeconds());
    if (m_hooks.notice)
        m_hooks.notice(1);
    enqueue([this, epoch] {
        // One request at a time: each try waits for its answer (a refusal
        // may take its time) before the next is asked.
        bool done = false;
        for (int attempt = 1; attempt <= kSetTries; ++attempt) {
            done = m_backend.setWakeAlarm(epoch, nullptr);
            if (done || attempt == kSetTries || m_ending)
                break;
            post([this, attempt] {
                errorMsg(QStringLiteral("Unable to set a wakeup for computer! Retry #%1").arg(attempt), 2);
            });
            if (!pauseBeforeRetry())
                break;
        }
        post([this, done, epoch] {
            if (m_hooks.notice)
                m_hooks.notice(0);
            m_settingWake = false;
            if (done) {
                m_alarm = epoch;
                m_isSetToWake = true;
            } else {
                cancelSleepWake(2);
            }
            if (m_sleepPending) {
                m_sleepPending = false;
                setWakeAndPutToSleep(false);
            }
            jobEnded();
        });
    });
}

void ComputerSleepWake::setWakeAndPutToSleep(bool wakeUp)
{
    if (wakeUp) {
        m_sleepPending = false;
        if (m_isSetToWake)
            doCancelWake();
        return;
    }
    if (!allowSleepWake())
        return;
    if (m_settingWake) {
        // Goes on when the alarm is set (or has failed).
        m_sleepPending = true;
        return;
    }
    // Never a suspend without a verified wake-up.
    if (!m_isSetToWake || m_alarm == 0)
        return;
    const qint64 epoch = m_alarm;
    enqueue([this, epoch] {
        // Read back once more: another program may have moved the alarm
        // since it was set.
        const bool verified = m_backend.wakeAlarm() == epoch;
        bool slept = false;
        for (int attempt = 1; verified && attempt <= kSuspendTries; ++attempt) {
            slept = m_backend.suspend(nullptr);
            if (slept || attempt == kSuspendTries || m_ending)
                break;
            post([this, attempt] {
                errorMsg(QStringLiteral("Unable to Sleep computer! Retry #%1").arg(attempt), 2);
            });
            if (!pauseBeforeRetry())
                break;
        }
        post([this, verified, slept] {
            if (!verified) {
                m_isSetToWake = false;
                m_alarm = 0;
            }
            if (slept) {
                m_resumeAt = Clock::now().addSecs(kSleepWaitSeconds);
                m_resumeTimer.start();
            } else {
                cancelSleepWake(1);
            }
            jobEnded();
        });
    });
}

void ComputerSleepWake::checkResume()
{
    if (!m_resumeTimer.isActive())
        return;
    if (!Quitting::ShutDown && Clock::now() <= m_resumeAt)
        return;
    m_resumeTimer.stop();
    if (Quitting::ShutDown)
        return;
    if (m_hooks.restartTimers)
        m_hooks.restartTimers();
    doCancelWake();
}

void ComputerSleepWake::wakeCheck(bool on)
{
    setOption(false);
    if (on)
        Q_EMIT permissionWanted();
}

void ComputerSleepWake::checkPermission()
{
    const int check = ++m_checkNumber;
    enqueue([this, check] {
        const PowerBackend::Permission answer = m_backend.checkPermission();
        post([this, answer, check] {
            // A cancelled (or overtaken) check stores nothing and switches
            // nothing on.
            if (check == m_checkNumber) {
                if (answer.allowed)
                    setOption(true);
                else
                    refuse();
                Q_EMIT permissionChecked(answer.allowed, answer.why);
            }
            jobEnded();
        });
    });
}

void ComputerSleepWake::cancelPermissionCheck()
{
    ++m_checkNumber;
    refuse();
}

void ComputerSleepWake::startUp()
{
    if (!allowSleepWake())
        return;
    enqueue([this] {
        const PowerBackend::Permission answer = m_backend.checkPermission();
        post([this, answer] {
            if (!answer.allowed && allowSleepWake()) {
                refuse();
                errorMsg(QStringLiteral("Computer sleep and wake is off: %1").arg(answer.why), 2);
            }
            jobEnded();
        });
    });
}
