#pragma once

// The clocks and the stretch length of the benchmarks that measure the
// playing program's CPU over wall time.

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <ctime>

inline double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

inline double wallSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// GW_BENCH_SECONDS when set to a positive number, else fallback.
inline int stretchSeconds(int fallback)
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("GW_BENCH_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : fallback;
}

// A first start measures each instrument's loudness on a thread of its own
// (seconds of CPU, once per SoundFont): start-up work, left out of the
// figures. Waits, running wait(milliseconds), until a second passes with
// under a tenth of a second of CPU used (at most two minutes); cpuSeconds
// reads the CPU used so far.
template <class CpuSeconds, class Wait> void settleUntilQuiet(CpuSeconds cpuSeconds, Wait wait)
{
    for (int second = 0; second < 120; ++second) {
        const double before = cpuSeconds();
        wait(1000);
        if (cpuSeconds() - before < 0.1)
            return;
    }
}

// Runs this thread's event loop for ms milliseconds.
inline void runEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets a program started in this process settle before a measurement: two
// seconds of its event loop, then until its start-up's background work has
// died down (settleUntilQuiet).
inline void settleProgram()
{
    runEventsFor(2000);
    settleUntilQuiet(processCpuSeconds, runEventsFor);
}

// CPU seconds this thread has used so far.
inline double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A field of /proc/<pid>/status in megabytes (VmRSS, VmHWM, RssAnon...);
// this process's without a pid; -1 when it cannot be read.
inline double statusMegabytes(const char* field, qint64 pid = 0)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& entry : status.readAll().split('\n'))
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}
