#pragma once

#include <QDateTime>

#include <optional>

// The play schedule's next row: when it starts and the mood it plays.
struct ScheduledStart {
    QDateTime at;
    int mood = -1;
};

// What the engine reads of the play schedule, which sits above it: the
// next-mood line names the schedule's next row when it comes before the mood
// timer's change. The schedule's owner hands one to the engine
// (MoodEngine::setSchedule) and takes it back before it goes; without one no
// row comes.
// Main thread only.
class ScheduleView {
public:
    virtual ~ScheduleView() = default;
    // While the schedule is on and has a row: its next start and the first
    // row's mood; otherwise none.
    virtual std::optional<ScheduledStart> nextScheduledStart() const = 0;

protected:
    ScheduleView() = default;
    ScheduleView(const ScheduleView&) = default;
    ScheduleView& operator=(const ScheduleView&) = default;
};
