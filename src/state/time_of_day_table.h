#pragma once

#include "services/array2d.h"

#include <QVariant>

// The play schedule's table (ScheduleTable), kept here because the mood
// file reads and writes it; the schedule's timing and editing live with the
// timers. One row per scheduled start, at least 4 cells: 0 the mood index,
// 1 the start time in seconds on the program's date clock (negative: the row
// is spent and dropped at the next update), 2 the repeat interval in seconds,
// 3 the minimum play time in seconds. Rows read from a mood file hold text in
// cells 1 and up until TimeOfDay::init converts them.
// Main thread only.
namespace ScheduleTable {

inline constexpr int kScheduleColumns = 4;

inline Array2D<QVariant> schedule { 0, kScheduleColumns };
inline int lastScheduleEntry = -1; // last row in use; -1 when empty
inline bool timerOn = false; // the schedule is switched on

// Removes every row (the columns stay), sets lastScheduleEntry to -1 and
// switches the schedule off, then tells the hooks so its event timer stops.
void initSchedule();

// The table back to its first-run state (no rows, 4 columns, off). For tests.
void resetModuleState();

} // namespace ScheduleTable
