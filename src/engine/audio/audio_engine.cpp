#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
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

} // namespace

long long AudioEngine::renderLogDropped() { return g_renderLogDropped.load(std::memory_order_relaxed); }

AudioEngine::AudioEngine()
{
    installFluidLog();
    m_settings = new_fluid_settings();
    fluid_settings_setnum(m_settings, "synth.sample-rate", kSampleRate);
    // Every synthesizer call happens either on the render path or while the
    // live output is held, so FluidSynth's own locking is not needed.
    fluid_settings_setint(m_settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(m_settings, "synth.polyphony", 256);
    m_synth = new_fluid_synth(m_settings);
    // FluidSynth 2.3 leaves a new reverb's delay lines as the heap had them,
    // so the first blocks could replay stale samples (even inf) before any
    // note; a system reset clears them.
    if (m_synth)
        fluid_synth_system_reset(m_synth);
}

AudioEngine::~AudioEngine()
{
    if (m_synth)
        delete_fluid_synth(m_synth);
    if (m_settings)
        delete_fluid_settings(m_settings);
}

void AudioEngine::setLiveLead(int leadFrames)
{
    m_liveLead.store(std::max(leadFrames, 0), std::memory_order_relaxed);
}

bool AudioEngine::post(const SynthCommand& command)
{
    const int lead = m_liveLead.load(std::memory_order_relaxed);
    long long frame = 0;
    if (lead > 0) {
        // Where the output is now, from where it was at its last block and
        // the time since; capped at two leads past the last block rendered,
        // so a render that has stopped (a lost device) never gets commands
        // stamped far into a future it would then wait for.
        const long long rendered = framesRendered();
        const long long origin = m_originNanoseconds.load(std::memory_order_relaxed);
        const long long now = origin > 0 ? framesOf(steadyNanoseconds() - origin) : rendered;
        frame = std::clamp(now, rendered, rendered + 2LL * lead) + lead;
    }
    return postAt(command, frame);
}

bool AudioEngine::postAt(const SynthCommand& command, long long frame)
{
    SynthCommand stamped = command;
    stamped.frame = std::max(frame, m_lastStamp);
    m_lastStamp = stamped.frame;
    return m_commands.push(stamped);
}

void AudioEngine::apply(const SynthCommand& c)
{
    switch (c.kind) {
    case SynthCommand::Kind::NoteOn:
        fluid_synth_noteon(m_synth, c.channel, c.a, c.b);
        break;
    case SynthCommand::Kind::NoteOff:
        fluid_synth_noteoff(m_synth, c.channel, c.a);
        break;
    case SynthCommand::Kind::ProgramSelect:
        if (m_bankId > 0)
            fluid_synth_program_select(m_synth, c.channel, m_bankId, 0, c.a);
        break;
    case SynthCommand::Kind::ControlChange:
        fluid_synth_cc(m_synth, c.channel, c.a, c.b);
        break;
    case SynthCommand::Kind::PitchBend:
        fluid_synth_pitch_bend(m_synth, c.channel, c.a);
        break;
    case SynthCommand::Kind::PitchWheelSensitivity:
        fluid_synth_pitch_wheel_sens(m_synth, c.channel, c.a);
        break;
    case SynthCommand::Kind::AllNotesOff:
        fluid_synth_all_notes_off(m_synth, c.channel);
        break;
    case SynthCommand::Kind::MasterGain:
        fluid_synth_set_gain(m_synth, c.gain);
        break;
    }
}

void AudioEngine::applyDue(long long frame)
{
    if (m_holding) {
        if (m_held.frame > frame)
            return;
        apply(m_held);
        m_holding = false;
    }
    SynthCommand command;
    while (m_commands.pop(command)) {
        if (command.frame > frame) {
            m_held = command;
            m_holding = true;
            return;
        }
        apply(command);
    }
}

void AudioEngine::renderRun(float* out, int frames)
{
    if (fluid_synth_write_float(m_synth, frames, out, 0, 2, out, 1, 2) != FLUID_OK)
        std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * kChannels);
    m_soundfiles.mixInto(out, frames);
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
    if (frames > 0)
        m_framesRendered.store(start + frames, std::memory_order_relaxed);
}

void AudioEngine::runExclusive(const std::function<void()>& work)
{
    if (m_exclusive)
        m_exclusive(work);
    else
        work();
}

int AudioEngine::loadBank(const std::string& path)
{
    if (m_bankId > 0 && path == m_bankPath)
        return m_bankId;
    int result = -1;
    runExclusive([&] {
        const int id = fluid_synth_sfload(m_synth, path.c_str(), 1);
        if (id == FLUID_FAILED)
            return;
        if (m_bankId > 0)
            fluid_synth_sfunload(m_synth, m_bankId, 1);
        m_bankId = id;
        m_bankPath = path;
        result = id;
    });
    return result;
}

bool AudioEngine::hasPreset(int program)
{
    if (m_bankId <= 0 || program < 0 || program > 127)
        return false;
    bool found = false;
    runExclusive([&] {
        fluid_sfont_t* font = fluid_synth_get_sfont_by_id(m_synth, m_bankId);
        found = font && fluid_sfont_get_preset(font, 0, program) != nullptr;
    });
    return found;
}
