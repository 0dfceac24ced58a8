#include "services/event_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace GlobalMethods {

namespace {
// Worker threads wait too, so one process-wide flag would let one
// thread's wait cut another's short.
thread_local bool alreadyHere = false;
} // namespace

void Wait(int ms)
{
    if (alreadyHere || ms <= 0)
        return;
    alreadyHere = true;
    struct ClearOnExit {
        ~ClearOnExit() { alreadyHere = false; }
    } clear;
    QElapsedTimer clock;
    clock.start();
    if (QCoreApplication::instance() == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else {
        // A local loop sleeps until the next event instead of spinning.
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
            timer.start(static_cast<int>(left));
            loop.exec();
        }
    }
}

} // namespace GlobalMethods
