#pragma once

#include "engine/audio/bus_stages.h"
#include "engine/audio/capture_tap.h"
#include "engine/audio/master_limiter.h"
#include "engine/audio/soundfile_mixer.h"
#include "engine/audio/spsc_queue.h"
#include "engine/audio/synth_command.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// FluidSynth's handle types, declared as its own header declares them, so
// that the engine's users do not compile against FluidSynth.
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

// The one place where sound is made. render() takes the queued commands, each
// at its own frame inside the block, pulls the synthesizer and the soundfile
// voices into one float stereo buffer and limits the sum. The live output's
// callback and the offline renderer both call it; nothing else produces sound.
class AudioEngine {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // The longest run rendered in one piece. A longer block is rendered in
    // runs of at most this, so the synthesizer and the soundfile voices take
    // turns over a small part of the buffer. Commands do not depend on it:
    // each lands on its own frame.
    static constexpr int kMaxRunFrames = 1024;

    // Queues a command, stamped with its frame (see setLiveLead). False when
    // the queue is full; the command is then dropped (the caller may report
    // it), never waited on. A program change first makes sure the preset's
    // samples are in memory (the bank's samples load on demand), so the
    // render never reads a file: the first use of a preset blocks while its
    // samples load, and while the live output is open it first waits (a
    // block or so) for the render to take every queued command, so the
    // render is never held up by the load. Main thread only.
    bool post(const SynthCommand& command);
    // Queues a command for output frame `frame` (0: at once). A command
    // never overtakes one posted before it: an earlier frame than the last
    // one posted counts as that one. Main thread only; blocks as post does.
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
    // The frame post() stamps a command with now (0 without a lead). The
    // soundfile mixer stamps its commands with it too. Main thread only.
    long long liveFrame() const;

    // Loads a SoundFont or DLS bank into a synthesizer of its own, gives its
    // channels the programs, controllers and gain the engine's channels have
    // now, and queues it: the render swaps it in at that point of the command
    // stream, so the sound never stops for the load. Commands posted after
    // this call reach the new bank. The same file already loaded is reused.
    // `programs` (0-based, bank 0) have their samples loaded with the bank,
    // while its synthesizer is still this thread's alone, so the program
    // changes that follow need not wait for the render.
    // Returns the bank's id (> 0, a new one for each load) or -1 when it does
    // not load, and then the old bank stays.
    // Main thread only; blocks while the bank's presets are read (samples
    // load on demand), never holds the live output. After deferBankLoads, a
    // SoundFont is only chosen here: a first one loads at its first need,
    // one that replaces a bank loads on the loader thread at once.
    int loadBank(const std::string& path, const std::vector<int>& programs = {});
    int bankId() const { return m_bankId; }
    // The live program: from now on a SoundFont chosen while no bank is in a
    // synthesizer yet is not read at loadBank (FluidR3_GM's tables alone are
    // 13 MB, and a mood whose instruments are off never needs them) but at
    // its first need: the first program change posted, or loadBank asking
    // for programs. It then loads on a thread of its own, never on this one
    // (it takes seconds) nor on the render's; commands posted meanwhile are
    // kept as the channels' state, so the bank starts where the channels
    // are. A note begun meanwhile and not ended by the time the bank is
    // taken in starts then, on its channel's program; one already ended is
    // not played late. `loaded` runs on that thread when the load ends: it
    // must get adoptLoadedBank() called on the main thread (a post does it
    // too). A SoundFont chosen while a bank is in loads on that thread at
    // once, and the bank in plays on until the new one is taken in: its
    // notes and controllers reach the old bank, while a program change is
    // only the channel's state (the old bank would read its samples in the
    // render), which the new bank starts from, as a bank loaded at once at
    // that point would. A load that fails leaves the old bank, with the
    // program changes kept meanwhile, and asking for the old bank's file
    // again drops the load. A choice made while a load is under way never
    // waits for it: the load it supersedes reads on, what it made is freed
    // when it ends (`loaded` runs for it too) and it is never told as a
    // failure; the latest choice is taken in as if it alone had been made.
    // While two loads read, the next one starts when one of them has read.
    // loadBank takes the bank's programs from the file's preset
    // headers meanwhile, so hasPreset answers at once; a DLS bank, whose
    // presets need the whole file, loads at once as before, and so does a
    // file whose load has failed once. Offline renders never call this:
    // their bank loads at loadBank, so they repeat sample for sample.
    void deferBankLoads(std::function<void()> loaded);
    // Takes in a bank whose load has ended, as loadBank takes a bank in
    // (the channels' state, their programs' samples, swapped in at this
    // point of the command stream). True when one was taken in now. A bank
    // that did not load is dropped: the bank it was to replace stays, else
    // no bank is loaded (bankId() is -1), and takeFailedLoad() gives its
    // path. Main thread only.
    bool adoptLoadedBank();
    // The path of a bank whose load on the loader thread failed since the last
    // call, given once; empty when none did. The caller chooses what plays
    // instead. Main thread only.
    std::string takeFailedLoad();
    // Waits for a load started at a first need (and for the superseded
    // loads one queued behind), then takes the bank in; nothing when none
    // is needed yet. Tests and benchmarks. Main thread only.
    void finishBankLoad();
    // The chosen bank is in a synthesizer: not waiting for its first need
    // and not loading. Main thread only.
    bool bankResident() const;
    // True when the loaded bank has a preset for bank 0 and the 0-based
    // program, so a program change to it will sound. Main thread only.
    bool hasPreset(int program) const;
    const std::string& bankPath() const { return m_bankPath; }

    // The live output installs a runner that holds its callback while the
    // work runs; its presence tells the engine that render() runs on another
    // thread. The engine itself never holds the callback.
    using ExclusiveRunner = std::function<void(const std::function<void()>&)>;
    void setExclusiveRunner(ExclusiveRunner runner) { m_exclusive = std::move(runner); }

    // The soundfile voices that render() sums with the synthesizer. Their
    // own main-thread and render-side rules are on SoundfileMixer.
    SoundfileMixer& soundfileMixer() { return m_soundfiles; }

    // The recording's tap: every block render() gives out, after the
    // overall volume, the fades and the limiter, exactly as it is played.
    CaptureTap& captureTap() { return m_captureTap; }

    // Glides move in steps of this many frames, on a grid counted from the
    // engine's first frame, so a render is the same whatever its block size.
    static constexpr int kGlideStepFrames = 256;
    // A MasterGain without frames of its own still moves over this many
    // (about 23 ms), so a change of volume never clicks.
    static constexpr int kGainRampFrames = 1024;
    // The instrument bus's gain before the first MasterGain.
    static constexpr float kInitialBusGain = 0.2f;
    // FluidSynth's own gain, fixed: the overall volume is the bus's gain,
    // which moves smoothly where FluidSynth's would step.
    static constexpr float kSynthGain = 1.0f;

    // Frames rendered since the engine was made. Any thread.
    long long framesRendered() const { return m_framesRendered.load(std::memory_order_relaxed); }
    // Whether the mix under the fade (instruments and soundfiles) was exact
    // silence in the last stretch rendered: true before the first render.
    // Nothing starts sounding but by a command, so a silent mix stays silent
    // until the next one posted. Any thread.
    bool mixSilent() const { return m_mixSilent.load(std::memory_order_relaxed); }

    // Messages FluidSynth gave from inside a render, which went unwritten
    // because writing may block the audio thread. Any thread.
    static long long renderLogDropped();

    // Voices the synthesizer is sounding now. Offline (render() on this
    // thread) only: the tests' check that no note is left sounding.
    int activeVoices() const;
    // Calls the render has made to the synthesizer for sound so far. Offline
    // only: the tests' check that a slow glide costs no call per grid step.
    long long synthRenderCalls() const { return m_synthRenderCalls; }

private:
    // A synthesizer with its own settings and the id of the one bank it plays
    // (-1 for none).
    struct Synth {
        fluid_settings_t* settings = nullptr;
        fluid_synth_t* synth = nullptr;
        int fontId = -1;
    };
    // What the main thread has told the channels, so that a new bank's
    // synthesizer starts where the old one is. -1 for never set.
    struct ChannelState {
        int program = -1;
        int pitchBend = -1;
        int bendRange = -1;
        std::array<std::int16_t, 128> controllers {};
    };
    static constexpr int kMirroredChannels = 16;
    // Synthesizers made by loadBank and not yet freed again: queued for the
    // render, playing the replaced bank, or on their way back.
    static constexpr int kMaxSynthsInFlight = 8;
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
    void sendGlide(int channel, int index, int value);
    // The controllers the sweeps send at every tick (the pitch bend, CC 7,
    // 10 and 11 as glideIndex numbers them, and CC 1 as 4), as the live
    // synthesizer holds them; -1 when not known. A value a channel already
    // holds is not sent again: FluidSynth would work out every sounding
    // voice's parameters anew, to the same values.
    static constexpr int kHeldControllers = 5;
    static int heldIndex(int controller);
    void sendController(int channel, int controller, int value);
    void sendPitchBend(int channel, int value);
    void forgetHeld(int channel);
    // Moves the gliding controllers on by one grid step; beforeSend runs
    // before a moved controller's new value is sent to the synthesizer.
    template <class BeforeSend> void stepGlides(int frames, BeforeSend beforeSend);
    void renderSynth(float* out, int frames);
    // Applies every command due at or before frame; keeps the first later one.
    void applyDue(long long frame);
    void renderRun(float* out, int frames);

    void apply(const SynthCommand& command);
    static Synth makeSynth();
    static void freeSynth(const Synth& synth);
    bool pushOwedSwap();
    void remember(const SynthCommand& command);
    // While no bank is in: which notes are held, for the bank to start.
    void keepWaitingNote(const SynthCommand& command);
    void forgetWaitingNotes();
    void restoreChannels(const Synth& target);
    enum class Pin { Pinned, NoPreset, Failed, Waiting };
    Pin pinPreset(int program);
    void waitForRender();
    void freeRetiredSynths();
    // Makes a synthesizer with the bank at path and lists its programs of
    // bank 0; the synthesizer's fontId is -1 when the bank does not load.
    // Any thread: the synthesizer is the caller's alone.
    static Synth loadSynth(const std::string& path, std::bitset<128>& presets);
    // False when the render has not given back enough synthesizers to queue one more.
    bool roomForSynth();
    // Makes next the synthesizer commands reach from now on and queues it for the render.
    void queueSynth(const Synth& next, const std::bitset<128>& presets, const std::vector<int>& programs);
    void startBankLoad();
    // Forgets a bank waiting for its first need; a load under way is never
    // waited for: it reads on, and what it made is freed when it ends.
    void dropDeferredBank();
    // Joins the loader threads that have ended and frees the banks of the
    // loads superseded meanwhile; starts a queued load when it may now.
    void reapEndedLoads();
    int supersededLoadsReading() const;
    // Drops a load that was to replace the playing bank, which stays.
    void keepReplacedBank();

    Synth m_live; // the render's
    fluid_synth_t* m_synth = nullptr; // m_live.synth, the one render() pulls
    SpscQueue<SynthCommand, 4096> m_commands;
    SpscQueue<Synth, kMaxSynthsInFlight> m_incoming; // main thread to render
    SpscQueue<Synth, kMaxSynthsInFlight> m_retired; // render to main thread
    SoundfileMixer m_soundfiles;
    // The instrument bus: the overall gain (FluidSynth's own default until
    // the first MasterGain), then the DC blocker, before the soundfiles join.
    GainRamp m_busGain { kInitialBusGain };
    DcBlocker m_dcBlocker { kSampleRate };
    // The fades between moods, over the whole mix, before the limiter.
    GainRamp m_fade { 1.0f };
    MasterLimiter m_limiter { kSampleRate };
    CaptureTap m_captureTap;
    Glide m_glides[kGlideChannels][kGlideControllers] {};
    int m_channelHolds[kGlideChannels][kHeldControllers] {};
    int m_glidesMoving = 0;
    long long m_frame = 0;
    long long m_synthRenderCalls = 0; // the render's
    ExclusiveRunner m_exclusive;

    // Main thread only.
    Synth m_newest; // the synthesizer that commands posted now will reach
    bool m_newestQueued = false; // m_newest may be in the render's hands
    int m_synthsInFlight = 0;
    int m_swapsOwed = 0; // swap commands a full queue refused so far
    int m_bankId = -1;
    int m_loads = 0; // each load's id is a new one, even after a failure
    std::string m_bankPath;
    std::bitset<128> m_presets; // programs of bank 0 in m_newest's bank
    std::bitset<128> m_pinned; // programs whose samples m_newest keeps loaded
    bool m_pinFailed = false; // a preset of m_newest's bank did not load
    std::array<ChannelState, kMirroredChannels> m_channels {};
    unsigned long long m_posted = 0;
    // A bank chosen while loads wait for their first need (deferBankLoads).
    // Queued: needed, and waiting for superseded loads to stop reading.
    enum class Deferred { None, Waiting, Queued, Loading };
    bool m_deferLoads = false;
    std::function<void()> m_bankLoaded;
    Deferred m_deferred = Deferred::None;
    std::vector<int> m_pinWhenLoaded; // the programs loadBank asked for
    // While a bank loads to replace the one the render plays: the playing
    // bank's id, path and programs, which come back if the load fails, and
    // the channels whose program changed meanwhile (kept as their state).
    struct Replaced {
        int id = -1;
        std::string path;
        std::bitset<128> presets;
    };
    std::optional<Replaced> m_replaced;
    std::bitset<kMirroredChannels> m_programsKept;
    // One bank read on a loader thread. The loader writes synth and presets
    // before it sets done, and sets ended as its thread returns, so joining
    // it then never waits.
    struct BankLoad {
        std::string path;
        Synth synth;
        std::bitset<128> presets;
        std::atomic<bool> done { false };
        std::atomic<bool> ended { false };
        std::thread thread;
    };
    std::unique_ptr<BankLoad> m_load; // while Loading: the chosen bank's load
    // Loads whose threads are still to be joined: ones a later choice
    // superseded (a FluidSynth load cannot be stopped; its bank is freed
    // when it ends) and ones already taken in.
    std::vector<std::unique_ptr<BankLoad>> m_endingLoads;
    // At most this many loads read at once: a quick run of choices reads
    // the last one, not every one between.
    static constexpr int kMaxLoadsReading = 2;
    // Files whose load at a first need failed: loaded at once from then on.
    std::vector<std::string> m_failedLoads;
    std::string m_failedLoad; // for takeFailedLoad
    // While a bank waits or loads: the notes begun and not yet ended, as
    // their velocity (0: none), which start when the bank is taken in.
    std::array<std::array<std::uint8_t, 128>, kMirroredChannels> m_waitingNotes {};
    bool m_notesWaiting = false;

    std::atomic<unsigned long long> m_applied { 0 }; // written by the render only
    std::atomic<long long> m_framesRendered { 0 };
    std::atomic<bool> m_mixSilent { true }; // written by the render only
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
