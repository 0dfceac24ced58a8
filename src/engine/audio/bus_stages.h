#pragma once

// Stages of the instrument bus, between the synthesizer and the soundfiles'
// sum: the overall gain, moving on a smooth curve, and a high-pass that
// keeps the SoundFont samples' DC out of the mix. Render side; never block
// or allocate.

// A gain that moves to each new value over a given number of frames: in equal
// steps of decibels while both ends are audible, so a fade is even to the
// ear at every level, and linearly in amplitude to or from silence. Applied
// per frame, so it never steps or holds.
class GainRamp {
public:
    explicit GainRamp(float value)
        : m_value(value)
        , m_target(value)
    {
    }

    // From where it is now towards target over frames (at least one); what
    // then() planned is dropped.
    void aim(float target, int frames);
    // Once the move under way has ended, on towards target over frames (at
    // once when none is under way).
    void then(float target, int frames);
    // Scales interleaved stereo frames in place, moving on as it goes.
    void apply(float* out, int frames);
    float value() const { return static_cast<float>(m_value); }
    float target() const { return m_target; }

private:
    double m_value;
    float m_target;
    double m_factor = 1; // per frame, while exponential
    double m_step = 0; // per frame, while linear
    bool m_exponential = false;
    int m_left = 0;
    bool m_thenPlanned = false;
    float m_thenTarget = 0;
    int m_thenFrames = 0;
};

// A one-pole DC blocker (about 5 Hz) for interleaved stereo: far below any
// note, it takes out the offsets some samples carry, which would otherwise
// eat the limiter's headroom and thump when a voice starts or stops.
class DcBlocker {
public:
    static constexpr double kCornerHz = 5.0;
    explicit DcBlocker(int sampleRate);
    void process(float* out, int frames);

private:
    double m_pole;
    double m_in[2] = { 0, 0 };
    double m_out[2] = { 0, 0 };
};
