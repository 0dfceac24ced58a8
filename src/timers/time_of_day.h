#pragma once

#include "engine/timing/event_timer.h"
#include "services/array2d.h"
#include "state/time_of_day_table.h"

#include <QVariant>

#include <functional>
#include <limits>

class MoodEngine;

// The play schedule's timing (module TimeOfDay; the table itself lives with
// the mood file: ScheduleTable, state/time_of_day_table.h). One wall-clock event,
// myTimeOfDayTimer, stays aimed at row 0, the next row to fire. A check once
// a second fires it a little early (by the mood fade-down time, so that the
// fade-down ends at about the row's start), changes to the row's mood as a
// timed change, moves a repeating row on or spends a one-shot row, and aims
// the event at the next row. A running mood timer is suspended while the
// scheduled mood plays and given back after the row's minimum play time (the
// engine counts it, MoodEngine::DoOneSecUpdate).
//
// Cells are taken as numbers (init converts what the mood file read): 0 the
// mood, 1 the start in seconds on the wall-clock scale from 1904
// (TextFileValues::TotalSeconds; negative: spent), 2 the repeat interval in
// seconds (it repeats when its whole seconds are 1 or more), 3 the minimum
// play time in seconds. After every operation lastScheduleEntry is the last
// row's index; after updateSchedule no row is spent and the rows stand in
// start order (equal starts: the longer minimum play time first).
//
// Operations marked "failures go to the error handler" hand any failure to
// ErrorReporter::HandleError and return; the others pass them on.
// Main thread only.
namespace TimeOfDay {

// The run's timing state; the table and its switch are in the table's header.
struct TimingState {
    // Minimum play time of the row that fired last, seconds; the engine is
    // given it as the row fires (MoodEngine::moodTimer.scheduleMinPlayTime)
    // and counts it (scheduleCounting).
    double minPlayTime = 0;
    int todMoodNum2Play = 0; // mood of the row that fired last
    bool timerWindowOpen = false; // the schedule's window is open: nothing fires
    // The wall-clock second of the last check that could fire (NaN before
    // the first), to notice a check after a long pause: the computer slept,
    // or a sleep event held the schedule.
    double lastCheck = std::numeric_limits<double>::quiet_NaN();
};
inline TimingState timing;
inline double& minPlayTime = timing.minPlayTime;
inline int& todMoodNum2Play = timing.todMoodNum2Play;
inline bool& timerWindowOpen = timing.timerWindowOpen;

// The event aimed at row 0. Its early start is the mood fade-down time.
inline EventTimer myTimeOfDayTimer;

// While the schedule's window is open the check only calls this (the
// window's clock display), when set.
inline std::function<void()> windowClockTick;

// A pause between two checks longer than this many seconds counts as a gap
// (the computer slept): the rows that came due in it fire once, as one.
inline constexpr double kGapSeconds = 10;

// The check, once a second from the schedule's tick (which skips while a
// file is saved or a sleep event holds the program). Failures go to the
// error handler. A row that fires changes the mood on engine. Returns
// whether the rows or the event changed (a row fired, or rows that came due
// in a gap were spent), which the schedule's owner announces.
bool DoEventUpdate(MoodEngine& engine);
// Fires row 0 on engine; false when nothing changed (the program is
// shutting down). Failures go to the error handler.
bool handleEvents(MoodEngine& engine);
// Brings the table up to date (updateSchedule) and aims the event at row 0,
// no earlier than minPlayTime after now; an empty table switches the
// schedule off. The caller announces the change. Failures go to the error
// handler.
void setNextEvent(bool advance);
// Removes spent rows, and with advance past one-shot rows, moves past
// repeating rows to their first occurrence at or after now (advance only),
// and sorts. Does not aim the event. Failures go to the caller.
void updateSchedule(bool advance);
// Removes one row; nothing for an index outside the table. Failures go to the caller.
void removeItem(int row);
// Sorts the rows in place by keyColumn ascending, equal keys by tieColumn
// descending, rows equal in both keeping their order; returns the table.
Array2D<QVariant>& bubbleSort(Array2D<QVariant>& table, int keyColumn, int tieColumn);
// After a mood file was read or merged: checks and converts every row (a
// row that names no mood or holds a cell that is not a number is dropped
// with a logged line; a missing start becomes now, a missing repeat or
// minimum play time 0), then aims the event with the fade-down time as its
// early start (engine's) and switches it as the schedule is. The row's
// minimum play time starts at 0, on engine too. Failures go to the error
// handler.
void init(MoodEngine& engine);
// Mood was deleted: its rows are spent and the rows of later moods move down
// one. The caller re-aims (setNextEvent(false)) after all its deletions.
void forgetMood(int mood);

// The wall-clock seconds of now, on the cells' scale.
double nowSeconds();

// The timing state and the event back to their first values, the event at
// the present time. For start-up and tests.
void resetTimingState();

} // namespace TimeOfDay
