#include "engine/audio/audio_engine.h"

#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

AudioEngine::AudioEngine()
{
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

bool AudioEngine::post(const SynthCommand& command) { return m_commands.push(command); }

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

void AudioEngine::render(float* out, int frames)
{
#if defined(__SSE__)
    // Denormals in decaying reverb tails cost far more than they are worth.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
    SynthCommand command;
    while (m_commands.pop(command))
        apply(command);
    if (frames <= 0)
        return;
    if (fluid_synth_write_float(m_synth, frames, out, 0, 2, out, 1, 2) != FLUID_OK)
        std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * kChannels);
    m_soundfiles.mixInto(out, frames);
    m_limiter.process(out, frames);
    m_framesRendered.fetch_add(frames, std::memory_order_relaxed);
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
