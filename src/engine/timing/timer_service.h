#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <vector>

class QTimer;

// What the timer registry needs of an event-loop timer facility: install a
// dormant timer with a repeat interval (or none), set its next firing some
// seconds from now (negative: never), remove it. Two implementations: live
// timers on the main event loop, and virtual time for offline rendering and
// tests, where time moves only when the renderer says so.
// Main thread only.
class TimerService {
public:
    using Callback = std::function<void()>;

    virtual ~TimerService() = default;

    // Installs a dormant timer. interval > 0 repeats every interval seconds
    // once started; interval <= 0 fires once per start. Returns its id (> 0).
    virtual int install(Callback callback, double intervalSeconds) = 0;
    // Fires the timer `seconds` from now and then at its interval. A negative
    // value makes it dormant. Re-arming an armed timer moves its next firing.
    virtual void setNextFire(int id, double seconds) = 0;
    virtual void remove(int id) = 0;
    virtual bool isArmed(int id) const = 0;
    // Seconds since the service started.
    virtual double now() const = 0;
};

// Timers on the main event loop. Precise timers: the coarse default may be
// 5 % late, which a listener hears in note lengths. Time is the monotonic
// clock's, as QTimer's is: setting the system clock moves no note. (Timers
// for a time of day keep the wall clock; they are not made here.)
// A timer fires first exactly when it was set to. A repeating timer whose
// interval is a whole number of beats (kBeatMs) then repeats on the
// service's beat, its first repeat moved to the nearest beat (at most half
// a beat), so that the program's periodic timers fire together in one
// wake-up of the main thread instead of each in its own.
class LiveTimerService final : public QObject, public TimerService {
public:
    static constexpr int kBeatMs = 100;

    LiveTimerService();
    ~LiveTimerService() override;

    int install(Callback callback, double intervalSeconds) override;
    void setNextFire(int id, double seconds) override;
    void remove(int id) override;
    bool isArmed(int id) const override;
    double now() const override;

private:
    struct Entry;
    // The beat the clock is on now (rounded down).
    long long beatNow() const;
    // Arms the beat timer for the earliest beat a timer is due on.
    void scheduleBeat();
    // Runs the timers due on this beat, in the order they were installed.
    void onBeat();
    std::map<int, std::unique_ptr<Entry>> m_timers;
    int m_nextId = 1;
    QElapsedTimer m_clock;
    std::unique_ptr<QTimer> m_beat;
};

// Time that moves only through advanceTo(). Firings run in time order, those
// due at the same moment in the order they were armed; a callback may arm or
// stop any timer, itself included.
class VirtualTimerService final : public TimerService {
public:
    int install(Callback callback, double intervalSeconds) override;
    void setNextFire(int id, double seconds) override;
    void remove(int id) override;
    bool isArmed(int id) const override;
    double now() const override { return m_now; }

    // The time of the next firing, or a negative value when nothing is armed.
    double nextDue();
    // Runs every firing due up to and including t, then sets the time to t.
    void advanceTo(double t);

private:
    struct Timer {
        Callback callback;
        double interval = 0;
        double due = -1;
        unsigned generation = 0;
    };
    struct Pending {
        double due;
        unsigned long long order;
        int id;
        unsigned generation;
        bool operator>(const Pending& other) const
        {
            return due != other.due ? due > other.due : order > other.order;
        }
    };
    void schedule(int id, Timer& timer, double due);
    void dropStale();

    std::map<int, Timer> m_timers;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> m_queue;
    int m_nextId = 1;
    unsigned long long m_order = 0;
    double m_now = 0;
};
