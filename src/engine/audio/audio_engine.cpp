#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <cmath>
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
        fluid_synth_pitch_bend(m_synth, channel, value);
    else
        fluid_synth_cc(m_synth, channel, index == 1 ? 7 : index == 2 ? 10 : 11, value);
}

void AudioEngine::apply(const SynthCommand& c)
{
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
        if (m_bankId > 0)
            fluid_synth_program_select(m_synth, c.channel, m_bankId, 0, c.a);
        break;
    case SynthCommand::Kind::ControlChange:
        fluid_synth_cc(m_synth, c.channel, c.a, c.b);
        settle(c.a, c.b);
        break;
    case SynthCommand::Kind::PitchBend:
        fluid_synth_pitch_bend(m_synth, c.channel, c.a);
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
    renderSynth(out, frames);
    m_soundfiles.mixInto(out, frames);
    m_limiter.process(out, frames);
    m_framesRendered.fetch_add(frames, std::memory_order_relaxed);
}

void AudioEngine::stepGlides(int frames)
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
            if (now != before)
                sendGlide(channel, index, now);
        }
}

// The synthesizer's part of a block. While a controller glides, the block is
// rendered in pieces that end on the glide grid, and the moving controllers
// take their next value between pieces: a sweep moves every 6 ms instead of
// at every tick of its timer.
void AudioEngine::renderSynth(float* out, int frames)
{
    int done = 0;
    while (done < frames) {
        int piece = frames - done;
        if (m_glidesMoving > 0)
            piece = std::min(piece, kGlideStepFrames - static_cast<int>(m_frame % kGlideStepFrames));
        if (fluid_synth_write_float(m_synth, piece, out + 2 * done, 0, 2, out + 2 * done, 1, 2) != FLUID_OK)
            std::memset(out + 2 * done, 0, sizeof(float) * static_cast<size_t>(piece) * kChannels);
        done += piece;
        m_frame += piece;
        if (m_glidesMoving > 0 && m_frame % kGlideStepFrames == 0)
            stepGlides(kGlideStepFrames);
    }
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
