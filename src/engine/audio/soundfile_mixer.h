#pragma once

#include "engine/audio/spsc_queue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class SoundfileSource;

// One change of the soundfile voices, sent from the main thread to the
// render. Plain data so it crosses the queue without allocation. `frame` is
// the output frame it belongs to: the render applies it at that sample inside
// its block, and any ramp it starts begins there (post() stamps it; 0 means
// at once).
struct SoundfileVoiceCommand {
    enum class Kind : std::uint8_t {
        Attach, // slot takes source; it starts idle, volume 100, centred, not muted
        Detach, // slot gives its source back, after fading out when it sounds
        Play, // an idle voice starts at the loop's start; a stopping one carries on
        Stop, // fades out, then idles
        Pause, // fades out and holds its place, silent; still counts as playing
        Resume, // fades in from the held place
        DetachAllNow, // every source goes back at once, unread (shutdown)
        Volume, // value 0..100000 (thousandths of the volume 0..100), reached over glide frames
        Pan, // value -100..100, reached over glide frames
        Mute, // value 1 muted, 0 not
    };
    Kind kind = Kind::Stop;
    std::int8_t slot = 0;
    SoundfileSource* source = nullptr;
    std::int32_t value = 0;
    std::int32_t glide = 0;
    std::int64_t frame = 0;
};

// The soundfile voices, summed into the render's buffer on top of the
// synthesizer (the engine limits the whole sum afterwards). Each voice loops its source,
// with volume 0..100 (fractional) and pan -100..100; every change of gain,
// including start, stop, pause and mute, is a ramp of kRampFrames or more,
// whatever the block size, so nothing is ever stepped: in even steps of
// decibels between audible gains, linear to or from silence.
//
// The volume is the whole of a voice's level: the overall volume is already
// inside it, so nothing here applies the overall volume again.
class SoundfileMixer {
public:
    static constexpr int kMaxVoices = 32;
    static constexpr int kRampFrames = 1024; // about 23 ms at 44.1 kHz
    // A voice's gain at volume 100; the gain is linear in the volume, as an
    // instrument channel's is in its level. Calibrated so that a built-in
    // mood's soundfiles (the built-in files at -22 LUFS) sit within 10 LU of
    // its calibrated instruments at the mood's own volumes over its first
    // minute, from where the moods' stored volumes put them (soundfiles
    // 0.4 to 13 dB under the instruments, by the product of the layer's
    // volume and each file's against the instruments' and each channel's)
    // and their intermittent files' fades and pauses: the median mood's two
    // layers about equally loud.
    static constexpr float kVoiceGain = 12.0f;
    // Volume 100 in the commands' thousandths.
    static constexpr int kFullVolume = 100000;
    SoundfileMixer() = default;
    SoundfileMixer(const SoundfileMixer&) = delete;
    SoundfileMixer& operator=(const SoundfileMixer&) = delete;

    // --- Main thread; never blocks ----------------------------------------
    // Queues a command, stamped with the frame the clock gives (see
    // setClock; 0 without one). False when the queue is full; the command is
    // then dropped, never waited on.
    bool post(const SoundfileVoiceCommand& command);
    // Queues a command for output frame `frame` (0: at once). A command
    // never overtakes one posted before it: an earlier frame than the last
    // one posted counts as that one.
    bool postAt(const SoundfileVoiceCommand& command, long long frame);
    // Where post() stamps a command now: the engine's live place on the
    // output. Set once, before the first post.
    using Clock = std::function<long long()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Attaches source to slot with fresh parameters (volume 100, centred,
    // not muted). They belong to the new voice alone: a voice the slot still
    // has in the render keeps the values it had until it is gone, so it never
    // ramps toward its successor's. False when the queue is full.
    bool attach(int slot, SoundfileSource* source);
    // A slot's parameters, applied at their frame as any command. Out-of-range
    // slots are ignored, out-of-range values clamped; a value the slot has
    // already is not sent again. The gain moves to a new value over
    // glideFrames (at least kRampFrames); a glide still under way keeps its
    // remaining length, so a pan sweep does not cut a fade short. False when
    // the queue is full (the change is then dropped).
    bool setVolume(int slot, double volume, int glideFrames = kRampFrames);
    bool setPan(int slot, int pan, int glideFrames = kRampFrames);
    // A muted voice plays on, silent, keeping its place in the loop moving.
    bool setMuted(int slot, bool muted);
    // A source the render is done with; false when there is none.
    bool takeReturned(SoundfileSource*& source);
    // The place in the loop of slot's source at the end of the last block.
    long long position(int slot) const;
    // True while commands wait for the render.
    bool commandsPending() const { return !m_commands.empty(); }
    // Blocks rendered so far; any thread.
    std::uint64_t blocksRendered() const { return m_blocks.load(std::memory_order_relaxed); }
    // Every voice gives its source back at once, unread (shutdown of the
    // voices' owner). Commands queued before it never reach a source again:
    // the next block drops every voice first and only hands back the sources
    // of the attaches still queued, until it takes this command. Followed by
    // waitForBlockInProgress(), the sources may then be freed. False when
    // the queue is full (nothing changes then).
    bool detachAllNow();
    // Returns once every block that had begun before the call has ended, so
    // the commands posted before it reach the render before it touches any
    // voice again. Returns at once when no block is under way; waits, never
    // guesses, while one is.
    void waitForBlockInProgress();

    // --- Render; never blocks, allocates or touches files ------------------
    // Adds every voice into out (interleaved stereo, already holding the
    // synthesizer).
    void mixInto(float* out, int frames);

private:
    enum class State : std::uint8_t { Idle, Playing, Stopping };
    struct Voice {
        SoundfileSource* source = nullptr;
        State state = State::Idle;
        bool paused = false;
        float gain[2] = { 0, 0 };
        float target[2] = { 0, 0 };
        float step[2] = { 0, 0 }; // per frame: a factor while exponential, else an increment
        bool exponential = false;
        int rampLeft = 0;
        // The slot's parameters as the commands have set them so far.
        int volume = kFullVolume;
        int pan = 0;
        bool muted = false;
        int glide = kRampFrames;
        bool silent() const { return gain[0] == 0 && gain[1] == 0 && rampLeft == 0; }
    };
    // The most a voice asks its source for at once; an offline stream is
    // fed this much at a time at most, well inside its ring.
    static constexpr int kMaxSpanFrames = 4096;

    void mixBlock(float* out, int frames);
    void mixRun(float* out, int frames);
    void applyDue(long long frame);
    void apply(const SoundfileVoiceCommand& command);
    void dropAllVoices();
    void detach(int slot);
    void giveBack(SoundfileSource* source);
    void aimAt(Voice& voice, float left, float right, int frames = kRampFrames);
    void renderVoice(Voice& voice, float* out, int frames);
    template <typename Sample>
    static void mixSpan(Voice& voice, const Sample* in, float scale, float* out, int frames);

    std::array<Voice, kMaxVoices> m_voices {};
    // Voices fading out after their slot was detached; their sources go back
    // once they are silent.
    std::array<Voice, kMaxVoices> m_tails {};
    // A slot's parameters as the main thread last sent them, so an unchanged
    // value is not queued again.
    struct Parameters {
        int volume = kFullVolume;
        int pan = 0;
        bool muted = false;
        int glide = kRampFrames;
    };
    std::array<Parameters, kMaxVoices> m_parameters {}; // main thread
    Clock m_clock; // main thread
    long long m_lastStamp = 0; // main thread; stamps never go back
    std::array<std::atomic<long long>, kMaxVoices> m_position {};
    // Room for the changes of a few long blocks: live, a command waits about
    // one block's lead before it is due.
    SpscQueue<SoundfileVoiceCommand, 1024> m_commands;
    // Render side: frames mixed so far (the engine's frame count, since the
    // engine mixes every frame it renders), and the first queued command not
    // due yet.
    long long m_frame = 0;
    SoundfileVoiceCommand m_held;
    bool m_holding = false;
    // Large enough for every source that can be out at once: one per queued
    // Attach plus the voices and tails.
    SpscQueue<SoundfileSource*, 2048> m_returns;
    // Sources that found the return queue full; handed back on a later block.
    std::array<SoundfileSource*, 2 * kMaxVoices> m_overflow {};
    int m_overflowCount = 0;
    std::atomic<std::uint64_t> m_blocks { 0 };
    // Odd while a block is under way. Both threads change it only by
    // read-modify-write, so the main thread's mark and the render's start
    // are ordered: one of them sees the other.
    std::atomic<std::uint64_t> m_blockState { 0 };
    // Set by detachAllNow until the render takes its command.
    std::atomic<bool> m_detachingAll { false };
};
