/*
 * Empties the schedule in two ways: initSchedule keeps the table's width and tells the hooks,
 * while resetModuleState rebuilds the table silently.
 */
#include "state/time_of_day_table.h"

#include "state/state_hooks.h"

namespace ScheduleTable {

void initSchedule()
{
    schedule.redim(0, schedule.cols());
    lastScheduleEntry = -1;
    timerOn = false;
    StateHooks::installed().scheduleEmptied();
}

void resetModuleState()
{
    schedule = Array2D<QVariant>(0, kScheduleColumns);
    lastScheduleEntry = -1;
    timerOn = false;
}

} // namespace ScheduleTable
