#include "timers/time_of_day.h"

#include "engine/mood_sound.h"
#include "engine/timing/mood_timer.h"
#include "model/mood.h"
#include "services/clock.h"
#include "services/error_reporter.h"
#include "services/global_methods.h"
#include "services/quitting.h"
#include "sleepwake/sleep_wake.h"
#include "state/text_file_values.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace TimeOfDay {
namespace {

// The table and its switch live with the state, which the mood file reads
// and writes (ScheduleTable); the timing works on them under their own names.
using ScheduleTable::kScheduleColumns;
using ScheduleTable::lastScheduleEntry;
using ScheduleTable::schedule;
using ScheduleTable::timerOn;

enum Column { kMood = 0, kStart = 1, kRepeat = 2, kMinPlay = 3 };

// A cell as a number. Cells init has converted hold doubles (the quick
// path: this runs for every row at every firing); text read from a mood
// file counts as the number it begins with.
double number(const QVariant& cell)
{
    if (cell.typeId() == QMetaType::Double)
        return *static_cast<const double*>(cell.constData());
    if (cell.typeId() == QMetaType::QString)
        return TextFileValues::LeadingNumber(cell.toString());
    const double value = cell.toDouble();
    return std::isfinite(value) ? value : 0;
}

// What a cell read from a file holds: nothing (the file had fewer
// columns), a number, or something that is not one.
struct CellValue {
    bool present = false;
    std::optional<double> value;
};

CellValue readCell(const QVariant& cell)
{
    if (!cell.isValid())
        return {};
    if (cell.typeId() == QMetaType::QString) {
        const QString text = cell.toString();
        if (!TextFileValues::HasLeadingNumber(text))
            return { true, std::nullopt };
        const double value = TextFileValues::LeadingNumber(text);
        return { true, value };
    }
    bool ok = false;
    const double value = cell.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return { true, std::nullopt };
    return { true, value };
}

double cell(int row, int column)
{
    return number(schedule(row, column));
}

void setCell(int row, int column, double value)
{
    schedule(row, column) = value;
}

// A row repeats when its interval is at least one whole second.
bool repeats(double interval)
{
    return GlobalMethods::truncated(interval) >= 1;
}

// A repeating row's start moved past now: one interval, or as many as it
// takes to lie after now when it is later than that, so a row that came due
// several times while nothing was checked fires once.
double nextStart(double start, double interval, double now)
{
    const double steps = now > start ? std::floor((now - start) / interval) + 1 : 1;
    return start + steps * interval;
}

// After a gap between checks: of the rows whose start has passed, the latest
// fires (the mood the schedule calls for now); the others are spent, or
// moved to their next start when they repeat. Returns whether any was.
bool catchUpAfterGap(double now)
{
    int latest = -1;
    int due = 0;
    for (int row = 0; row <= lastScheduleEntry; ++row) {
        const double start = cell(row, kStart);
        if (start < 0 || start >= now)
            continue;
        ++due;
        if (latest < 0 || start > cell(latest, kStart))
            latest = row;
    }
    if (due < 2)
        return false;
    for (int row = 0; row <= lastScheduleEntry; ++row) {
        const double start = cell(row, kStart);
        if (row == latest || start < 0 || start >= now)
            continue;
        const double interval = cell(row, kRepeat);
        setCell(row, kStart, repeats(interval) ? nextStart(start, interval, now) : -1);
    }
    setNextEvent(false);
    return true;
}

// Checks one row read from a file and converts its cells to numbers; the
// reason it cannot be kept, or empty.
QString settleRow(int row, double now)
{
    const CellValue mood = readCell(schedule(row, kMood));
    if (!mood.value)
        return QStringLiteral("its mood is not a number");
    const int m = GlobalMethods::truncated(*mood.value);
    if (m < 0 || m >= Mood::NumMoods)
        return QStringLiteral("it names mood %1, which does not exist").arg(m);
    const CellValue start = readCell(schedule(row, kStart));
    if (start.present && !start.value)
        return QStringLiteral("its start time is not a number");
    const CellValue interval = readCell(schedule(row, kRepeat));
    if (interval.present && !interval.value)
        return QStringLiteral("its repeat time is not a number");
    const CellValue minPlay = readCell(schedule(row, kMinPlay));
    if (minPlay.present && !minPlay.value)
        return QStringLiteral("its minimum play time is not a number");
    schedule(row, kMood) = m;
    setCell(row, kStart, start.present ? *start.value : now);
    setCell(row, kRepeat, interval.value.value_or(0));
    setCell(row, kMinPlay, std::max(0.0, minPlay.value.value_or(0)));
    return {};
}

} // namespace

double nowSeconds()
{
    return TextFileValues::TotalSeconds(Clock::now());
}

bool DoEventUpdate(MoodEngine& engine)
{
    bool changed = false;
    ErrorReporter::Guarded([&engine, &changed] {
        if (timerWindowOpen) {
            if (windowClockTick)
                windowClockTick();
            return;
        }
        if (sleepWake::Fade)
            return;
        if (myTimeOfDayTimer.On) {
            // One reading of the clock serves the gap test and the event.
            const qint64 wall = Clock::nowWallMSecs();
            const double now = TextFileValues::TotalSecondsOfWall(wall);
            if (!std::isnan(timing.lastCheck) && now - timing.lastCheck > kGapSeconds)
                changed = catchUpAfterGap(now);
            timing.lastCheck = now;
            myTimeOfDayTimer.checkAt(wall);
        } else {
            timing.lastCheck = std::numeric_limits<double>::quiet_NaN();
        }
        if (myTimeOfDayTimer.eventHappened) {
            // A mood fade under way is abandoned: the row's change takes over.
            engine.play.fadeUpMood = false;
            engine.play.fadeDnMood = false;
            changed = handleEvents(engine) || changed;
        }
    });
    return changed;
}

bool handleEvents(MoodEngine& engine)
{
    bool changed = false;
    ErrorReporter::Guarded([&engine, &changed] {
        if (Quitting::ShutDown)
            return;
        changed = true;
        myTimeOfDayTimer.On = false;
        myTimeOfDayTimer.eventHappened = false;
        if (lastScheduleEntry >= 0) {
            todMoodNum2Play = GlobalMethods::truncated(cell(0, kMood));
            const double start = cell(0, kStart);
            const double interval = cell(0, kRepeat);
            setCell(0, kStart, repeats(interval) ? nextStart(start, interval, nowSeconds()) : -1);
            minPlayTime = cell(0, kMinPlay);
            engine.moodTimer.scheduleMinPlayTime = minPlayTime;
            engine.fadeChangeMood(todMoodNum2Play, true);
        }
        setNextEvent(false);
        myTimeOfDayTimer.On = timerOn;
    });
    return changed;
}

void setNextEvent(bool advance)
{
    ErrorReporter::Guarded([advance] {
        const double now = nowSeconds();
        updateSchedule(advance);
        if (lastScheduleEntry < 0) {
            timerOn = false;
        } else {
            const double start = std::max(cell(0, kStart), now + minPlayTime);
            myTimeOfDayTimer.EventTime = TextFileValues::FromTotalSeconds(start);
            const double interval = cell(0, kRepeat);
            myTimeOfDayTimer.EventInterval = interval;
            myTimeOfDayTimer.RecurringEvent = interval > 0;
        }
    });
}

void updateSchedule(bool advance)
{
    const double now = nowSeconds();
    const int rows = schedule.rows();
    // One pass that keeps the rows to stay in their order.
    int kept = 0;
    for (int row = 0; row < rows; ++row) {
        double start = cell(row, kStart);
        const double interval = cell(row, kRepeat);
        if (start < 0)
            continue;
        if (advance && start < now) {
            if (!repeats(interval))
                continue;
            start += interval * std::ceil((now - start) / interval);
            setCell(row, kStart, start);
        }
        if (kept != row)
            for (int c = 0; c < schedule.cols(); ++c)
                schedule(kept, c) = std::move(schedule(row, c));
        ++kept;
    }
    if (kept != schedule.rows())
        schedule.redim(kept, schedule.cols());
    lastScheduleEntry = kept - 1;
    bubbleSort(schedule, kStart, kMinPlay);
}

void removeItem(int row)
{
    if (row < 0 || row >= schedule.rows()) {
        lastScheduleEntry = schedule.rows() - 1;
        return;
    }
    for (int r = row + 1; r < schedule.rows(); ++r)
        for (int c = 0; c < schedule.cols(); ++c)
            schedule(r - 1, c) = std::move(schedule(r, c));
    schedule.redim(schedule.rows() - 1, schedule.cols());
    lastScheduleEntry = schedule.rows() - 1;
}

Array2D<QVariant>& bubbleSort(Array2D<QVariant>& table, int keyColumn, int tieColumn)
{
    // The order the repeated adjacent swaps give (ascending key, equal keys
    // with the larger tie first, rows equal in both in their order), found
    // by a stable insertion over the keys: after a firing only one row is
    // out of place, so this is one pass, whatever the table's size.
    struct Key {
        double key;
        double tie;
        int row;
    };
    const int rows = table.rows();
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        keys.push_back({ number(table(r, keyColumn)), number(table(r, tieColumn)), r });
    const auto before = [](const Key& a, const Key& b) { return a.key < b.key || (a.key == b.key && a.tie > b.tie); };
    bool moved = false;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (!before(keys[i], keys[i - 1]))
            continue;
        const Key k = keys[i];
        size_t j = i;
        while (j > 0 && before(k, keys[j - 1])) {
            keys[j] = keys[j - 1];
            --j;
        }
        keys[j] = k;
        moved = true;
    }
    if (!moved)
        return table;
    // Rows move into place along the cycles of the new order, one row held
    // aside per cycle: no second table.
    const int cols = table.cols();
    std::vector<bool> placed(static_cast<size_t>(rows), false);
    std::vector<QVariant> held(static_cast<size_t>(cols));
    for (int start = 0; start < rows; ++start) {
        if (placed[static_cast<size_t>(start)] || keys[static_cast<size_t>(start)].row == start)
            continue;
        for (int c = 0; c < cols; ++c)
            held[static_cast<size_t>(c)] = std::move(table(start, c));
        int to = start;
        for (int from = keys[static_cast<size_t>(to)].row; from != start; from = keys[static_cast<size_t>(to)].row) {
            for (int c = 0; c < cols; ++c)
                table(to, c) = std::move(table(from, c));
            placed[static_cast<size_t>(to)] = true;
            to = from;
        }
        for (int c = 0; c < cols; ++c)
            table(to, c) = std::move(held[static_cast<size_t>(c)]);
        placed[static_cast<size_t>(to)] = true;
    }
    return table;
}

void init(MoodEngine& engine)
{
    ErrorReporter::Guarded([&engine] {
        const double now = nowSeconds();
        if (schedule.cols() < kScheduleColumns)
            schedule.redim(schedule.rows(), kScheduleColumns);
        lastScheduleEntry = schedule.rows() - 1;
        for (int row = 0; row < schedule.rows(); ++row) {
            const QString reason = settleRow(row, now);
            if (reason.isEmpty())
                continue;
            qWarning("GlimWaver: schedule row %d is dropped: %s.", row + 1, qPrintable(reason));
            schedule(row, kStart) = -1.0;
        }
        minPlayTime = 0;
        engine.moodTimer.scheduleMinPlayTime = 0;
        myTimeOfDayTimer.earlyStartInterval = engine.play.fadeDnMoodVolTime;
        setNextEvent(true);
        myTimeOfDayTimer.On = timerOn;
    });
}

void forgetMood(int mood)
{
    for (int row = 0; row < schedule.rows(); ++row) {
        const int m = GlobalMethods::truncated(cell(row, kMood));
        if (m == mood)
            setCell(row, kStart, -1);
        else if (m > mood)
            schedule(row, kMood) = m - 1;
    }
}

void resetTimingState()
{
    timing = TimingState {};
    myTimeOfDayTimer = EventTimer {};
    myTimeOfDayTimer.EventTime = Clock::now();
    windowClockTick = nullptr;
}

} // namespace TimeOfDay
