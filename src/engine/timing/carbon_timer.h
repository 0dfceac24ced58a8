#pragma once

#include "services/pending_saves.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TimerService;
class eventTimerClass;
class theTimerEvents;

// The timer registry: every periodic and one-shot timer of the program, all on
// the main thread's event loop through the installed TimerService. The name
// is the old platform's event-loop timers'; here it stands on Qt: in the
// program the TimerService is LiveTimerService (QTimer, Qt::PreciseTimer, on
// the main thread; the repeating timers of whole tenths of a second share one
// 100 ms beat), in tests and offline renders VirtualTimerService.
// Main thread only.
namespace CarbonTimer {

// What a timer runs when it fires; it receives the index the timer was set up
// with (the note slot for the note timers, 0 otherwise).
using Callback = std::function<void(int index)>;

// The timer facility every wrapper below works on: the live service in the
// program, a VirtualTimerService in tests and offline renders. Release the
// timer sets (releaseTimers) before the service they were installed on goes.
void setTimerService(TimerService* service);
TimerService* timerService();

// Thin wrappers over the timer facility. A non-zero status is told as a
// plain notice (EngineNotices: "AttachTimer error ", "Start error ",
// "RemoveTimer error " followed by the status) and the program carries on. Installing on our
// service cannot fail; the one status left is -50 for a reference that was
// never installed (0). Without an installed service they raise
// NilObjectException.

// Installs a dormant timer that repeats every `period` seconds once started
// (period <= 0: fires once per start); the callback receives userData.
// Returns the timer's reference, 0 when none was made. Failures go to the
// error handler.
int Attach(double period, Callback callback, int userData);
// Fires the timer nextFire seconds from now and then at its installed period;
// a negative nextFire makes it dormant. Failures go to the error handler.
void Start(double nextFire, int timerRef);
// Start(-1.0, timerRef): the timer stays installed, dormant. Failures go to
// the caller.
void Stop(int timerRef);
// Uninstalls the timer. Failures go to the error handler.
void Remove(int timerRef);

// The periodic work other parts of the program hand to the registry's ticks.
// Whoever owns the work registers it; a tick runs what is registered for it
// in registration order, under the tick's guard (see theTimerEvents), and
// does nothing else when nothing is registered.
enum class Tick {
    MoodTimer, // every second, first: the mood timer's count
    OneSecond, // every second, after the mood timer's count
    SoundEffects, // every 0.2 s while sound plays: the effects and the mood fades
    SoundfileFade, // every 0.5 s while sound plays: the soundfiles' fades
    SleepWake, // every second: the sleep and wake events' check
    TimeOfDay, // every second: the play schedule's check
    RecordSign, // every second: the recording's elapsed time and sign
    Save, // every 10 s while automatic saving is on and a file is dirty
    RestartCheck, // every 60 s: the daily synthesizer restart
};

// A registration of work on a tick; the work stays registered until the
// registration goes (or is reset). Move-only.
class TickRegistration {
public:
    TickRegistration() = default;
    explicit TickRegistration(int id)
        : m_id(id)
    {
    }
    ~TickRegistration() { reset(); }
    TickRegistration(TickRegistration&& other) noexcept
        : m_id(std::exchange(other.m_id, 0))
    {
    }
    TickRegistration& operator=(TickRegistration&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    TickRegistration(const TickRegistration&) = delete;
    TickRegistration& operator=(const TickRegistration&) = delete;
    // Takes the work off its tick now.
    void reset();

private:
    int m_id = 0;
};

// Registers work on a tick. The registrations outlive the timer sets: they
// may be made before the engine starts and stay across a restart.
[[nodiscard]] TickRegistration onTick(Tick tick, std::function<void()> work);
// Registers the work a note slot's timer runs when it fires; it receives the
// slot. Stays registered while the registration lives.
[[nodiscard]] TickRegistration onNoteSlot(std::function<void(int slot)> work);
// Runs the work registered on a tick, in registration order; work registered
// or taken off meanwhile counts from the next run. Failures go to the caller.
void runTick(Tick tick);
// Runs the work registered for the note slots with the slot that fired, as
// runTick does. Failures go to the caller.
void runNoteSlot(int slot);

// The engine's and the program's timer sets, created by
// theTimerEvents::InitTimers in this order. The windows' own timers (chimes,
// piano keys, the information lines' ticker) are theirs (WindowTimers).
inline std::unique_ptr<eventTimerClass> theSoundEffectsTimer; // 0.2 s, DoSoundEffects
inline std::unique_ptr<eventTimerClass> theFadeTimer; // 0.5 s, DoSoundfileFade
inline std::unique_ptr<eventTimerClass> theOneSecTimer; // 1 s, DoOneSecUpdate
inline std::unique_ptr<eventTimerClass> theWakeEventTimer; // 1 s, DoSleepWakeEvents
inline std::unique_ptr<eventTimerClass> theTODeventTimer; // 1 s, DoTimeOfDayEvents
inline std::unique_ptr<eventTimerClass> theRecSignTimer; // 1 s, DoRecSignUpdate
inline std::unique_ptr<eventTimerClass> theDoSaveTimer; // 10 s, DoCheckSave
inline std::unique_ptr<eventTimerClass> theRestartTimer; // 60 s, DoRestartCheck
inline std::unique_ptr<eventTimerClass> theNoteTimer; // slots 0..15, one-shot, noteTimeOver(slot)

// The one callbacks object; start-up stage 1 creates it after the note player.
inline std::unique_ptr<theTimerEvents> allTimerEvents;

// From the start of a sleep event until the next wake event starts the
// one-second, schedule and autosave ticks stand still. The sleep and wake
// events set it (sleepWake::inProgress is this flag under its own name).
inline bool sleepHold = false;

// A timer set of the registry; NilObjectException before InitTimers made it.
eventTimerClass& timerSet(const std::unique_ptr<eventTimerClass>& set);

// Arms the restart, autosave, one-second, wake and time-of-day timers, in
// this order. The others start from their windows or with play. Failures
// (a timer set that was never created) go to the caller.
void startTimers();

// Destroys the callbacks object and every timer set, uninstalling their
// timers. At the program's end and in tests, before the service goes.
void releaseTimers();

} // namespace CarbonTimer

// A set of timers sharing one callback and one period, addressed by index:
// index 0 for an ordinary timer, 0..15 for the note slots. Each index is one
// timer of the installed TimerService (a QTimer in the program). An index outside
// 0..lastIndex() raises OutOfBoundsException; the operations marked "failures
// go to the error handler" hand it (and any other failure) to
// ErrorReporter::HandleError and return, the others pass it to the caller.
// Main thread only.
class eventTimerClass {
public:
    eventTimerClass() = default;
    virtual ~eventTimerClass(); // Remove()
    eventTimerClass(const eventTimerClass&) = delete;
    eventTimerClass& operator=(const eventTimerClass&) = delete;

    // Installs the timer of one index, dormant, firing every `period` seconds
    // once started (period <= 0: once per start). Each index is set up once.
    // Failures go to the error handler.
    virtual void Setup(const CarbonTimer::Callback& callback, double period, int index);
    // Setup(callback, period, 0). Failures go to the caller.
    virtual void Setup(const CarbonTimer::Callback& callback, double period);
    // Arms one index to fire ms milliseconds from now, then at its installed
    // period; sets Period to ms / 1000. Re-arming an armed timer moves its next
    // firing. Failures go to the error handler.
    virtual void Start(int index, double ms);
    // Start(0, msPeriod()): index 0 fires one period from now. Failures go to
    // the caller.
    virtual void Start();
    // Makes one index dormant. Failures go to the caller.
    virtual void Stop(int index);
    // Stop(0). Failures go to the caller.
    virtual void Stop();
    // Uninstalls one index if it is installed. Failures go to the error handler.
    virtual void Remove(int index);
    // Remove(i) for i = 0..lastIndex(). Failures go to the error handler.
    virtual void Remove();

    // True while the index is armed. Failures go to the caller.
    bool isArmed(int index) const;
    // The period in milliseconds (Period × 1000, fraction dropped); Start()
    // arms with it.
    int msPeriod() const { return m_msPeriod; }
    // The highest index set up so far; -1 before the first Setup.
    int lastIndex() const { return m_lastIndex; }

    // Seconds per firing: the period given to Setup, or ms / 1000 after
    // Start(index, ms). Other parts of the program read it as the length of one tick.
    double Period = 0;

private:
    void checkIndex(int index) const;

    std::vector<int> m_timerRef;
    std::vector<bool> m_timerUsed;
    int m_msPeriod = 0;
    int m_lastIndex = -1;
};

// The callbacks of every timer, as one object (CarbonTimer::allTimerEvents).
// Its constructor creates and installs every timer, dormant.
//
// Each callback but noteTimeOver decides whether its tick may work and runs
// the work registered on it (CarbonTimer::onTick); the one-second tick runs
// the mood timer's count first; noteTimeOver runs the note slots' work
// (CarbonTimer::onNoteSlot). A tick that arrives while the same callback is still
// running (a wait inside the work lets timers fire) does nothing; so does
// every tick but the note slots' and the autosave's while a file is being
// saved (PendingSaves::saveInProgress), and the one-second, schedule and autosave
// ticks from the start of a sleep fade until the next wake fade begins
// (CarbonTimer::sleepHold). A
// failure in the work goes to the error handler, which ends the program; the
// callback's running flag then stays set.
// Main thread only.
class theTimerEvents {
public:
    theTimerEvents(); // InitTimers()
    virtual ~theTimerEvents() = default;
    theTimerEvents(const theTimerEvents&) = delete;
    theTimerEvents& operator=(const theTimerEvents&) = delete;

    virtual void DoOneSecUpdate();
    virtual void DoSoundfileFade();
    virtual void DoSoundEffects();
    virtual void DoRestartCheck();
    virtual void DoRecSignUpdate();
    // The autosave tick: while automatic saving is on, no sleep fade runs and
    // a file is dirty, the registered save work (the deferred save) counts on
    // and writes; a NilObjectException from it restarts the save delay. It does not
    // look at saveInProgress: the save stops this timer while it writes.
    virtual void DoCheckSave();
    // A note slot's timer fired: hands the slot to the work registered for
    // the note slots (the note scheduler's).
    virtual void noteTimeOver(int slot);
    virtual void DoSleepWakeEvents();
    virtual void DoTimeOfDayEvents();

    // Creates the timer sets and installs their timers, dormant, bound
    // to this object's callbacks; starts nothing. Failures go to the error handler.
    virtual void InitTimers();

private:
    // Runs work unless the callback is already running or skip holds.
    template <class Work> void guarded(bool& alreadyHere, bool skip, Work work);

    // Each callback's AlreadyHere: true only while its work is under way.
    bool m_oneSecHere = false;
    bool m_soundfileFadeHere = false;
    bool m_soundEffectsHere = false;
    bool m_restartHere = false;
    bool m_recSignHere = false;
    bool m_checkSaveHere = false;
    bool m_sleepWakeHere = false;
    bool m_timeOfDayHere = false;
};
