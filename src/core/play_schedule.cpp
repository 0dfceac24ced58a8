/*
 * Edits the play schedule held in the global ScheduleTable, whose columns are mood, start, repeat
 * and minimum play time. An edit is checked first, then written into the table, and changed() has
 * TimedPlay bring the schedule up to date before the mood file is saved. Switching the schedule
 * and opening its window are left to TimedPlay.
 */
#include "core/play_schedule.h"

#include "core/timed_play.h"
#include "model/mood.h"
#include "moodfile/mood_file.h"
#include "services/global_methods.h"
#include "state/kept_settings.h"
#include "state/time_of_day_table.h"
#include "timers/time_of_day.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaxMinPlay = 300;

double cell(int r, int c)
{
    return ScheduleTable::schedule(r, c).toDouble();
}

// Expects a row that passed namesMood, since clamp would let a NaN through. A repeat of -5 is
// stored as 0 and a minimum play time of 400 as 300.
void writeRow(int r, const ScheduleRow& row)
{
    ScheduleTable::schedule(r, 0) = row.mood;
    ScheduleTable::schedule(r, 1) = row.start;
    ScheduleTable::schedule(r, 2) = std::max(0.0, row.repeat);
    ScheduleTable::schedule(r, 3) = std::clamp(row.minPlay, 0.0, kMaxMinPlay);
}

// The numbers must be finite as well: a NaN start compares false with every other start and would
// have no place in the firing order.
bool namesMood(const ScheduleRow& row)
{
    return row.mood >= 0 && row.mood < Mood::NumMoods && std::isfinite(row.start) && std::isfinite(row.repeat)
        && std::isfinite(row.minPlay);
}

} // namespace

int PlaySchedule::rowCount() const
{
    // lastScheduleEntry is an index, so -1 means an empty schedule.
    return ScheduleTable::lastScheduleEntry + 1;
}

ScheduleRow PlaySchedule::row(int r) const
{
    if (r < 0 || r >= rowCount())
        return {};
    return { GlobalMethods::truncated(cell(r, 0)), cell(r, 1), cell(r, 2), cell(r, 3) };
}

bool PlaySchedule::timerOn() const
{
    return ScheduleTable::timerOn;
}

double PlaySchedule::now() const
{
    return TimeOfDay::nowSeconds();
}

double PlaySchedule::defaultMinPlayTime() const
{
    return ScheduleSettings::defaultMinPlayTime;
}

void PlaySchedule::setDefaultMinPlayTime(double seconds)
{
    ScheduleSettings::defaultMinPlayTime = std::clamp(seconds, 0.0, kMaxMinPlay);
}

QSize PlaySchedule::windowSize() const
{
    return { ScheduleSettings::TimerWindowWidth, ScheduleSettings::TimerWindowHeight };
}

void PlaySchedule::setWindowSize(QSize size)
{
    ScheduleSettings::TimerWindowWidth = size.width();
    ScheduleSettings::TimerWindowHeight = size.height();
}

void PlaySchedule::setWindowOpen(bool open, std::function<void()> clock)
{
    m_timed.setScheduleWindowOpen(open, std::move(clock));
}

bool PlaySchedule::windowOpen() const
{
    return TimeOfDay::timerWindowOpen;
}

bool PlaySchedule::addRow(const ScheduleRow& row)
{
    if (!namesMood(row))
        return false;
    // The old count is the new row's index: with 3 rows, r is 3 and the table grows to 4. It must
    // grow before writeRow touches that row, and a table already wider than the schedule's columns
    // keeps its width.
    const int r = rowCount();
    ScheduleTable::schedule.redim(
        r + 1, std::max(ScheduleTable::schedule.cols(), ScheduleTable::kScheduleColumns));
    writeRow(r, row);
    ScheduleTable::lastScheduleEntry = r;
    changed();
    return true;
}

bool PlaySchedule::updateRow(int r, const ScheduleRow& row)
{
    if (r < 0 || r >= rowCount() || !namesMood(row))
        return false;
    writeRow(r, row);
    changed();
    return true;
}

void PlaySchedule::deleteRows(const std::vector<int>& rows)
{
    bool any = false;
    for (int r : rows) {
        if (r >= 0 && r < rowCount()) {
            // Rows are only marked here, with a start of -1, so nothing shifts during the loop and
            // the remaining indexes still name the rows the caller meant.
            ScheduleTable::schedule(r, 1) = -1.0;
            any = true;
        }
    }
    if (any)
        changed();
}

void PlaySchedule::setTimerOn(bool on, bool byUser)
{
    m_timed.setScheduleOn(on, byUser);
}

void PlaySchedule::changed()
{
    // Aiming comes before saving so that the file gets the table in its new order. Row indexes
    // taken before the call may name other rows afterwards.
    m_timed.aimSchedule(false);
    MoodsFile::SaveMoodsFile();
}
