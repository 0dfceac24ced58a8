#include "engine/audio/audio_engine.h"

#include "services/thread_name.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <fluidsynth.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// Set while this thread is inside render(): what FluidSynth says there is
// dropped, since writing to a terminal or a pipe may block the audio thread.
thread_local bool t_rendering = false;
std::atomic<long long> g_renderLogDropped { 0 };

void fluidLog(int level, const char* message, void*)
{
    if (t_rendering) {
        g_renderLogDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (level == FLUID_DBG)
        return;
    static const char* const names[] = { "panic", "error", "warning", "info", "debug" };
    const char* name = level >= FLUID_PANIC && level <= FLUID_DBG ? names[level] : "log";
    std::fprintf(stderr, "fluidsynth: %s: %s\n", name, message);
}

void installFluidLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, fluidLog, nullptr);
    });
}

long long steadyNanoseconds()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

constexpr long long kNanosecondsPerSecond = 1000000000LL;

// Whole seconds apart, so neither overflows in centuries of play.
long long nanosecondsOf(long long frames)
{
    const long long rate = AudioEngine::kSampleRate;
    return frames / rate * kNanosecondsPerSecond + frames % rate * kNanosecondsPerSecond / rate;
}

long long framesOf(long long nanoseconds)
{
    const long long rate = AudioEngine::kSampleRate;
    return nanoseconds / kNanosecondsPerSecond * rate + nanoseconds % kNanosecondsPerSecond * rate / kNanosecondsPerSecond;
}

// What render() changes on its thread, put back when it returns: the
// thread belongs to the output (or the main thread, offline), and other code
// on it may rely on gradual underflow.
class RenderScope {
public:
    RenderScope()
    {
        t_rendering = true;
#if defined(__SSE__)
        m_csr = _mm_getcsr();
        // Denormals in decaying reverb tails cost far more than they are worth:
        // flush to zero and treat denormal inputs as zero while rendering.
        _mm_setcsr(m_csr | 0x8040);
#endif
    }
    ~RenderScope()
    {
#if defined(__SSE__)
        _mm_setcsr(m_csr);
#endif
        t_rendering = false;
    }
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

private:
#if defined(__SSE__)
    unsigned m_csr = 0;
#endif
};

// Controllers a new bank's channels are not given again: data entry and the
// parameter numbers it applies to, and the channel mode messages, which are
// commands rather than state.
bool isStateController(int controller)
{
    if (controller == 6 || controller == 38 || (controller >= 96 && controller <= 101))
        return false;
    return controller < 120;
}

// Controllers a reset of all controllers leaves as they are: bank select,
// volume, balance, pan, the sound controllers and the effect depths.
bool keptByControllerReset(int controller)
{
    switch (controller) {
    case 0: case 32: case 7: case 39: case 8: case 40: case 10: case 42:
        return true;
    default:
        return (controller >= 70 && controller <= 79) || (controller >= 91 && controller <= 95);
    }
}

std::uint32_t littleEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// The programs of bank 0 in a SoundFont (2 or 3), from its preset headers
// alone: the presets FluidSynth lists once it has read the whole file, at a
// few kilobytes of reading. False for anything else (a DLS bank, a file
// without preset headers), which must then be loaded to be known.
bool readSoundFontPrograms(const std::string& path, std::bitset<128>& programs)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    unsigned char head[12];
    if (std::fread(head, 1, 12, file.get()) != 12 || std::memcmp(head, "RIFF", 4) != 0
        || std::memcmp(head + 8, "sfbk", 4) != 0)
        return false;
    const long long end = 8 + static_cast<long long>(littleEndian(head + 4, 4));
    // The form holds three lists, INFO, sdta (the samples, skipped) and pdta,
    // whose first chunk is normally phdr; each chunk padded to an even size.
    long long at = 12;
    long long listEnd = end;
    bool inPresets = false;
    while (at + 8 <= listEnd) {
        unsigned char chunk[12];
        if (std::fseek(file.get(), static_cast<long>(at), SEEK_SET) != 0 || std::fread(chunk, 1, 8, file.get()) != 8)
            return false;
        const long long size = littleEndian(chunk + 4, 4);
        if (!inPresets && std::memcmp(chunk, "LIST", 4) == 0) {
            if (std::fread(chunk + 8, 1, 4, file.get()) != 4)
                return false;
            if (std::memcmp(chunk + 8, "pdta", 4) == 0) {
                inPresets = true;
                at += 12;
                listEnd = std::min(end, at - 4 + size);
                continue;
            }
        } else if (inPresets && std::memcmp(chunk, "phdr", 4) == 0) {
            // 38 bytes a preset: a name of 20, then the program and the bank;
            // the last one only ends the list.
            constexpr long long kRecord = 38;
            // A damaged size must not ask for gigabytes: no bank has more
            // than 65,536 presets; past that FluidSynth's own load decides.
            if (size % kRecord != 0 || size < kRecord || size > kRecord * 65536)
                return false;
            std::vector<unsigned char> records(static_cast<size_t>(size));
            if (std::fread(records.data(), 1, records.size(), file.get()) != records.size())
                return false;
            programs.reset();
            for (long long i = 0; i + 1 < size / kRecord; ++i) {
                const unsigned char* record = records.data() + i * kRecord;
                const std::uint32_t program = littleEndian(record + 20, 2);
                if (littleEndian(record + 22, 2) == 0 && program < 128)
                    programs.set(program);
            }
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

} // namespace

long long AudioEngine::renderLogDropped() { return g_renderLogDropped.load(std::memory_order_relaxed); }

// No synthesizer until the first bank loads: it would only be replaced. Until
// then render() finds none and plays silence (FluidSynth refuses every call
// on a null synthesizer).
AudioEngine::AudioEngine()
{
    installFluidLog();
    // Soundfile commands are stamped as the synthesizer's are, so both land
    // on the same output frame.
    m_soundfiles.setClock([this] { return liveFrame(); });
    for (ChannelState& channel : m_channels)
        channel.controllers.fill(-1);
    forgetHeld(-1);
}

AudioEngine::~AudioEngine()
{
    // Loads under way end first; what they made was never queued.
    if (m_load)
        m_endingLoads.push_back(std::move(m_load));
    for (const std::unique_ptr<BankLoad>& load : m_endingLoads) {
        if (load->thread.joinable())
            load->thread.join();
        freeSynth(load->synth);
    }
    // The render has stopped: every queue is this thread's now.
    Synth synth;
    while (m_incoming.pop(synth))
        freeSynth(synth);
    freeRetiredSynths();
    freeSynth(m_live);
}

AudioEngine::Synth AudioEngine::makeSynth()
{
    Synth made;
    made.settings = new_fluid_settings();
    if (!made.settings)
        return made;
    fluid_settings_setnum(made.settings, "synth.sample-rate", kSampleRate);
    // Program changes and bank loads run on the main thread while the render
    // plays, so FluidSynth guards its API with its own lock (the render
    // itself never takes it). The render's own calls find it free: the main
    // thread lets the render drain the queue before any long call.
    fluid_settings_setint(made.settings, "synth.threadsafe-api", 1);
    fluid_settings_setint(made.settings, "synth.polyphony", 256);
    fluid_settings_setnum(made.settings, "synth.gain", kSynthGain);
    // A preset's samples are read when it is first used, not the whole bank
    // at load: FluidR3_GM holds 140 MB of samples and a mood plays a few
    // instruments. The engine pins each preset before a channel selects it,
    // so the render never loads or frees samples.
    fluid_settings_setint(made.settings, "synth.dynamic-sample-loading", 1);
    made.synth = new_fluid_synth(made.settings);
    // FluidSynth 2.3 leaves a new reverb's delay lines as the heap had them,
    // so the first blocks could replay stale samples (even inf) before any
    // note; a system reset clears them.
    if (made.synth)
        fluid_synth_system_reset(made.synth);
    return made;
}

void AudioEngine::freeSynth(const Synth& synth)
{
    if (synth.synth)
        delete_fluid_synth(synth.synth);
    if (synth.settings)
        delete_fluid_settings(synth.settings);
}

void AudioEngine::setLiveLead(int leadFrames)
{
    m_liveLead.store(std::max(leadFrames, 0), std::memory_order_relaxed);
}

long long AudioEngine::liveFrame() const
{
    const int lead = m_liveLead.load(std::memory_order_relaxed);
    if (lead <= 0)
        return 0;
    // Where the output is now, from where it was at its last block and the
    // time since; capped at two leads past the last block rendered, so a
    // render that has stopped (a lost device) never gets commands stamped
    // far into a future it would then wait for.
    const long long rendered = framesRendered();
    const long long origin = m_originNanoseconds.load(std::memory_order_relaxed);
    const long long now = origin > 0 ? framesOf(steadyNanoseconds() - origin) : rendered;
    return std::clamp(now, rendered, rendered + 2LL * lead) + lead;
}

bool AudioEngine::post(const SynthCommand& command)
{
    return postAt(command, liveFrame());
}

bool AudioEngine::postAt(const SynthCommand& command, long long frame)
{
    freeRetiredSynths();
    if (!m_endingLoads.empty())
        reapEndedLoads();
    if (m_deferred == Deferred::Loading && m_load->done.load(std::memory_order_acquire))
        adoptLoadedBank();
    if (command.kind == SynthCommand::Kind::SwapSynth)
        return false;
    if (!pushOwedSwap())
        return false;
    // A preset whose samples do not load is not selected: the render would
    // try to read them itself. A missing preset costs the render no file
    // access and fails there, as a program change to it always has.
    if (command.kind == SynthCommand::Kind::ProgramSelect) {
        const Pin pin = pinPreset(command.a);
        if (pin == Pin::Failed)
            return false;
        // While a new bank loads, the old one plays only the programs it has
        // loaded: a program change is the channel's state, which the new
        // bank starts from. Sent to the old bank, the render would read its
        // samples.
        if (m_replaced) {
            remember(command);
            if (command.channel >= 0 && command.channel < kMirroredChannels)
                m_programsKept.set(static_cast<size_t>(command.channel));
            return true;
        }
    }
    SynthCommand stamped = command;
    stamped.frame = std::max(frame, m_lastStamp);
    if (!m_commands.push(stamped))
        return false;
    m_lastStamp = stamped.frame;
    ++m_posted;
    remember(command);
    return true;
}

bool AudioEngine::pushOwedSwap()
{
    SynthCommand swap;
    swap.kind = SynthCommand::Kind::SwapSynth;
    // In the queue's frame order: at the last stamp.
    swap.frame = m_lastStamp;
    while (m_swapsOwed > 0) {
        if (!m_commands.push(swap))
            return false;
        ++m_posted;
        --m_swapsOwed;
    }
    return true;
}

void AudioEngine::remember(const SynthCommand& c)
{
    // A bank that replaces a playing one starts as a bank loaded at once at
    // that point would: the notes the old bank is sounding end with it.
    if (m_deferred != Deferred::None && !m_replaced)
        keepWaitingNote(c);
    // The bus gain belongs to the engine, not to a synthesizer: a new bank
    // plays on at the gain the bus has.
    if (c.kind == SynthCommand::Kind::MasterGain || c.kind == SynthCommand::Kind::Fade
        || c.kind == SynthCommand::Kind::FadeOnward)
        return;
    if (c.channel < 0 || c.channel >= kMirroredChannels)
        return;
    ChannelState& channel = m_channels[static_cast<size_t>(c.channel)];
    switch (c.kind) {
    case SynthCommand::Kind::ProgramSelect:
        channel.program = c.a;
        break;
    case SynthCommand::Kind::ControlChange:
        if (c.a >= 0 && c.a < 128 && isStateController(c.a)) {
            channel.controllers[static_cast<size_t>(c.a)] = static_cast<std::int16_t>(c.b);
        } else if (c.a == 121) {
            // Reset all controllers: what FluidSynth resets, the recommended
            // practice's list, goes back to a new channel's values.
            for (int controller = 0; controller < 128; ++controller)
                if (!keptByControllerReset(controller))
                    channel.controllers[static_cast<size_t>(controller)] = -1;
            channel.pitchBend = -1;
        }
        break;
    case SynthCommand::Kind::PitchBend:
        channel.pitchBend = c.a;
        break;
    case SynthCommand::Kind::Glide:
        // A new bank's synthesizer starts where the glide ends.
        if (c.a == SynthCommand::kPitchBendGlide)
            channel.pitchBend = std::clamp(c.b, 0, 16383);
        else if (c.a >= 0 && c.a < 128)
            channel.controllers[static_cast<size_t>(c.a)] = static_cast<std::int16_t>(std::clamp(c.b, 0, 127));
        break;
    case SynthCommand::Kind::PitchWheelSensitivity:
        channel.bendRange = c.a;
        break;
    default:
        break;
    }
}

void AudioEngine::keepWaitingNote(const SynthCommand& c)
{
    const bool oneChannel = c.channel >= 0 && c.channel < kMirroredChannels;
    const auto clear = [this](int channel) {
        for (int k = 0; k < kMirroredChannels; ++k)
            if (channel < 0 || k == channel)
                m_waitingNotes[static_cast<size_t>(k)].fill(0);
    };
    switch (c.kind) {
    case SynthCommand::Kind::NoteOn:
    case SynthCommand::Kind::NoteOff:
        if (oneChannel && c.a >= 0 && c.a < 128) {
            const int velocity = c.kind == SynthCommand::Kind::NoteOn ? std::clamp(c.b, 0, 127) : 0;
            m_waitingNotes[static_cast<size_t>(c.channel)][static_cast<size_t>(c.a)]
                = static_cast<std::uint8_t>(velocity);
            m_notesWaiting = m_notesWaiting || velocity > 0;
        }
        break;
    case SynthCommand::Kind::AllNotesOff:
        clear(c.channel < 0 ? -1 : c.channel);
        break;
    case SynthCommand::Kind::ControlChange:
        // All sound off and all notes off.
        if (oneChannel && (c.a == 120 || c.a == 123))
            clear(c.channel);
        break;
    default:
        break;
    }
}

void AudioEngine::waitForRender()
{
    // Offline, render() runs on this thread between posts: nothing to wait for.
    if (!m_exclusive)
        return;
    // A stopped or lost output never drains the queue; FluidSynth's lock
    // keeps the work safe then, the wait only keeps the render from waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    while (m_applied.load(std::memory_order_acquire) < m_posted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

AudioEngine::Pin AudioEngine::pinPreset(int program)
{
    // The first need of a bank waiting for one: the bank loads on its own
    // thread, and the program is selected with the channel's state when it
    // is taken in.
    if (m_deferred != Deferred::None && program >= 0 && program <= 127 && m_presets.test(static_cast<size_t>(program))) {
        startBankLoad();
        return Pin::Waiting;
    }
    if (program < 0 || program > 127 || !m_newest.synth || m_newest.fontId < 0
        || !m_presets.test(static_cast<size_t>(program)))
        return Pin::NoPreset;
    if (m_pinned.test(static_cast<size_t>(program)))
        return Pin::Pinned;
    // FluidSynth 2.3 counts a sample as loaded before it reads it, and a read
    // that fails (the file gone or damaged since the bank loaded) leaves the
    // count: another preset sharing that sample would then play a sample
    // with no data and crash the render. No more of this bank then.
    if (m_pinFailed)
        return Pin::Failed;
    if (m_newestQueued)
        waitForRender();
    // Pinned presets stay loaded until the bank is replaced, so a later
    // program change on the render never frees samples a voice may still use.
    if (fluid_synth_pin_preset(m_newest.synth, m_newest.fontId, 0, program) != FLUID_OK) {
        m_pinFailed = true;
        return Pin::Failed;
    }
    m_pinned.set(static_cast<size_t>(program));
    return Pin::Pinned;
}

int AudioEngine::glideIndex(int controller)
{
    switch (controller) {
    case SynthCommand::kPitchBendGlide:
        return 0;
    case 7:
        return 1;
    case 10:
        return 2;
    case 11:
        return 3;
    default:
        return -1;
    }
}

void AudioEngine::sendGlide(int channel, int index, int value)
{
    if (index == 0)
        sendPitchBend(channel, value);
    else
        sendController(channel, index == 1 ? 7 : index == 2 ? 10 : 11, value);
}

int AudioEngine::heldIndex(int controller)
{
    return controller == 1 ? 4 : glideIndex(controller);
}

void AudioEngine::forgetHeld(int channel)
{
    for (int k = 0; k < kGlideChannels; ++k)
        if (channel < 0 || k == channel)
            for (int& value : m_channelHolds[k])
                value = -1;
}

void AudioEngine::sendController(int channel, int controller, int value)
{
    const int index = controller == SynthCommand::kPitchBendGlide ? -1 : heldIndex(controller);
    int* held = index >= 0 && channel >= 0 && channel < kGlideChannels ? &m_channelHolds[channel][index] : nullptr;
    if (held && *held == value)
        return;
    const bool sent = fluid_synth_cc(m_synth, channel, controller, value) == FLUID_OK;
    if (held)
        *held = sent ? value : -1;
    // Resetting all controllers changes what the channel holds.
    if (controller == 121)
        forgetHeld(channel);
}

void AudioEngine::sendPitchBend(int channel, int value)
{
    int* held = channel >= 0 && channel < kGlideChannels ? &m_channelHolds[channel][0] : nullptr;
    if (held && *held == value)
        return;
    const bool sent = fluid_synth_pitch_bend(m_synth, channel, value) == FLUID_OK;
    if (held)
        *held = sent ? value : -1;
}

void AudioEngine::apply(const SynthCommand& c)
{
    // Counted as it starts: the main thread waits only until no further
    // command will start.
    m_applied.store(m_applied.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    if (!m_synth && c.kind != SynthCommand::Kind::SwapSynth && c.kind != SynthCommand::Kind::MasterGain
        && c.kind != SynthCommand::Kind::Fade && c.kind != SynthCommand::Kind::FadeOnward)
        return;
    // A set value ends a glide of its controller and is where the next starts.
    const auto settle = [&](int controller, int value) {
        const int index = glideIndex(controller);
        if (index < 0 || c.channel < 0 || c.channel >= kGlideChannels)
            return;
        Glide& glide = m_glides[c.channel][index];
        if (glide.framesLeft > 0)
            --m_glidesMoving;
        glide = Glide { static_cast<float>(value), static_cast<float>(value), 0, 0 };
    };
    switch (c.kind) {
    case SynthCommand::Kind::NoteOn:
        fluid_synth_noteon(m_synth, c.channel, c.a, c.b);
        break;
    case SynthCommand::Kind::NoteOff:
        fluid_synth_noteoff(m_synth, c.channel, c.a);
        break;
    case SynthCommand::Kind::ProgramSelect:
        if (m_live.fontId > 0)
            fluid_synth_program_select(m_synth, c.channel, m_live.fontId, 0, c.a);
        break;
    case SynthCommand::Kind::ControlChange:
        sendController(c.channel, c.a, c.b);
        settle(c.a, c.b);
        break;
    case SynthCommand::Kind::PitchBend:
        sendPitchBend(c.channel, c.a);
        settle(SynthCommand::kPitchBendGlide, c.a);
        break;
    case SynthCommand::Kind::Glide: {
        const int index = glideIndex(c.a);
        if (index < 0 || c.channel < 0 || c.channel >= kGlideChannels)
            break;
        Glide& glide = m_glides[c.channel][index];
        const int limit = index == 0 ? 16383 : 127;
        const float target = static_cast<float>(std::clamp(c.b, 0, limit));
        if (glide.value < 0 || c.frames <= 0) {
            // Nothing to glide from, or no time: the target at once.
            settle(c.a, static_cast<int>(target));
            sendGlide(c.channel, index, static_cast<int>(target));
            break;
        }
        if (glide.framesLeft == 0)
            ++m_glidesMoving;
        glide.target = target;
        glide.step = (target - glide.value) / static_cast<float>(c.frames);
        glide.framesLeft = c.frames;
        break;
    }
    case SynthCommand::Kind::PitchWheelSensitivity:
        fluid_synth_pitch_wheel_sens(m_synth, c.channel, c.a);
        break;
    case SynthCommand::Kind::AllNotesOff:
        fluid_synth_all_notes_off(m_synth, c.channel);
        break;
    case SynthCommand::Kind::MasterGain:
        m_busGain.aim(std::isfinite(c.gain) ? std::clamp(c.gain, 0.0f, 64.0f) : 0.0f,
            c.frames > 0 ? c.frames : kGainRampFrames);
        break;
    case SynthCommand::Kind::Fade:
        m_fade.aim(std::isfinite(c.gain) ? std::clamp(c.gain, 0.0f, 1.0f) : 0.0f,
            c.frames > 0 ? c.frames : kGainRampFrames);
        break;
    case SynthCommand::Kind::FadeOnward:
        m_fade.then(std::isfinite(c.gain) ? std::clamp(c.gain, 0.0f, 1.0f) : 0.0f,
            c.frames > 0 ? c.frames : kGainRampFrames);
        break;
    case SynthCommand::Kind::SwapSynth: {
        // loadBank queues the synthesizer before the command, and keeps fewer
        // in flight than the return queue holds, so neither queue fails here.
        Synth next;
        if (m_incoming.pop(next) && m_retired.push(m_live)) {
            m_live = next;
            m_synth = next.synth;
            forgetHeld(-1); // the new one holds what the main thread restored
        }
        break;
    }
    }
}

void AudioEngine::applyDue(long long frame)
{
    applyDueCommands(
        m_commands, m_held, m_holding, frame, [this](const SynthCommand& command) { apply(command); });
}

void AudioEngine::renderRun(float* out, int frames)
{
    renderSynth(out, frames);
    m_busGain.apply(out, frames);
    m_dcBlocker.process(out, frames);
    m_soundfiles.mixInto(out, frames);
    // Whether anything sounds under the fade; over a sounding mix the scan
    // ends at its first sample.
    if (frames > 0)
        m_mixSilent.store(std::all_of(out, out + static_cast<size_t>(frames) * kChannels,
                              [](float s) { return s == 0.0f; }),
            std::memory_order_relaxed);
    m_fade.apply(out, frames);
}

void AudioEngine::render(float* out, int frames)
{
    RenderScope scope;
    // Only the render writes the count, so a relaxed read is its own value.
    const long long start = m_framesRendered.load(std::memory_order_relaxed);
    m_originNanoseconds.store(steadyNanoseconds() - nanosecondsOf(start), std::memory_order_relaxed);
    int done = 0;
    for (;;) {
        applyDue(start + done);
        if (done >= frames)
            break;
        int run = std::min(frames - done, kMaxRunFrames);
        // The block splits where the next command belongs, so it lands on
        // its own frame.
        if (m_holding)
            run = static_cast<int>(std::min<long long>(run, m_held.frame - (start + done)));
        renderRun(out + static_cast<size_t>(done) * kChannels, run);
        done += run;
    }
    if (frames <= 0)
        return;
    // After instruments and soundfiles are summed, over the whole block.
    m_limiter.process(out, frames);
    m_captureTap.push(out, frames);
    m_framesRendered.store(start + frames, std::memory_order_relaxed);
}

template <class BeforeSend> void AudioEngine::stepGlides(int frames, BeforeSend beforeSend)
{
    for (int channel = 0; channel < kGlideChannels; ++channel)
        for (int index = 0; index < kGlideControllers; ++index) {
            Glide& glide = m_glides[channel][index];
            if (glide.framesLeft == 0)
                continue;
            const int before = static_cast<int>(std::lround(glide.value));
            if (frames >= glide.framesLeft) {
                glide.value = glide.target;
                glide.framesLeft = 0;
                --m_glidesMoving;
            } else {
                glide.value += glide.step * static_cast<float>(frames);
                glide.framesLeft -= frames;
            }
            const int now = static_cast<int>(std::lround(glide.value));
            if (now != before) {
                beforeSend();
                sendGlide(channel, index, now);
            }
        }
}

// The synthesizer's part of a block. While a controller glides, the moving
// controllers take their next value on the glide grid: a sweep moves every
// 6 ms instead of at every tick of its timer. The synthesizer renders up to
// the grid step where a value is sent, not step by step: a slow sweep's
// value changes only every few steps, and each call to FluidSynth enters
// its OpenMP team and makes two system calls, however few frames it
// renders. Its output does not depend on how the frames are split between
// calls (it renders in 64-frame blocks whatever it is asked for), so the
// sound is the same.
void AudioEngine::renderSynth(float* out, int frames)
{
    int written = 0; // frames rendered by the synthesizer so far
    const auto write = [&](int upTo) {
        if (upTo <= written)
            return;
        const int count = upTo - written;
        float* at = out + 2 * written;
        ++m_synthRenderCalls;
        if (fluid_synth_write_float(m_synth, count, at, 0, 2, at, 1, 2) != FLUID_OK)
            std::memset(at, 0, sizeof(float) * static_cast<size_t>(count) * kChannels);
        written = upTo;
    };
    int done = 0;
    while (done < frames) {
        int piece = frames - done;
        if (m_glidesMoving > 0)
            piece = std::min(piece, kGlideStepFrames - static_cast<int>(m_frame % kGlideStepFrames));
        done += piece;
        m_frame += piece;
        if (m_glidesMoving > 0 && m_frame % kGlideStepFrames == 0)
            stepGlides(kGlideStepFrames, [&] { write(done); });
    }
    write(frames);
}

void AudioEngine::freeRetiredSynths()
{
    Synth synth;
    while (m_retired.pop(synth)) {
        freeSynth(synth);
        --m_synthsInFlight;
    }
}

void AudioEngine::restoreChannels(const Synth& target)
{
    for (int i = 0; i < kMirroredChannels; ++i) {
        const ChannelState& channel = m_channels[static_cast<size_t>(i)];
        const bool selected = channel.program >= 0 && pinPreset(channel.program) == Pin::Pinned;
        if (selected)
            fluid_synth_program_select(target.synth, i, target.fontId, 0, channel.program);
        if (channel.bendRange >= 0)
            fluid_synth_pitch_wheel_sens(target.synth, i, channel.bendRange);
        if (channel.pitchBend >= 0)
            fluid_synth_pitch_bend(target.synth, i, channel.pitchBend);
        for (int controller = 0; controller < 128; ++controller) {
            const int value = channel.controllers[static_cast<size_t>(controller)];
            if (value >= 0)
                fluid_synth_cc(target.synth, i, controller, value);
        }
        // Notes held while the bank loaded start now, where the channel is;
        // without a program of the bank they would read samples in the render.
        if (m_notesWaiting && selected)
            for (int note = 0; note < 128; ++note) {
                const int velocity = m_waitingNotes[static_cast<size_t>(i)][static_cast<size_t>(note)];
                if (velocity > 0)
                    fluid_synth_noteon(target.synth, i, note, velocity);
            }
    }
    forgetWaitingNotes();
}

void AudioEngine::forgetWaitingNotes()
{
    if (!m_notesWaiting)
        return;
    for (auto& notes : m_waitingNotes)
        notes.fill(0);
    m_notesWaiting = false;
}

AudioEngine::Synth AudioEngine::loadSynth(const std::string& path, std::bitset<128>& presets)
{
    Synth next = makeSynth();
    if (!next.synth)
        return next;
    // No preset is selected on load: a channel's first program change pins its samples.
    next.fontId = fluid_synth_sfload(next.synth, path.c_str(), 0);
    if (next.fontId == FLUID_FAILED) {
        next.fontId = -1;
        return next;
    }
    presets.reset();
    if (fluid_sfont_t* font = fluid_synth_get_sfont_by_id(next.synth, next.fontId))
        for (int program = 0; program < 128; ++program)
            presets.set(static_cast<size_t>(program), fluid_sfont_get_preset(font, 0, program) != nullptr);
    return next;
}

bool AudioEngine::roomForSynth()
{
    if (m_synthsInFlight < kMaxSynthsInFlight - 1)
        return true;
    // Only when the render has not run since several loads: let it catch up.
    waitForRender();
    freeRetiredSynths();
    return m_synthsInFlight < kMaxSynthsInFlight - 1;
}

void AudioEngine::queueSynth(const Synth& next, const std::bitset<128>& presets, const std::vector<int>& programs)
{
    // The synthesizer is this thread's alone until it is queued.
    m_newest = next;
    m_newestQueued = false;
    m_presets = presets;
    m_pinned.reset();
    m_pinFailed = false;
    restoreChannels(next);
    for (int program : programs)
        pinPreset(program);
    // incoming holds at most kMaxSynthsInFlight - 1 synthesizers (roomForSynth).
    m_incoming.push(next);
    m_newestQueued = true;
    ++m_synthsInFlight;
    // One swap for each queued synthesizer, in order; a full queue takes it
    // before the next command.
    ++m_swapsOwed;
    pushOwedSwap();
}

int AudioEngine::loadBank(const std::string& path, const std::vector<int>& programs)
{
    freeRetiredSynths();
    if (m_bankId > 0 && path == m_bankPath) {
        for (int program : programs)
            pinPreset(program);
        return m_bankId;
    }
    // Back to the bank that plays on while another loads: that load is dropped.
    if (m_replaced && path == m_replaced->path) {
        keepReplacedBank();
        for (int program : programs)
            pinPreset(program);
        return m_bankId;
    }
    std::bitset<128> presets;
    const bool failedBefore = std::find(m_failedLoads.begin(), m_failedLoads.end(), path) != m_failedLoads.end();
    if (m_deferLoads && !failedBefore && readSoundFontPrograms(path, presets)) {
        dropDeferredBank();
        // A bank in the render plays on until this one is in. The program
        // changes kept for a load this one supersedes are kept for it.
        const bool replacing = m_newest.synth != nullptr && m_newest.fontId >= 0;
        if (replacing)
            m_replaced = Replaced { m_bankId, m_bankPath, m_presets };
        else
            m_programsKept.reset();
        m_deferred = Deferred::Waiting;
        m_presets = presets;
        m_pinWhenLoaded = programs;
        m_bankId = ++m_loads;
        m_bankPath = path;
        if (replacing || !programs.empty())
            startBankLoad();
        return m_bankId;
    }
    if (!roomForSynth())
        return -1;
    Synth next = loadSynth(path, presets);
    if (next.fontId < 0) {
        freeSynth(next);
        return -1;
    }
    dropDeferredBank();
    m_programsKept.reset(); // in the channels' state, which the bank starts from
    queueSynth(next, presets, programs);
    m_bankId = ++m_loads;
    m_bankPath = path;
    return m_bankId;
}

void AudioEngine::deferBankLoads(std::function<void()> loaded)
{
    m_deferLoads = true;
    m_bankLoaded = std::move(loaded);
}

void AudioEngine::startBankLoad()
{
    if (m_deferred != Deferred::Waiting && m_deferred != Deferred::Queued)
        return;
    // Superseded loads cannot be stopped: while enough of them still read,
    // this one starts when one has read (reapEndedLoads), so choices made
    // in a quick run never read every font at once.
    if (supersededLoadsReading() + 1 > kMaxLoadsReading) {
        m_deferred = Deferred::Queued;
        return;
    }
    m_deferred = Deferred::Loading;
    auto load = std::make_unique<BankLoad>();
    load->path = m_bankPath;
    BankLoad* job = load.get();
    // The job outlives its thread: it is joined before the job is freed.
    job->thread = std::thread([job, loaded = m_bankLoaded] {
        nameThisThread("gw-bank-load");
        job->synth = loadSynth(job->path, job->presets);
        job->done.store(true, std::memory_order_release);
        if (loaded)
            loaded();
        job->ended.store(true, std::memory_order_release);
    });
    m_load = std::move(load);
}

int AudioEngine::supersededLoadsReading() const
{
    return static_cast<int>(std::count_if(m_endingLoads.begin(), m_endingLoads.end(),
        [](const std::unique_ptr<BankLoad>& load) { return !load->done.load(std::memory_order_acquire); }));
}

void AudioEngine::reapEndedLoads()
{
    for (auto it = m_endingLoads.begin(); it != m_endingLoads.end();) {
        BankLoad& load = **it;
        if (!load.ended.load(std::memory_order_acquire)) {
            ++it;
            continue;
        }
        if (load.thread.joinable())
            load.thread.join();
        freeSynth(load.synth);
        it = m_endingLoads.erase(it);
    }
    if (m_deferred == Deferred::Queued)
        startBankLoad();
}

bool AudioEngine::adoptLoadedBank()
{
    reapEndedLoads();
    if (m_deferred != Deferred::Loading || !m_load->done.load(std::memory_order_acquire))
        return false;
    m_deferred = Deferred::None;
    // Its thread may still be telling of the end: it is joined once it has.
    const Synth next = std::exchange(m_load->synth, Synth {});
    const std::bitset<128> presets = m_load->presets;
    m_endingLoads.push_back(std::move(m_load));
    const std::vector<int> programs = std::move(m_pinWhenLoaded);
    m_pinWhenLoaded.clear();
    if (next.fontId < 0 || !roomForSynth()) {
        freeSynth(next);
        // FluidSynth has said why. The caller hears of it and chooses what
        // plays, and this file, asked for again, loads at once and fails
        // there as any bank that does not load.
        m_failedLoad = m_bankPath;
        if (std::find(m_failedLoads.begin(), m_failedLoads.end(), m_bankPath) == m_failedLoads.end())
            m_failedLoads.push_back(m_bankPath);
        // A bank that played on meanwhile stays, with the programs chosen since.
        if (m_replaced) {
            keepReplacedBank();
            return false;
        }
        // Else no bank is loaded now.
        m_bankId = -1;
        m_bankPath.clear();
        m_presets.reset();
        forgetWaitingNotes();
        return false;
    }
    m_replaced.reset();
    m_programsKept.reset();
    queueSynth(next, presets, programs);
    return true;
}

std::string AudioEngine::takeFailedLoad()
{
    return std::exchange(m_failedLoad, std::string());
}

void AudioEngine::finishBankLoad()
{
    if (m_deferred == Deferred::Queued) {
        for (const std::unique_ptr<BankLoad>& load : m_endingLoads)
            if (load->thread.joinable())
                load->thread.join();
        reapEndedLoads();
    }
    if (m_deferred != Deferred::Loading)
        return;
    // The loader marks its load done before it ends.
    m_load->thread.join();
    adoptLoadedBank();
}

void AudioEngine::dropDeferredBank()
{
    // Never waited for: the main thread must not stop for a file it no
    // longer wants. The load reads on and is freed when it has ended.
    if (m_load)
        m_endingLoads.push_back(std::move(m_load));
    m_deferred = Deferred::None;
    m_pinWhenLoaded.clear();
    // The bank playing on is the one commands reach again; the caller loads
    // the next, which starts from the channels' state. The program changes
    // kept meanwhile stay kept (m_programsKept) until the caller says.
    if (m_replaced) {
        m_bankId = m_replaced->id;
        m_bankPath = m_replaced->path;
        m_presets = m_replaced->presets;
        m_replaced.reset();
    }
}

void AudioEngine::keepReplacedBank()
{
    // The program changes kept while the other bank loaded reach this one
    // now, as any program change does.
    const std::bitset<kMirroredChannels> kept = std::exchange(m_programsKept, {});
    dropDeferredBank();
    for (int channel = 0; channel < kMirroredChannels; ++channel) {
        const int program = m_channels[static_cast<size_t>(channel)].program;
        if (kept.test(static_cast<size_t>(channel)) && program >= 0)
            post(SynthCommand { SynthCommand::Kind::ProgramSelect, static_cast<std::int8_t>(channel), program, 0, 0 });
    }
}

bool AudioEngine::bankResident() const
{
    return m_deferred == Deferred::None && m_newest.synth != nullptr && m_newest.fontId >= 0;
}

bool AudioEngine::hasPreset(int program) const
{
    return m_bankId > 0 && program >= 0 && program <= 127 && m_presets.test(static_cast<size_t>(program));
}

int AudioEngine::activeVoices() const
{
    return m_synth != nullptr ? fluid_synth_get_active_voice_count(m_synth) : 0;
}
