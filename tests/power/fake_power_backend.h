#pragma once

// A power backend that does what the test scripts: each call takes the next
// planned answer (the last one repeats), and every call is recorded. The
// wake alarm is a number the fake keeps, as the clock's alarm file would.

#include "sleepwake/power/power_backend.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <deque>

class FakePowerBackend : public PowerBackend {
public:
    Permission checkPermission() override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("check");
        return permission;
    }
    bool setWakeAlarm(qint64 epoch, QString* why) override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("set %1").arg(epoch);
        if (!next(setAnswers)) {
            if (why != nullptr)
                *why = QStringLiteral("refused");
            return false;
        }
        alarm = epoch;
        return true;
    }
    bool cancelWakeAlarm(qint64 epoch, QString* /*why*/) override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("cancel %1").arg(epoch);
        if (!next(cancelAnswers))
            return false;
        if (alarm == epoch)
            alarm = 0;
        return true;
    }
    qint64 wakeAlarm() override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("read");
        return alarm;
    }
    bool suspend(QString* /*why*/) override
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("suspend");
        return next(suspendAnswers);
    }

    QStringList calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    // Set before the calls start (the worker reads them).
    Permission permission { true, {} };
    std::deque<bool> setAnswers { true };
    std::deque<bool> cancelAnswers { true };
    std::deque<bool> suspendAnswers { true };
    qint64 alarm = 0;

private:
    static bool next(std::deque<bool>& answers)
    {
        const bool answer = answers.front();
        if (answers.size() > 1)
            answers.pop_front();
        return answer;
    }

    QMutex m_mutex;
    QStringList m_calls;
};
