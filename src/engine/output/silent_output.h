#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <vector>

class AudioEngine;

// Stands in for the sound card when there is none: renders the engine at the
// pace of the clock and drops the samples, so commands are still applied,
// notes still end and a recording still sees the music.
// Main thread only.
class SilentOutput {
public:
    explicit SilentOutput(AudioEngine& engine);
    void start();
    void stop();

private:
    void pump();

    AudioEngine& m_engine;
    QTimer m_timer;
    QElapsedTimer m_clock;
    long long m_framesDone = 0;
    std::vector<float> m_scratch;
};
