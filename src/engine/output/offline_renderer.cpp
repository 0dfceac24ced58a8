/*
 * Alternates between firing due timers and rendering up to the next one, with m_frames carrying
 * the position from call to call.
 */
#include "engine/output/offline_renderer.h"

#include "engine/audio/audio_engine.h"
#include "engine/timing/timer_service.h"

#include <algorithm>
#include <cmath>

namespace {
long long frameOf(double seconds) { return std::llround(seconds * AudioEngine::kSampleRate); }
} // namespace

OfflineRenderer::OfflineRenderer(AudioEngine& engine, VirtualTimerService& timers)
    : m_engine(engine)
    , m_timers(timers)
{
}

void OfflineRenderer::renderUntil(double seconds, const Sink& sink)
{
    const long long end = frameOf(seconds);
    while (m_frames < end) {
        const double due = m_timers.nextDue();
        // Compared as whole frames, so a timer rounding to the current frame fires before that
        // frame is rendered. A negative due means no timer limits the rendering.
        if (due >= 0 && frameOf(due) <= m_frames) {
            m_timers.advanceTo(due);
            continue;
        }
        const long long stop = due >= 0 ? std::min(end, frameOf(due)) : end;
        while (m_frames < stop) {
            // A gap of 1200 frames is rendered as 512, 512 and 176, never overrunning m_buffer.
            const int n = static_cast<int>(std::min<long long>(kBlock, stop - m_frames));
            m_engine.render(m_buffer, n);
            if (sink)
                sink(m_buffer, n);
            m_frames += n;
        }
    }
    m_timers.advanceTo(static_cast<double>(m_frames) / AudioEngine::kSampleRate);
}
