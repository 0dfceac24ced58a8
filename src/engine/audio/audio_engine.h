#pragma once

#include "engine/audio/soundfile_mixer.h"
#include "engine/audio/spsc_queue.h"
#include "engine/audio/synth_command.h"

#include <atomic>
#include <functional>
#include <string>

#include <fluidsynth.h>

// The one place where sound is made. render() takes the queued commands, each
// at its own frame inside the block, and pulls the synthesizer and the
// soundfile voices into one float stereo buffer. The live output's callback
// and the offline renderer both call it; nothing else produces sound.
class AudioEngine {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The longest run rendered in one piece. A longer block is rendered in
    // runs of at most this, so the soundfile voices read their volumes as
    // often as with blocks of this size.
    static constexpr int kMaxRunFrames = 1024;

    // Queues a command, stamped with its frame (see setLiveLead). False when
    // the queue is full; the command is then dropped (the caller may report
    // it), never waited on. Main thread only; never blocks.
    bool post(const SynthCommand& command);
    // Queues a command for output frame `frame` (0: at once). A command
    // never overtakes one posted before it: an earlier frame than the last
    // one posted counts as that one. Main thread only; never blocks.
    bool postAt(const SynthCommand& command, long long frame);

    // Renders `frames` interleaved stereo frames into out, applying each
    // queued command at its frame. Audio thread (or the offline renderer);
    // never blocks, allocates or touches files. FluidSynth's messages from
    // inside it are dropped (counted in renderLogDropped()), never written.
    void render(float* out, int frames);

    // Live timing. With a lead > 0 every command posted is stamped with the
    // frame that its moment of posting maps to on the output, leadFrames
    // after the render's place then: the render (one output block ahead of
    // the listener) applies it at that sample, so note timing keeps the
    // timers' precision whatever the block size. The place comes from the
    // monotonic clock and the time of the last render. With 0 (the start,
    // offline and the silent output) a command applies at the start of the
    // next render: the offline renderer renders exactly the frames between
    // two timer firings, so that is already its frame. Main thread only.
    void setLiveLead(int leadFrames);
    int liveLead() const { return m_liveLead.load(std::memory_order_relaxed); }

    // Loads a SoundFont or DLS bank and makes it the one the channels play,
    // unloading the bank it replaces; the same file already loaded is reused.
    // Returns the bank's id (> 0) or -1 when it does not load.
    // Main thread only; blocks while the bank loads, with the live output
    // held (see setExclusiveRunner).
    int loadBank(const std::string& path);
    int bankId() const { return m_bankId; }
    // True when the loaded bank has a preset for bank 0 and the 0-based
    // program, so a program change to it will sound. Main thread only; may
    // hold the live output for a moment (see setExclusiveRunner).
    bool hasPreset(int program);
    const std::string& bankPath() const { return m_bankPath; }

    // How main-thread code gets the synthesizer to itself: the live output
    // installs a runner that holds its callback while the work runs. Without
    // one (offline) the work simply runs.
    using ExclusiveRunner = std::function<void(const std::function<void()>&)>;
    void setExclusiveRunner(ExclusiveRunner runner) { m_exclusive = std::move(runner); }

    // The soundfile voices that render() sums with the synthesizer. Their
    // own main-thread and render-side rules are on SoundfileMixer.
    SoundfileMixer& soundfileMixer() { return m_soundfiles; }

    // Frames rendered since the engine was made. Any thread.
    long long framesRendered() const { return m_framesRendered.load(std::memory_order_relaxed); }

    // Messages FluidSynth gave from inside a render, which went unwritten
    // because writing may block the audio thread. Any thread.
    static long long renderLogDropped();

private:
    void apply(const SynthCommand& command);
    // Applies every command due at or before frame; keeps the first later one.
    void applyDue(long long frame);
    void renderRun(float* out, int frames);
    void runExclusive(const std::function<void()>& work);

    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    SpscQueue<SynthCommand, 4096> m_commands;
    SoundfileMixer m_soundfiles;
    ExclusiveRunner m_exclusive;
    int m_bankId = -1;
    std::string m_bankPath;
    std::atomic<long long> m_framesRendered { 0 };
    // Render side: the first queued command not due yet.
    SynthCommand m_held;
    bool m_holding = false;
    // Main thread: live lead, and the last stamp (stamps never go back, so
    // the queue stays in frame order).
    std::atomic<int> m_liveLead { 0 };
    long long m_lastStamp = 0;
    // The steady clock's time (ns) at which frame 0 would have been rendered,
    // as of the render's last block; 0 before the first.
    std::atomic<long long> m_originNanoseconds { 0 };
};
