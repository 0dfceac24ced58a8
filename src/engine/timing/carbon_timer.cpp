/*
 * Turns timer callbacks into the application's ticks. The theTimerEvents constructor creates the
 * timer sets and installs their callbacks; when one fires, a method of theTimerEvents keeps out
 * re-entry and calls runTick or runNoteSlot, which runs the work registered through onTick or
 * onNoteSlot. The sets, of type eventTimerClass, reach the actual timers through a single
 * TimerService. That service has to be set before theTimerEvents is constructed, and the sets have
 * to exist before startTimers, because timerSet throws on an empty one.
 */
#include "engine/timing/carbon_timer.h"

#include "services/global_methods.h"
#include "engine/engine_notices.h"
#include "engine/timing/timer_service.h"
#include "services/error_reporter.h"
#include "services/exceptions.h"
#include "services/globals.h"
#include "services/pending_saves.h"

namespace CarbonTimer {
namespace {

// Not owned: nothing here deletes it, so whoever sets it must keep it alive while timers are in
// use.
TimerService* service = nullptr;

// The event manager's answer for a timer that does not exist.
constexpr int kParamErr = -50;

TimerService& installedService()
{
    if (service == nullptr)
        throw NilObjectException(QStringLiteral("no timer service installed"));
    return *service;
}

// Status 0 means success and shows nothing.
void showStatus(const QString& message, int status)
{
    if (status != 0)
        EngineNotices::hook.tell({ message + QString::number(status), QString(), QString(), Notice::Icon::None });
}

} // namespace

void setTimerService(TimerService* s)
{
    service = s;
}
TimerService* timerService()
{
    return service;
}

// The index given as userData is bound into the installed callback, which is how one callback can
// serve several timers. References are positive; 0 means that no timer was installed.
int Attach(double period, Callback callback, int userData)
{
    return ErrorReporter::Guarded([&] {
        TimerService& timers = installedService();
        const int ref = timers.install([cb = std::move(callback), userData] { cb(userData); }, period);
        showStatus(QStringLiteral("AttachTimer error "), ref > 0 ? 0 : kParamErr);
        return ref > 0 ? ref : 0;
    });
}

// nextFire is in seconds from now, and a negative value disarms the timer, which is how Stop
// works. The timer stays installed either way.
void Start(double nextFire, int timerRef)
{
    ErrorReporter::Guarded([&] {
        TimerService& timers = installedService();
        if (timerRef <= 0) {
            showStatus(QStringLiteral("Start error "), kParamErr);
            return;
        }
        timers.setNextFire(timerRef, nextFire);
    });
}

void Stop(int timerRef)
{
    Start(-1.0, timerRef);
}

void Remove(int timerRef)
{
    ErrorReporter::Guarded([&] {
        TimerService& timers = installedService();
        if (timerRef <= 0) {
            showStatus(QStringLiteral("RemoveTimer error "), kParamErr);
            return;
        }
        timers.remove(timerRef);
    });
}

namespace {

// The note slots' work, apart from the ticks'.
constexpr int kNoteSlotWork = -1;

struct TickWork {
    int id;
    int tick; // a Tick, or kNoteSlotWork
    std::function<void(int index)> work;
};

// Every registration, in registration order.
std::vector<TickWork>& tickWork()
{
    static std::vector<TickWork> registered;
    return registered;
}
// Counted up before use, so the first id is 1 and 0 is free to mean a registration that holds
// nothing.
int lastTickId = 0;

} // namespace

// Harmless to call twice: the id is cleared, and a second call returns at once.
void TickRegistration::reset()
{
    if (m_id == 0)
        return;
    auto& registered = tickWork();
    std::erase_if(registered, [id = m_id](const TickWork& w) { return w.id == id; });
    m_id = 0;
}

namespace {

TickRegistration registerWork(int tick, std::function<void(int index)> work)
{
    const int id = ++lastTickId;
    tickWork().push_back({ id, tick, std::move(work) });
    return TickRegistration(id);
}

// Works on a snapshot in registration order. Work added during a round waits for the next one, and
// work taken off during a round still runs in that round if it was due.
void runWork(int tick, int index)
{
    // A copy: the work may register or take off work, its own included.
    std::vector<std::function<void(int)>> due;
    for (const TickWork& w : tickWork())
        if (w.tick == tick)
            due.push_back(w.work);
    for (const auto& work : due)
        work(index);
}

} // namespace

// The wrapper drops the index, which only note slot work needs; runTick passes 0 for it.
TickRegistration onTick(Tick tick, std::function<void()> work)
{
    return registerWork(static_cast<int>(tick), [work = std::move(work)](int) { work(); });
}

TickRegistration onNoteSlot(std::function<void(int slot)> work)
{
    return registerWork(kNoteSlotWork, std::move(work));
}

void runTick(Tick tick)
{
    runWork(static_cast<int>(tick), 0);
}

void runNoteSlot(int slot)
{
    runWork(kNoteSlotWork, slot);
}

// Turns a set that is not yet created, or already released, into an exception instead of a null
// access.
eventTimerClass& timerSet(const std::unique_ptr<eventTimerClass>& set)
{
    if (!set)
        throw NilObjectException(QStringLiteral("timer set not created"));
    return *set;
}

// Starts five of the sets only. The sound effects, fade, record sign and note timers are not
// started here.
void startTimers()
{
    timerSet(theRestartTimer).Start();
    timerSet(theDoSaveTimer).Start();
    timerSet(theOneSecTimer).Start();
    timerSet(theWakeEventTimer).Start();
    timerSet(theTODeventTimer).Start();
}

// Destroying a set removes its timers through the service, so the service must still be installed
// at this point. Afterwards timerSet throws for each of these sets.
void releaseTimers()
{
    allTimerEvents.reset();
    for (auto* set : { &theSoundEffectsTimer, &theFadeTimer, &theOneSecTimer, &theWakeEventTimer,
             &theTODeventTimer, &theRecSignTimer, &theDoSaveTimer, &theRestartTimer, &theNoteTimer })
        set->reset();
}

} // namespace CarbonTimer

// --- eventTimerClass ---------------------------------------------------------

eventTimerClass::~eventTimerClass()
{
    Remove();
}

void eventTimerClass::checkIndex(int index) const
{
    if (index < 0 || index > m_lastIndex)
        throw OutOfBoundsException(
            QStringLiteral("timer index %1 outside 0..%2").arg(index).arg(m_lastIndex));
}

// Period and m_msPeriod belong to the whole set, not to one index, so the latest Setup or Start
// decides them.
void eventTimerClass::Setup(const CarbonTimer::Callback& callback, double period, int index)
{
    ErrorReporter::Guarded([&] {
        if (index < 0)
            throw OutOfBoundsException(QStringLiteral("timer index %1").arg(index));
        // The tables only grow, and must do so before Remove below, whose index check would
        // otherwise refuse a new index.
        if (m_lastIndex < index) {
            m_lastIndex = index;
            m_timerRef.resize(static_cast<size_t>(index) + 1, 0);
            m_timerUsed.resize(static_cast<size_t>(index) + 1, false);
        }
        // A second set-up of an index would leave the first timer installed
        // and, if armed, firing the callback twice.
        Remove(index);
        m_msPeriod = GlobalMethods::truncated(period * 1000);
        Period = period;
        const int ref = CarbonTimer::Attach(period, callback, index);
        m_timerRef.at(static_cast<size_t>(index)) = ref;
        m_timerUsed.at(static_cast<size_t>(index)) = true;
    });
}

void eventTimerClass::Setup(const CarbonTimer::Callback& callback, double period)
{
    Setup(callback, period, 0);
}

// Start(3, 250) arms index 3 for 0.25 s and also leaves 250 as the set's period, which a later
// Start() without arguments uses for index 0. Only the stored milliseconds are cut to a whole
// number.
void eventTimerClass::Start(int index, double ms)
{
    ErrorReporter::Guarded([&] {
        checkIndex(index);
        m_msPeriod = GlobalMethods::truncated(ms);
        Period = ms / 1000;
        CarbonTimer::Start(Period, m_timerRef.at(static_cast<size_t>(index)));
    });
}

void eventTimerClass::Start()
{
    Start(0, m_msPeriod);
}

// The index check is not wrapped in Guarded, so a wrong index throws to the caller, whereas Start
// hands it to the error handler.
void eventTimerClass::Stop(int index)
{
    checkIndex(index);
    CarbonTimer::Stop(m_timerRef.at(static_cast<size_t>(index)));
}

void eventTimerClass::Stop()
{
    Stop(0);
}

// The used flag, not the reference, says whether a timer is there, so a second removal of the same
// index does nothing.
void eventTimerClass::Remove(int index)
{
    ErrorReporter::Guarded([&] {
        checkIndex(index);
        const auto i = static_cast<size_t>(index);
        if (m_timerUsed.at(i)) {
            CarbonTimer::Remove(m_timerRef.at(i));
            m_timerUsed.at(i) = false;
        }
    });
}

void eventTimerClass::Remove()
{
    ErrorReporter::Guarded([&] {
        for (int i = 0; i <= m_lastIndex; ++i)
            Remove(i);
    });
}

// With no service installed the answer is false rather than an exception; only a wrong index
// throws.
bool eventTimerClass::isArmed(int index) const
{
    checkIndex(index);
    const int ref = m_timerRef.at(static_cast<size_t>(index));
    TimerService* timers = CarbonTimer::timerService();
    return ref > 0 && timers != nullptr && timers->isArmed(ref);
}

// --- theTimerEvents ----------------------------------------------------------

theTimerEvents::theTimerEvents()
{
    InitTimers();
}

// A tick that arrives while its own work is still running, or while skip holds, is dropped and not
// made up later. Each caller passes its own flag, so one tick's work does not hold back another's.
template <class Work> void theTimerEvents::guarded(bool& alreadyHere, bool skip, Work work)
{
    if (alreadyHere || skip)
        return;
    alreadyHere = true;
    // Cleared only when the work ends normally: after a failure the error
    // handler ends the program.
    ErrorReporter::Guarded([&] {
        work();
        alreadyHere = false;
    });
}

// Both ticks run under one flag and in this order, so a failure in the mood timer's work leaves
// the one-second work undone.
void theTimerEvents::DoOneSecUpdate()
{
    guarded(m_oneSecHere, PendingSaves::saveInProgress || CarbonTimer::sleepHold, [] {
        CarbonTimer::runTick(CarbonTimer::Tick::MoodTimer);
        CarbonTimer::runTick(CarbonTimer::Tick::OneSecond);
    });
}

// Does not look at sleepHold, unlike the one-second and time-of-day ticks, so fades are not held
// back by it.
void theTimerEvents::DoSoundfileFade()
{
    guarded(m_soundfileFadeHere, PendingSaves::saveInProgress,
        [] { CarbonTimer::runTick(CarbonTimer::Tick::SoundfileFade); });
}

void theTimerEvents::DoSoundEffects()
{
    guarded(m_soundEffectsHere, PendingSaves::saveInProgress,
        [] { CarbonTimer::runTick(CarbonTimer::Tick::SoundEffects); });
}

void theTimerEvents::DoRestartCheck()
{
    guarded(m_restartHere, PendingSaves::saveInProgress, [] { CarbonTimer::runTick(CarbonTimer::Tick::RestartCheck); });
}

void theTimerEvents::DoRecSignUpdate()
{
    guarded(m_recSignHere, PendingSaves::saveInProgress, [] { CarbonTimer::runTick(CarbonTimer::Tick::RecordSign); });
}

// Does not use guarded() because a NilObjectException has to be survived here: the delay count
// restarts, the flag is cleared and a later tick tries again. After any other failure the early
// return leaves the flag set, so no further save is tried. With nothing to save, the flag is
// simply set and cleared.
void theTimerEvents::DoCheckSave()
{
    if (m_checkSaveHere)
        return;
    m_checkSaveHere = true;
    if (PendingSaves::AutoSaveFiles && !CarbonTimer::sleepHold
        && (PendingSaves::SavePrefs || PendingSaves::SaveMoods)) {
        try {
            CarbonTimer::runTick(CarbonTimer::Tick::Save);
        } catch (const NilObjectException&) {
            // A window or file object missing mid-save: start the delay again.
            PendingSaves::SaveDelayCount = 0;
        } catch (const std::exception& e) {
            // Any other failure would reach the event loop unhandled, which
            // ends in the same handler; a timer callback must not throw.
            ErrorReporter::HandleError(e);
            return;
        } catch (...) {
            ErrorReporter::HandleUnknownError();
            return;
        }
    }
    m_checkSaveHere = false;
}

void theTimerEvents::DoSleepWakeEvents()
{
    guarded(m_sleepWakeHere, PendingSaves::saveInProgress, [] { CarbonTimer::runTick(CarbonTimer::Tick::SleepWake); });
}

void theTimerEvents::DoTimeOfDayEvents()
{
    guarded(m_timeOfDayHere, PendingSaves::saveInProgress || CarbonTimer::sleepHold,
        [] { CarbonTimer::runTick(CarbonTimer::Tick::TimeOfDay); });
}

// Has no re-entry flag, so a slot that runs out during another slot's work is not dropped.
void theTimerEvents::noteTimeOver(int slot)
{
    ErrorReporter::Guarded([slot] { CarbonTimer::runNoteSlot(slot); });
}

void theTimerEvents::InitTimers()
{
    ErrorReporter::Guarded([this] {
        using namespace CarbonTimer;
        using Method = void (theTimerEvents::*)();
        struct Periodic {
            std::unique_ptr<eventTimerClass>* set;
            double period;
            Method callback;
        };
        // Creation and set-up order.
        const Periodic periodic[] = {
            { &theSoundEffectsTimer, 0.2, &theTimerEvents::DoSoundEffects },
            { &theFadeTimer, 0.5, &theTimerEvents::DoSoundfileFade },
            { &theOneSecTimer, 1, &theTimerEvents::DoOneSecUpdate },
            { &theWakeEventTimer, 1, &theTimerEvents::DoSleepWakeEvents },
            { &theTODeventTimer, 1, &theTimerEvents::DoTimeOfDayEvents },
            { &theRecSignTimer, 1, &theTimerEvents::DoRecSignUpdate },
            { &theDoSaveTimer, 10, &theTimerEvents::DoCheckSave },
            { &theRestartTimer, 60, &theTimerEvents::DoRestartCheck },
        };
        // All sets are created before the first is set up, so a callback that reaches for another
        // set finds it there.
        for (const Periodic& p : periodic)
            *p.set = std::make_unique<eventTimerClass>();
        // One set serves all sixteen note slots, with one timer for each index from 0 to 15.
        theNoteTimer = std::make_unique<eventTimerClass>();

        for (const Periodic& p : periodic) {
            // Copied because p and the array are gone once this method returns, while the callback
            // lives on. The callback also holds this object's bare pointer, so it may fire only
            // while the object exists.
            const Method method = p.callback;
            (*p.set)->Setup([this, method](int) { (this->*method)(); }, p.period);
        }
        // One-shot: a negative period never repeats. The slot comes back as
        // the timer's index.
        for (int slot = 0; slot <= 15; ++slot)
            theNoteTimer->Setup([this](int s) { noteTimeOver(s); }, -1.0, slot);
    });
}
