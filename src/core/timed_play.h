#pragma once

#include "engine/timing/carbon_timer.h"
#include "engine/timing/scheduled_start.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

class EventTimer;
class LibraryEvents;
class MoodEngine;
class MoodStore;
class SoundSettings;
class StateEvents;

// The play schedule and the sleep and wake events joined to the program, and
// the one owner that announces their changes: their checks run on the timer
// registry's schedule and sleep/wake ticks, the engine reads the schedule's
// next start through this (MoodEngine::setSchedule), and the mood file's and
// the library's events reach them (a schedule read or merged starts again,
// an emptied one stops, deleted moods leave it). Every change of the sleep
// and wake events (switch, times, fade time, a fade's start or end) and of
// the schedule (rows, switch, aim) is announced here at once, by the signals
// below. Construction sets both modules' run state to its first values, as
// the program's start does.
// Main thread only.
class TimedPlay : public QObject, public ScheduleView {
    Q_OBJECT

public:
    TimedPlay(MoodEngine& engine, MoodStore& moods, StateEvents& state, LibraryEvents& library);
    ~TimedPlay() override;
    TimedPlay(const TimedPlay&) = delete;
    TimedPlay& operator=(const TimedPlay&) = delete;

    // A scheduled mood change starts its fade-down early by the fade-down
    // time: from now on the schedule follows every change of it.
    void followFadeDownTime(SoundSettings& settings);

    // Seconds of the sleep fade-down and of the wake fade-up (as kept, which
    // the preferences file limits to 0..SleepWakeSettings::kMaxFadeTime).
    int sleepFadeTime() const;
    // Sets the fade time, limited to 0..kMaxFadeTime, and aims both events
    // that much early so the fades end at the set times; every window that
    // shows it hears sleepFadeTimeChanged.
    void setSleepFadeTime(int seconds);

    // The longest time from now and the longest repeat interval the sleep
    // and wake events take: 31 days, what the sheet's time fields hold.
    static constexpr double kMaxEventSeconds = 31 * 86400.0;

    // The sleep and wake events as they stand (on, time, time left, repeat),
    // for the status lines and the "Sleep Timer" sheet's panels.
    const EventTimer& sleepEvent() const;
    const EventTimer& wakeEvent() const;
    // Aims the sleep or the wake event at `at`, secondsLeft (limited to
    // 0..kMaxEventSeconds) being the time from now that the sheet's "In:"
    // field shows; an invalid time changes nothing. Neither switches the
    // event on or off. A real change is announced by sleepWakeTimesChanged.
    void setSleepTime(const QDateTime& at, double secondsLeft);
    void setWakeTime(const QDateTime& at, double secondsLeft);
    // One repeat interval for both events, limited to 0..kMaxEventSeconds;
    // 0 is none (each event fires once). Announced by sleepWakeTimesChanged.
    void setSleepWakeRepeat(double seconds);

    // The repeat interval a new schedule row starts with (the last one the
    // user entered in a repeat field), limited to 0..kMaxEventSeconds and
    // announced by defaultRepeatTimeChanged.
    double defaultRepeatTime() const;
    void setDefaultRepeatTime(double seconds);

    // The play schedule's event as it stands (start, time left, repeat): what
    // the schedule window's start and repeat panels show and edit as copies.
    const EventTimer& scheduleEvent() const;
    // Aims the schedule's event at `at`, secondsLeft limited to
    // 0..kMaxEventSeconds; an invalid time changes nothing. Gives it the
    // repeat interval seconds, limited to 0..kMaxEventSeconds (0 is none).
    // Neither switches the schedule. A real change is announced by
    // scheduleEventChanged.
    void setScheduleTime(const QDateTime& at, double secondsLeft);
    void setScheduleRepeat(double seconds);
    // Switch the sleep or the wake event on (an event that is off starts
    // afresh) or off; while the two are linked the other one follows. A real
    // change is announced by sleepWakeEventsChanged.
    void setSleepOn(bool on);
    void setWakeOn(bool on);

    // Whether the two events are switched on and off together. Linking
    // brings the wake event to the sleep event's state.
    bool sleepWakeLinked() const;
    void setSleepWakeLinked(bool linked);

    // Whether the sleep event also suspends the computer and schedules its
    // wake-up. Switching it on needs the user's permission, which the sleep
    // module's computer part asks for; this only keeps and announces it.
    bool computerSleepAllowed() const;
    void setComputerSleepAllowed(bool on);

    // How the sheet's panels show their times: 0 "At:", 1 "In:" (limited).
    int sleepTimeDisplayMode() const;
    int wakeTimeDisplayMode() const;
    void setTimeDisplayModes(int sleepMode, int wakeMode);

    // The sheet is open (clock: called every second to show the time; no
    // event fires meanwhile) or closed.
    void setSheetOpen(bool open, std::function<void()> clock = {});

    // While the schedule is on and has a row: its next start and the first
    // row's mood (what the main window's schedule line and the next-mood
    // line show).
    std::optional<ScheduledStart> nextScheduledStart() const override;
    bool scheduleOn() const;
    // The rows changed: brings the table up to date (spent rows go; with
    // advance, past one-shot rows go and past repeating rows move on) and
    // aims the event at the first row; an emptied schedule switches itself
    // off. Announced by scheduleChanged.
    void aimSchedule(bool advance);
    // Switches the schedule on or off (an empty one stays off). A user's Off
    // while a row holds the mood timer gives play back to the mood from
    // before the row at once. Announced by scheduleChanged.
    void setScheduleOn(bool on, bool byUser);
    // The schedule's window opens: nothing fires while it is open, the rows
    // are brought up to date and aimed anew (announced), and clock is called
    // once a second instead. It closes: the event takes the first row's
    // start and interval again (announced) and the next check fires what is
    // due.
    void setScheduleWindowOpen(bool open, std::function<void()> clock = {});

Q_SIGNALS:
    void sleepFadeTimeChanged(int seconds);
    // An event was switched on or off.
    void sleepWakeEventsChanged();
    // An event's time or the two events' repeat interval changed.
    void sleepWakeTimesChanged();
    void sleepWakeLinkedChanged(bool linked);
    void computerSleepAllowedChanged(bool on);
    void defaultRepeatTimeChanged(double seconds);
    // The schedule event's time or repeat interval changed.
    void scheduleEventChanged();
    // A sleep or wake fade began or ended; the events may have been re-armed
    // with it (a repeating event's next time, an event that fired).
    void sleepWakeFadeChanged();
    // The schedule's rows changed (edited, read, fired, spent), it was
    // switched, or its event was aimed anew: what comes next may have
    // changed with it.
    void scheduleChanged();

private:
    MoodEngine& m_engine;
    CarbonTimer::TickRegistration m_sleepWakeTick;
    CarbonTimer::TickRegistration m_scheduleTick;
};
