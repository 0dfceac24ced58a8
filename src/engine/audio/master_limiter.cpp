/*
 * Limits with one gain for both channels, which keeps the stereo balance, driven by a peak
 * envelope that carries over between blocks.
 */
#include "engine/audio/master_limiter.h"

#include <algorithm>
#include <cmath>

MasterLimiter::MasterLimiter(int sampleRate)
    : m_release(std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(sampleRate))))
{
}

void MasterLimiter::process(float* out, int frames)
{
    const float range = kCeiling - kKnee;
    for (int i = 0; i < frames; ++i) {
        float& left = out[2 * i];
        float& right = out[2 * i + 1];
        float peak = std::max(std::fabs(left), std::fabs(right));
        if (!(peak < 1e4f)) {
            left = right = 0;
            peak = 0;
        }
        // Rises at once, so a peak is already limited on its own frame, and falls to 1/e in
        // kReleaseSeconds.
        m_envelope = std::max(peak, m_envelope * m_release);
        if (m_envelope > kKnee) {
            // |sample| <= envelope, and the shaped envelope stays within the
            // ceiling, so the output does too.
            const float shaped = kKnee + range * std::tanh((m_envelope - kKnee) / range);
            // An envelope of 0.98 is shaped to about 0.937, a gain of 0.956.
            const float gain = shaped / m_envelope;
            left *= gain;
            right *= gain;
        }
    }
}
