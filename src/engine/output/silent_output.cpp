/*
 * Renders on a 20 ms timer whatever the elapsed time calls for beyond m_framesDone, so a late tick
 * catches up.
 */
#include "engine/output/silent_output.h"

#include "engine/audio/audio_engine.h"

#include <algorithm>

namespace {
constexpr int kBlock = 1024;
}

SilentOutput::SilentOutput(AudioEngine& engine)
    : m_engine(engine)
    , m_scratch(kBlock * AudioEngine::kChannels)
{
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { pump(); });
}

void SilentOutput::start()
{
    // Clock and frame count restart together because pump() compares their totals.
    m_clock.start();
    m_framesDone = 0;
    m_timer.start();
}

void SilentOutput::stop() { m_timer.stop(); }

void SilentOutput::pump()
{
    // Taken from the total elapsed time, so rounding does not build up over ticks.
    const long long due = m_clock.elapsed() * AudioEngine::kSampleRate / 1000;
    while (m_framesDone < due) {
        const int n = static_cast<int>(std::min<long long>(kBlock, due - m_framesDone));
        m_engine.render(m_scratch.data(), n);
        m_framesDone += n;
    }
}
