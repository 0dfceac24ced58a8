#pragma once

// The last stage of the render, after the synthesizer and the soundfiles are
// summed: it leaves the sum untouched below the knee and bends peaks above it
// towards the ceiling, which the output never passes. The levels are set so
// that a mood rarely reaches the knee; the limiter is a safety, not a sound.
class MasterLimiter {
public:
    static constexpr float kKnee = 0.8f;
    static constexpr float kCeiling = 0.98f;
    static constexpr float kReleaseSeconds = 0.2f;

    explicit MasterLimiter(int sampleRate);

    // Limits interleaved stereo frames in place. NaN or a runaway value
    // becomes silence rather than poisoning the envelope. Never blocks or
    // allocates.
    void process(float* out, int frames);

private:
    float m_envelope = 0;
    float m_release = 0;
};
