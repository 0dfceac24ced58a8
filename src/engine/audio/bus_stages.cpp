/*
 * Scales and filters interleaved stereo blocks in place, carrying state from one block to the
 * next. aim() turns a target into a per-frame factor or step, which apply() spends; a move planned
 * by then() takes over inside apply(), mid-block if need be.
 */
#include "engine/audio/bus_stages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Below this a gain counts as silence: a ramp to or from it is linear.
constexpr double kSilent = 1e-5; // -100 dB

} // namespace

void GainRamp::aim(float target, int frames)
{
    m_thenPlanned = false;
    m_target = std::max(target, 0.0f);
    m_left = std::max(frames, 1);
    // A ratio needs both ends above zero: starting from 0 it would divide by zero.
    m_exponential = m_value > kSilent && m_target > kSilent;
    // From 1 to 0.25 over 2 frames the factor is 0.5; from 0 to 1 over 4 the step is 0.25.
    if (m_exponential)
        m_factor = std::pow(m_target / m_value, 1.0 / m_left);
    else
        m_step = (m_target - m_value) / m_left;
}

void GainRamp::then(float target, int frames)
{
    if (m_left == 0) {
        aim(target, frames);
        return;
    }
    m_thenPlanned = true;
    m_thenTarget = target;
    m_thenFrames = frames;
}

void GainRamp::apply(float* out, int frames)
{
    int i = 0;
    for (; m_left > 0 && i < frames; ++i) {
        m_value = m_exponential ? m_value * m_factor : m_value + m_step;
        if (--m_left == 0) {
            // Drops the ramp's rounding error, and must precede aim(), which starts from m_value.
            m_value = m_target;
            if (m_thenPlanned)
                aim(m_thenTarget, m_thenFrames);
        }
        const float g = static_cast<float>(m_value);
        out[2 * i] *= g;
        out[2 * i + 1] *= g;
    }
    const float g = static_cast<float>(m_value);
    if (g == 1.0f)
        return;
    for (; i < frames; ++i) {
        out[2 * i] *= g;
        out[2 * i + 1] *= g;
    }
}

DcBlocker::DcBlocker(int sampleRate)
    : m_pole(std::exp(-2 * std::numbers::pi * kCornerHz / sampleRate))
{
}

void DcBlocker::process(float* out, int frames)
{
    double in0 = m_in[0], in1 = m_in[1], y0 = m_out[0], y1 = m_out[1];
    for (int i = 0; i < frames; ++i) {
        const double x0 = out[2 * i], x1 = out[2 * i + 1];
        // A constant input cancels in x0 - in0, leaving an output that decays by m_pole.
        y0 = x0 - in0 + m_pole * y0;
        y1 = x1 - in1 + m_pole * y1;
        in0 = x0;
        in1 = x1;
        out[2 * i] = static_cast<float>(y0);
        out[2 * i + 1] = static_cast<float>(y1);
    }
    m_in[0] = in0, m_in[1] = in1, m_out[0] = y0, m_out[1] = y1;
}
