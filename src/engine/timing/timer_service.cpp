/*
 * Two clocks stand behind one interface: one runs on the Qt event loop, the other moves only when
 * told. In the live service each timer's own QTimer makes the first firing; after that, whole-beat
 * intervals move to one shared single-shot timer, re-armed for the earliest due beat, and other
 * intervals stay on their own QTimer. The virtual service queues its firings and cancels one by
 * making its generation number out of date. Both plan the next repeat before running a callback,
 * so whatever the callback arms or stops stands.
 */
#include "engine/timing/timer_service.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

struct LiveTimerService::Entry {
    QTimer timer;
    Callback callback;
    int intervalMs = 0;
    // While it repeats on the beat: the beat of its next firing; else -1.
    long long beatDue = -1;
};

LiveTimerService::LiveTimerService()
    : m_beat(std::make_unique<QTimer>())
{
    m_clock.start();
    m_beat->setTimerType(Qt::PreciseTimer);
    m_beat->setSingleShot(true);
    QObject::connect(m_beat.get(), &QTimer::timeout, m_beat.get(), [this] { onBeat(); });
}

LiveTimerService::~LiveTimerService() = default;

int LiveTimerService::install(Callback callback, double intervalSeconds)
{
    const int id = m_nextId++;
    auto entry = std::make_unique<Entry>();
    entry->callback = std::move(callback);
    entry->intervalMs = intervalSeconds > 0 ? static_cast<int>(std::lround(intervalSeconds * 1000)) : 0;
    entry->timer.setTimerType(Qt::PreciseTimer);
    entry->timer.setSingleShot(true);
    Entry* raw = entry.get();
    QObject::connect(&raw->timer, &QTimer::timeout, &raw->timer, [this, raw] {
        // After the first firing a repeating timer keeps its installed
        // interval: on the beat when the interval is whole beats.
        if (raw->intervalMs > 0 && raw->intervalMs % kBeatMs == 0) {
            // Adding half a beat before dividing rounds to the nearest beat: at 1230 ms an
            // interval of 500 ms gives 1780 / 100 = beat 17, so the first repeat comes after 470
            // ms.
            raw->beatDue = (m_clock.elapsed() + raw->intervalMs + kBeatMs / 2) / kBeatMs;
            scheduleBeat();
        } else if (raw->intervalMs > 0 && raw->timer.isSingleShot()) {
            raw->timer.setSingleShot(false);
            raw->timer.start(raw->intervalMs);
        }
        raw->callback();
    });
    m_timers.emplace(id, std::move(entry));
    return id;
}

void LiveTimerService::setNextFire(int id, double seconds)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    Entry& e = *it->second;
    e.timer.stop();
    const bool onBeat = e.beatDue >= 0;
    e.beatDue = -1;
    if (onBeat)
        scheduleBeat();
    if (seconds < 0)
        return;
    // A repeating timer off the beat has cleared this flag; unless it is set again, the timer
    // would go on repeating at `seconds` and not at its installed interval.
    e.timer.setSingleShot(true);
    e.timer.start(static_cast<int>(std::lround(seconds * 1000)));
}

void LiveTimerService::remove(int id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    const bool onBeat = it->second->beatDue >= 0;
    m_timers.erase(it);
    if (onBeat)
        scheduleBeat();
}

bool LiveTimerService::isArmed(int id) const
{
    auto it = m_timers.find(id);
    // On the beat the entry's own QTimer is idle, so beatDue is the only sign that it is armed.
    return it != m_timers.end() && (it->second->timer.isActive() || it->second->beatDue >= 0);
}

long long LiveTimerService::beatNow() const { return m_clock.elapsed() / kBeatMs; }

void LiveTimerService::scheduleBeat()
{
    long long first = -1;
    for (const auto& [id, entry] : m_timers)
        if (entry->beatDue >= 0 && (first < 0 || entry->beatDue < first))
            first = entry->beatDue;
    if (first < 0) {
        m_beat->stop();
        return;
    }
    m_beat->start(static_cast<int>(std::max<long long>(0, first * kBeatMs - m_clock.elapsed())));
}

void LiveTimerService::onBeat()
{
    const long long beat = beatNow();
    // The ids are collected first because a callback may add or erase entries, which would upset a
    // loop over the map itself.
    std::vector<int> due;
    for (const auto& [id, entry] : m_timers)
        if (entry->beatDue >= 0 && entry->beatDue <= beat)
            due.push_back(id);
    for (const int id : due) {
        // An earlier callback may have removed, stopped or re-armed it.
        const auto it = m_timers.find(id);
        if (it == m_timers.end() || it->second->beatDue < 0 || it->second->beatDue > beat)
            continue;
        Entry& e = *it->second;
        // Beats missed while the loop was busy are skipped, not made up.
        const long long step = e.intervalMs / kBeatMs;
        // With a step of 5 beats, a firing due on beat 17 but run on beat 30 gives 22, already
        // past, so the next is beat 35.
        e.beatDue += step;
        if (e.beatDue <= beat)
            e.beatDue = beat + step;
        e.callback();
    }
    scheduleBeat();
}

double LiveTimerService::now() const
{
    return static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
}

int VirtualTimerService::install(Callback callback, double intervalSeconds)
{
    const int id = m_nextId++;
    Timer t;
    t.callback = std::move(callback);
    t.interval = intervalSeconds;
    m_timers.emplace(id, std::move(t));
    return id;
}

// A priority queue cannot drop an entry from its middle, so raising the generation makes the
// timer's earlier entry stale, and dropStale discards it at the top.
void VirtualTimerService::schedule(int id, Timer& timer, double due)
{
    ++timer.generation;
    timer.due = due;
    if (due >= 0)
        m_queue.push({ due, m_order++, id, timer.generation });
}

void VirtualTimerService::setNextFire(int id, double seconds)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    schedule(id, it->second, seconds < 0 ? -1 : m_now + seconds);
}

void VirtualTimerService::remove(int id) { m_timers.erase(id); }

bool VirtualTimerService::isArmed(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second.due >= 0;
}

void VirtualTimerService::dropStale()
{
    while (!m_queue.empty()) {
        const Pending& p = m_queue.top();
        auto it = m_timers.find(p.id);
        if (it != m_timers.end() && it->second.generation == p.generation)
            return;
        m_queue.pop();
    }
}

double VirtualTimerService::nextDue()
{
    dropStale();
    return m_queue.empty() ? -1 : m_queue.top().due;
}

void VirtualTimerService::advanceTo(double t)
{
    for (;;) {
        dropStale();
        if (m_queue.empty() || m_queue.top().due > t)
            break;
        const Pending p = m_queue.top();
        m_queue.pop();
        // Time stands at the firing's own due moment while the callback runs, so what it arms
        // counts from there and still fires in this call if due by t.
        m_now = std::max(m_now, p.due);
        Timer& timer = m_timers.at(p.id);
        // Counting from p.due keeps repeats from drifting: first due at 0.5 with interval 0.5,
        // advanceTo(1.2) fires at 0.5 and 1.0 and leaves 1.5 queued.
        if (timer.interval > 0)
            schedule(p.id, timer, p.due + timer.interval);
        else
            schedule(p.id, timer, -1);
        // Copied: the callback may remove its own timer.
        Callback callback = timer.callback;
        callback();
    }
    m_now = std::max(m_now, t);
}
