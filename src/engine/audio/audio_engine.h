#pragma once

#include "engine/audio/master_limiter.h"
#include "engine/audio/soundfile_mixer.h"
#include "engine/audio/spsc_queue.h"
#include "engine/audio/synth_command.h"

#include <atomic>
#include <functional>
#include <string>

#include <fluidsynth.h>

// The one place where sound is made. render() drains the command queue, then
// pulls the synthesizer into one float stereo buffer, adds the soundfiles and
// limits the sum. The live output's
// callback and the offline renderer both call it; nothing else produces sound.
class AudioEngine {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Queues a command for the next render. False when the queue is full; the
    // command is then dropped (the caller may report it), never waited on.
    // Main thread only; never blocks.
    bool post(const SynthCommand& command);

    // Renders `frames` interleaved stereo frames into out. Audio thread (or
    // the offline renderer); never blocks, allocates or touches files.
    void render(float* out, int frames);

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

    // Glides move in steps of this many frames, on a grid counted from the
    // engine's first frame, so a render is the same whatever its block size.
    static constexpr int kGlideStepFrames = 256;

    // Frames rendered since the engine was made. Any thread.
    long long framesRendered() const { return m_framesRendered.load(std::memory_order_relaxed); }

private:
    // A controller moving towards a target: the pitch bend and CC 7, 10 and
    // 11 of each channel, the ones the sound's sweeps move.
    struct Glide {
        float value = -1; // as last sent; -1 before any
        float target = 0;
        float step = 0; // per frame
        int framesLeft = 0;
    };
    static constexpr int kGlideChannels = 16;
    static constexpr int kGlideControllers = 4;
    static int glideIndex(int controller);
    void apply(const SynthCommand& command);
    void sendGlide(int channel, int index, int value);
    void stepGlides(int frames);
    void renderSynth(float* out, int frames);
    void runExclusive(const std::function<void()>& work);

    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    SpscQueue<SynthCommand, 4096> m_commands;
    SoundfileMixer m_soundfiles;
    MasterLimiter m_limiter { kSampleRate };
    Glide m_glides[kGlideChannels][kGlideControllers] {};
    int m_glidesMoving = 0;
    long long m_frame = 0;
    ExclusiveRunner m_exclusive;
    int m_bankId = -1;
    std::string m_bankPath;
    std::atomic<long long> m_framesRendered { 0 };
};
