#pragma once

#include <functional>

class AudioEngine;
class VirtualTimerService;

// Renders the engine faster than real time on virtual time: the frames between
// two timer firings are rendered, then the firings run, so every command a
// callback posts lands on the frame of its moment. The same seed, start and
// SoundFont give the same samples.
// Main thread only.
class OfflineRenderer {
public:
    using Sink = std::function<void(const float* interleaved, int frames)>;

    OfflineRenderer(AudioEngine& engine, VirtualTimerService& timers);

    // Renders until virtual time reaches `seconds` (from the timers' start),
    // handing each block to sink.
    void renderUntil(double seconds, const Sink& sink);
    long long framesDone() const { return m_frames; }

private:
    static constexpr int kBlock = 512;

    AudioEngine& m_engine;
    VirtualTimerService& m_timers;
    long long m_frames = 0;
    float m_buffer[kBlock * 2] {};
};
