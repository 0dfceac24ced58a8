#pragma once

// A power backend that does what the test scripts: each call takes the next
// planned answer (the last one repeats), and every call is recorded. The
// wake alarm is a number the fake keeps, as the clock's alarm file would.
// An answer may take its time to arrive (answerDelayMs), as a refusal through
// a password prompt does; the most calls ever under way at once are counted.

#include "sleepwake/power/power_backend.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <deque>

class FakePowerBackend : public PowerBackend {
public:
    Permission checkPermission() override
    {
        const Underway call(*this);
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("check");
        return permission;
    }
    bool setWakeAlarm(qint64 epoch, QString* why) override
    {
        const Underway call(*this);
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
        const Underway call(*this);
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
        const Underway call(*this);
        QMutexLocker lock(&m_mutex);
        m_calls << QStringLiteral("suspend");
        return next(suspendAnswers);
    }

    QStringList calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    // The most calls that were ever under way at the same time.
    int mostAtOnce() const { return m_mostAtOnce; }

    // Set before the calls start (the worker reads them).
    Permission permission { true, {} };
    std::deque<bool> setAnswers { true };
    std::deque<bool> cancelAnswers { true };
    std::deque<bool> suspendAnswers { true };
    int answerDelayMs = 0;
    qint64 alarm = 0;

private:
    // A call from its start until its answer has arrived, after the delay.
    class Underway {
    public:
        explicit Underway(FakePowerBackend& fake)
            : m_fake(fake)
        {
            const int now = ++m_fake.m_underway;
            int most = m_fake.m_mostAtOnce;
            while (now > most && !m_fake.m_mostAtOnce.compare_exchange_weak(most, now)) { }
        }
        ~Underway()
        {
            if (m_fake.answerDelayMs > 0)
                QThread::msleep(static_cast<unsigned long>(m_fake.answerDelayMs));
            --m_fake.m_underway;
        }
        Underway(const Underway&) = delete;
        Underway& operator=(const Underway&) = delete;

    private:
        FakePowerBackend& m_fake;
    };

    static bool next(std::deque<bool>& answers)
    {
        const bool answer = answers.front();
        if (answers.size() > 1)
            answers.pop_front();
        return answer;
    }

    QMutex m_mutex;
    QStringList m_calls;
    std::atomic<int> m_underway = 0;
    std::atomic<int> m_mostAtOnce = 0;
};
