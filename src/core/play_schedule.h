#pragma once

#include <QSize>

#include <functional>
#include <vector>

class TimedPlay;

// One row of the play schedule as the schedule window edits it.
struct ScheduleRow {
    int mood = -1; // the mood's index
    double start = 0; // wall-clock seconds on the mood file's scale
    double repeat = 0; // seconds; below 1 the row plays once
    double minPlay = 0; // seconds the mood plays at least
};

// The play schedule as its window sees it: the rows in firing order, the
// schedule's switch (its event's time and repeat are the core's TimedPlay's),
// the values new rows start with and the window's kept size, and the
// commands that change them. Every change of the rows brings the table into
// firing order, re-aims the event at the first row, writes the mood file at
// once and is announced by TimedPlay::scheduleChanged, which runs the
// schedule. Holds no state of its own. Main thread only.
class PlaySchedule {
public:
    explicit PlaySchedule(TimedPlay& timed)
        : m_timed(timed)
    {
    }

    int rowCount() const;
    // Row r (0 fires first); a row with mood -1 outside the table.
    ScheduleRow row(int r) const;
    bool timerOn() const;
    // The present time on the rows' scale.
    double now() const;

    // What a new row offers, and the window's size as the user left it.
    double defaultMinPlayTime() const;
    void setDefaultMinPlayTime(double seconds);
    QSize windowSize() const;
    void setWindowSize(QSize size);

    // The window opens: nothing fires while it is open, the table is
    // brought up to date (past one-shot rows go, past repeating rows move
    // on) and clock is called once a second instead. The window closes:
    // the event takes the first row's start and interval again and the
    // next check fires what is due.
    void setWindowOpen(bool open, std::function<void()> clock = {});
    bool windowOpen() const;

    // Appends a row; updates row r. A row naming no mood is refused (false),
    // as is an update of a row outside the table. The minimum play time is
    // limited to 0..300 s and a negative repeat counts as none.
    bool addRow(const ScheduleRow& row);
    bool updateRow(int r, const ScheduleRow& row);
    // Deletes these rows (indexes outside the table are passed over); an
    // emptied schedule switches itself off.
    void deleteRows(const std::vector<int>& rows);
    // Switches the schedule on or off. A user's Off while a row holds the
    // mood timer gives play back to the mood from before the row at once.
    void setTimerOn(bool on, bool byUser);

private:
    void changed();

    TimedPlay& m_timed;
};
