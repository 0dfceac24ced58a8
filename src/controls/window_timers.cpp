#include "controls/window_timers.h"

#include "engine/timing/carbon_timer.h"
#include "services/error_reporter.h"
#include "services/pending_saves.h"

namespace {
constexpr double kTickSeconds = 0.1;
} // namespace

WindowTimers::WindowTimers(QObject* parent)
    : QObject(parent)
    , m_chime(std::make_unique<eventTimerClass>())
    , m_keyboard(std::make_unique<eventTimerClass>())
    , m_marquee(std::make_unique<eventTimerClass>())
{
    m_chime->Setup([this](int) { DoChimeUpdate(); }, kTickSeconds);
    m_keyboard->Setup([this](int) { DoPianoKeyUpdate(); }, kTickSeconds);
    m_marquee->Setup([this](int) { DoMarqueeScroll(); }, kTickSeconds);
}

// The timer sets uninstall their timers as they go.
WindowTimers::~WindowTimers() = default;

void WindowTimers::startTimers()
{
    m_marquee->Start();
}

void WindowTimers::stopTimers()
{
    for (eventTimerClass* set : { m_chime.get(), m_keyboard.get(), m_marquee.get() })
        set->Stop();
}

template <class Work> void WindowTimers::guarded(bool& alreadyHere, Work work)
{
    if (alreadyHere || PendingSaves::saveInProgress)
        return;
    alreadyHere = true;
    // Cleared only when the work ends normally: after a failure the error
    // handler ends the program.
    ErrorReporter::Guarded([&] {
        work();
        alreadyHere = false;
    });
}

void WindowTimers::DoChimeUpdate()
{
    guarded(m_chimeHere, [this] { Q_EMIT ChimeTimer(); });
}

void WindowTimers::DoPianoKeyUpdate()
{
    guarded(m_pianoKeyHere, [this] { Q_EMIT PianoKeyTimer(); });
}

void WindowTimers::DoMarqueeScroll()
{
    guarded(m_marqueeHere, [this] {
        const int s1 = marqueeScrollState ? marqueeScrollState(0) : 0;
        const int s2 = marqueeScrollState ? marqueeScrollState(1) : 0;
        // A line's phase counts 0..3 and starts again at 0, so a line that
        // reaches phase 3 first waits there for the other.
        if (s1 == s2) {
            Q_EMIT MarqueeUpdate(0);
            Q_EMIT MarqueeUpdate(1);
        } else {
            Q_EMIT MarqueeUpdate(s1 < s2 ? 0 : 1);
        }
        if (sceneLineShown && sceneLineShown())
            Q_EMIT SceneInfoUpdate();
    });
}
