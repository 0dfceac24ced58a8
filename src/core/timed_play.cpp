/*
 * Runs the sleep and wake events and the mood schedule, and tells the windows when they change.
 * The events live in the sleepWake and TimeOfDay modules, not in this object; timer ticks advance
 * them and the setters here write into them directly. The setters for times, repeats and switches
 * of single events signal only after a real change, while the methods that re-aim or switch the
 * whole schedule signal on every call. The engine holds a pointer to this object from the
 * constructor until the destructor.
 */
#include "core/timed_play.h"

#include "core/kept_value.h"
#include "core/library_events.h"
#include "core/mood_store.h"
#include "core/sound_settings.h"
#include "core/state_events.h"
#include "engine/mood_sound.h"
#include "services/global_methods.h"
#include "sleepwake/sleep_wake.h"
#include "state/kept_settings.h"
#include "state/text_file_values.h"
#include "timers/time_of_day.h"

#include <algorithm>

TimedPlay::TimedPlay(MoodEngine& engine, MoodStore& moods, StateEvents& state, LibraryEvents& library)
    : m_engine(engine)
{
    // The module state outlives a TimedPlay, so it is reset before the engine gets to know this
    // one and before the ticks are connected.
    TimeOfDay::resetTimingState();
    sleepWake::resetModuleState();
    engine.setSchedule(this);

    connect(&state, &StateEvents::scheduleRowsRead, this, [this] {
        TimeOfDay::init(m_engine);
        Q_EMIT scheduleChanged();
    });
    connect(&state, &StateEvents::scheduleEmptied, this, [this] {
        TimeOfDay::myTimeOfDayTimer.On = false;
        Q_EMIT scheduleChanged();
    });
    // The library has spent the deleted moods' rows and aimed the event anew.
    connect(&moods, &MoodStore::moodsDeleted, this, [this] { Q_EMIT scheduleChanged(); });
    connect(&library, &LibraryEvents::moodsResetStarted, this, [] { ScheduleTable::initSchedule(); });

    m_sleepWakeTick = CarbonTimer::onTick(CarbonTimer::Tick::SleepWake, [this] {
        // A tick that changed nothing stays silent, so the windows are not refreshed for it.
        if (sleepWake::DoEventUpdate(m_engine))
            Q_EMIT sleepWakeFadeChanged();
    });
    m_scheduleTick = CarbonTimer::onTick(CarbonTimer::Tick::TimeOfDay, [this] {
        if (TimeOfDay::DoEventUpdate(m_engine))
            Q_EMIT scheduleChanged();
    });
}

void TimedPlay::followFadeDownTime(SoundSettings& settings)
{
    // Whether or not the fade itself is on, so the change lands on the row's time.
    QObject::connect(&settings, &SoundSettings::fadeDownTimeChanged, &settings,
        [](int seconds) { TimeOfDay::myTimeOfDayTimer.earlyStartInterval = seconds; });
}

int TimedPlay::sleepFadeTime() const
{
    return SleepWakeSettings::TotalFadeTime;
}

void TimedPlay::setSleepFadeTime(int seconds)
{
    seconds = std::clamp(seconds, 0, SleepWakeSettings::kMaxFadeTime);
    // Both timers take the limited value on every call, even when the kept value is the same and
    // no signal follows.
    sleepWake::mySleepTimer.earlyStartInterval = seconds;
    sleepWake::myWakeTimer.earlyStartInterval = seconds;
    if (keepValue(SleepWakeSettings::TotalFadeTime, seconds))
        Q_EMIT sleepFadeTimeChanged(seconds);
}

const EventTimer& TimedPlay::sleepEvent() const
{
    return sleepWake::mySleepTimer;
}

const EventTimer& TimedPlay::wakeEvent() const
{
    return sleepWake::myWakeTimer;
}

namespace {

// seconds limited to 0..kMaxEventSeconds; what is not a number counts as 0.
double limitedSeconds(double seconds)
{
    // A NaN fails the comparison and takes the 0.0 branch; infinity passes it and is cut to
    // kMaxEventSeconds.
    return seconds > 0 ? std::min(seconds, TimedPlay::kMaxEventSeconds) : 0.0;
}

// Aims event at at with secondsLeft to go; returns whether it changed.
bool aimEvent(EventTimer& event, const QDateTime& at, double secondsLeft)
{
    if (!at.isValid())
        return false;
    // Limited before the comparison, so asking twice for the same time with too many seconds
    // counts as a change only once.
    secondsLeft = limitedSeconds(secondsLeft);
    if (event.EventTime.isValid() && event.EventTime == at && event.TimeLeft == secondsLeft)
        return false;
    event.EventTime = at;
    event.TimeLeft = secondsLeft;
    return true;
}

// Gives event the repeat interval seconds; returns whether it changed.
bool repeatEvent(EventTimer& event, double seconds)
{
    // An interval of 0 is how repeating is switched off.
    const bool recurring = seconds > 0;
    if (event.EventInterval == seconds && event.RecurringEvent == recurring)
        return false;
    event.EventInterval = seconds;
    event.RecurringEvent = recurring;
    return true;
}

// Returns whether the event changed; a start gives an event that is off a
// fresh event time and status.
bool switchEvent(EventTimer& event, bool on)
{
    // An event that is already on is not started again and so keeps its event time.
    if (event.On == on)
        return false;
    if (on)
        event.Start();
    else
        event.Stop();
    return true;
}

// Switches event, and the other one too while the two are linked; returns
// whether either changed.
bool switchEvents(EventTimer& event, EventTimer& other, bool on)
{
    const bool changed = switchEvent(event, on);
    // The other event's switch stands before changed on purpose. With both off, linked and on
    // true, changed is already true, and testing it first would skip the second event and leave it
    // off.
    return (sleepWake::linkSleepWake && switchEvent(other, on)) || changed;
}

} // namespace

void TimedPlay::setSleepTime(const QDateTime& at, double secondsLeft)
{
    if (aimEvent(sleepWake::mySleepTimer, at, secondsLeft))
        Q_EMIT sleepWakeTimesChanged();
}

void TimedPlay::setWakeTime(const QDateTime& at, double secondsLeft)
{
    if (aimEvent(sleepWake::myWakeTimer, at, secondsLeft))
        Q_EMIT sleepWakeTimesChanged();
}

void TimedPlay::setSleepWakeRepeat(double seconds)
{
    seconds = limitedSeconds(seconds);
    // Kept in a variable so that both events get the interval; joining the two calls with || would
    // skip the second once the first reported a change.
    const bool sleepChanged = repeatEvent(sleepWake::mySleepTimer, seconds);
    if (repeatEvent(sleepWake::myWakeTimer, seconds) || sleepChanged)
        Q_EMIT sleepWakeTimesChanged();
}

double TimedPlay::defaultRepeatTime() const
{
    return ScheduleSettings::defaultRepeatTime;
}

void TimedPlay::setDefaultRepeatTime(double seconds)
{
    seconds = limitedSeconds(seconds);
    // Only the default is stored here; events already set keep their own interval.
    if (keepValue(ScheduleSettings::defaultRepeatTime, seconds))
        Q_EMIT defaultRepeatTimeChanged(seconds);
}

const EventTimer& TimedPlay::scheduleEvent() const
{
    return TimeOfDay::myTimeOfDayTimer;
}

void TimedPlay::setScheduleTime(const QDateTime& at, double secondsLeft)
{
    if (aimEvent(TimeOfDay::myTimeOfDayTimer, at, secondsLeft))
        Q_EMIT scheduleEventChanged();
}

void TimedPlay::setScheduleRepeat(double seconds)
{
    if (repeatEvent(TimeOfDay::myTimeOfDayTimer, limitedSeconds(seconds)))
        Q_EMIT scheduleEventChanged();
}

void TimedPlay::setSleepOn(bool on)
{
    if (switchEvents(sleepWake::mySleepTimer, sleepWake::myWakeTimer, on))
        Q_EMIT sleepWakeEventsChanged();
}

void TimedPlay::setWakeOn(bool on)
{
    if (switchEvents(sleepWake::myWakeTimer, sleepWake::mySleepTimer, on))
        Q_EMIT sleepWakeEventsChanged();
}

bool TimedPlay::sleepWakeLinked() const
{
    return sleepWake::linkSleepWake;
}

void TimedPlay::setSleepWakeLinked(bool linked)
{
    const bool was = sleepWake::linkSleepWake;
    sleepWake::linkSleepWake = linked;
    // On linking, the wake event follows the sleep event, never the reverse: sleep on and wake off
    // starts wake, sleep off and wake on stops it.
    if (linked && switchEvent(sleepWake::myWakeTimer, sleepWake::mySleepTimer.On))
        Q_EMIT sleepWakeEventsChanged();
    if (was != linked)
        Q_EMIT sleepWakeLinkedChanged(linked);
}

bool TimedPlay::computerSleepAllowed() const
{
    return ComputerSleepSettings::allowSleepWake;
}

void TimedPlay::setComputerSleepAllowed(bool on)
{
    if (keepValue(ComputerSleepSettings::allowSleepWake, on))
        Q_EMIT computerSleepAllowedChanged(on);
}

int TimedPlay::sleepTimeDisplayMode() const
{
    return sleepWake::sleepTimeDisplayMode;
}

int TimedPlay::wakeTimeDisplayMode() const
{
    return sleepWake::wakeTimeDisplayMode;
}

void TimedPlay::setTimeDisplayModes(int sleepMode, int wakeMode)
{
    // Anything outside 0 and 1 goes to the nearer one, so 5 becomes 1 and -1 becomes 0.
    sleepWake::sleepTimeDisplayMode = std::clamp(sleepMode, 0, 1);
    sleepWake::wakeTimeDisplayMode = std::clamp(wakeMode, 0, 1);
}

void TimedPlay::setSheetOpen(bool open, std::function<void()> clock)
{
    // Closing drops the callback, so whatever it captured is no longer called once the sheet is
    // gone.
    sleepWake::windowClockTick = open ? std::move(clock) : nullptr;
    sleepWake::timerWindowOpen = open;
}

std::optional<ScheduledStart> TimedPlay::nextScheduledStart() const
{
    // lastScheduleEntry is an index, so a negative value means the table has no rows and row 0
    // must not be read.
    if (!ScheduleTable::timerOn || ScheduleTable::lastScheduleEntry < 0)
        return std::nullopt;
    return ScheduledStart { TimeOfDay::myTimeOfDayTimer.EventTime,
        GlobalMethods::truncated(ScheduleTable::schedule(0, 0).toDouble()) };
}

bool TimedPlay::scheduleOn() const
{
    return ScheduleTable::timerOn;
}

void TimedPlay::aimSchedule(bool advance)
{
    TimeOfDay::setNextEvent(advance);
    Q_EMIT scheduleChanged();
}

void TimedPlay::setScheduleOn(bool on, bool byUser)
{
    // An empty schedule cannot be switched on.
    if (on && ScheduleTable::lastScheduleEntry < 0)
        on = false;
    // The table's flag and the timer's flag are separate and have to change together: scheduleOn()
    // reads the first, the event itself carries the second.
    ScheduleTable::timerOn = on;
    TimeOfDay::myTimeOfDayTimer.On = on;
    // Only a switch-off by the user, while the engine holds a saved mood timer, changes the mood
    // here. A user's attempt to switch on an empty schedule has become a switch-off above and
    // counts as one.
    if (byUser && !on && m_engine.moodTimer.MoodTimerSaved)
        m_engine.fadeChangeMood(-1, false);
    Q_EMIT scheduleChanged();
}

void TimedPlay::setScheduleWindowOpen(bool open, std::function<void()> clock)
{
    if (open) {
        TimeOfDay::windowClockTick = std::move(clock);
        aimSchedule(true);
        // Raised last, so aimSchedule and the slots of its signal still find the window marked as
        // closed.
        TimeOfDay::timerWindowOpen = true;
        return;
    }
    // The event takes the first row's start and interval; its time left
    // counts from now.
    if (ScheduleTable::lastScheduleEntry >= 0) {
        const auto cell = [](int c) { return ScheduleTable::schedule(0, c).toDouble(); };
        EventTimer& timer = TimeOfDay::myTimeOfDayTimer;
        timer.EventTime = TextFileValues::FromTotalSeconds(cell(1));
        // Columns 1 and 2 are start and interval in seconds. A start of 3600 with the clock at
        // 3000 leaves 600 seconds, and a start already past leaves 0, not a negative time. An
        // interval below one second does not repeat.
        timer.EventInterval = cell(2);
        timer.RecurringEvent = GlobalMethods::truncated(cell(2)) >= 1;
        timer.TimeLeft = std::max(0.0, cell(1) - TimeOfDay::nowSeconds());
    }
    TimeOfDay::timerWindowOpen = false;
    TimeOfDay::windowClockTick = nullptr;
    // Sent after the flag and the callback are cleared, so slots see the window closed and the
    // event already aimed.
    Q_EMIT scheduleChanged();
}

TimedPlay::~TimedPlay()
{
    // The engine may have been given another schedule since; only this object's own registration
    // is taken back.
    if (m_engine.schedule() == this)
        m_engine.setSchedule(nullptr);
}
