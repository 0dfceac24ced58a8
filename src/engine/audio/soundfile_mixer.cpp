#include "engine/audio/soundfile_mixer.h"

#include "engine/audio/soundfile_source.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <numbers>
#include <thread>

namespace {

bool validSlot(int slot)
{
    return slot >= 0 && slot < SoundfileMixer::kMaxVoices;
}

// Balance rather than a mono pan law: the centre leaves both sides of a
// stereo file at full level, and each side falls to silence along a quarter
// cosine as the pan moves away from it.
float sideGain(float towardsOtherSide)
{
    if (towardsOtherSide <= 0)
        return 1.0f;
    if (towardsOtherSide >= 1)
        return 0.0f;
    return std::cos(towardsOtherSide * std::numbers::pi_v<float> / 2);
}

} // namespace

bool SoundfileMixer::post(const SoundfileVoiceCommand& command)
{
    return m_commands.push(command);
}

std::uint64_t SoundfileMixer::Parameters::packed() const
{
    return std::uint64_t { generation } | std::uint64_t { static_cast<std::uint8_t>(volume) } << 32
        | std::uint64_t { static_cast<std::uint8_t>(static_cast<std::int8_t>(pan)) } << 40
        | std::uint64_t { muted } << 48;
}

SoundfileMixer::Parameters SoundfileMixer::Parameters::unpack(std::uint64_t word)
{
    Parameters p;
    p.generation = static_cast<std::uint32_t>(word);
    p.volume = static_cast<std::uint8_t>(word >> 32);
    p.pan = static_cast<std::int8_t>(static_cast<std::uint8_t>(word >> 40));
    p.muted = ((word >> 48) & 1u) != 0;
    return p;
}

void SoundfileMixer::publish(int slot)
{
    m_published[static_cast<size_t>(slot)].store(
        m_parameters[static_cast<size_t>(slot)].packed(), std::memory_order_relaxed);
}

bool SoundfileMixer::attach(int slot, SoundfileSource* source)
{
    if (!validSlot(slot))
        return false;
    Parameters& p = m_parameters[static_cast<size_t>(slot)];
    p = Parameters { p.generation + 1, 100, 0, false };
    publish(slot);
    // The queue's release orders the new parameters before the command.
    return post({ SoundfileVoiceCommand::Kind::Attach, static_cast<std::int8_t>(slot), source, p.generation });
}

void SoundfileMixer::setVolume(int slot, int volume, int glideFrames)
{
    if (!validSlot(slot))
        return;
    m_glide[static_cast<size_t>(slot)].store(std::max(glideFrames, kRampFrames), std::memory_order_relaxed);
    m_parameters[static_cast<size_t>(slot)].volume = std::clamp(volume, 0, 100);
    publish(slot);
}

void SoundfileMixer::setPan(int slot, int pan, int glideFrames)
{
    if (!validSlot(slot))
        return;
    m_glide[static_cast<size_t>(slot)].store(std::max(glideFrames, kRampFrames), std::memory_order_relaxed);
    m_parameters[static_cast<size_t>(slot)].pan = std::clamp(pan, -100, 100);
    publish(slot);
}

void SoundfileMixer::setMuted(int slot, bool muted)
{
    if (!validSlot(slot))
        return;
    m_parameters[static_cast<size_t>(slot)].muted = muted;
    publish(slot);
}

bool SoundfileMixer::detachAllNow()
{
    // The flag first: a block that starts after it may meet older commands
    // in the queue, and they must not reach the sources any more.
    m_detachingAll.store(true, std::memory_order_release);
    if (m_commands.push({ SoundfileVoiceCommand::Kind::DetachAllNow, 0, nullptr }))
        return true;
    m_detachingAll.store(false, std::memory_order_release);
    return false;
}

void SoundfileMixer::waitForBlockInProgress()
{
    // A read-modify-write that changes nothing: it comes after the commands
    // just posted and before the render's next start in the word's order.
    const std::uint64_t state = m_blockState.fetch_add(0, std::memory_order_acq_rel);
    if ((state & 1u) == 0)
        return;
    while (m_blockState.load(std::memory_order_acquire) == state)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

bool SoundfileMixer::takeReturned(SoundfileSource*& source)
{
    return m_returns.pop(source);
}

long long SoundfileMixer::position(int slot) const
{
    return validSlot(slot) ? m_position[static_cast<size_t>(slot)].load(std::memory_order_relaxed) : 0;
}

void SoundfileMixer::giveBack(SoundfileSource* source)
{
    if (!source || m_returns.push(source))
        return;
    // The main thread has not collected for a long while. Keep the source
    // for a later block; dropping it would leak it.
    if (m_overflowCount < static_cast<int>(m_overflow.size()))
        m_overflow[static_cast<size_t>(m_overflowCount++)] = source;
}

void SoundfileMixer::aimAt(Voice& voice, float left, float right, int frames)
{
    if (voice.target[0] == left && voice.target[1] == right)
        return;
    if (frames > kRampFrames)
        frames = std::max(frames, voice.rampLeft);
    voice.target[0] = left;
    voice.target[1] = right;
    voice.step[0] = (left - voice.gain[0]) / static_cast<float>(frames);
    voice.step[1] = (right - voice.gain[1]) / static_cast<float>(frames);
    voice.rampLeft = frames;
}

void SoundfileMixer::detach(int slot)
{
    Voice& voice = m_voices[static_cast<size_t>(slot)];
    if (!voice.source)
        return;
    if (voice.state != State::Idle && !voice.silent()) {
        auto tail = std::find_if(m_tails.begin(), m_tails.end(), [](const Voice& v) { return !v.source; });
        if (tail != m_tails.end()) {
            *tail = voice;
            tail->state = State::Stopping;
            aimAt(*tail, 0, 0);
            voice = Voice {};
            return;
        }
    }
    giveBack(voice.source);
    voice = Voice {};
}

void SoundfileMixer::dropAllVoices()
{
    for (Voice& voice : m_voices) {
        giveBack(voice.source);
        voice = Voice {};
    }
    for (Voice& tail : m_tails) {
        giveBack(tail.source);
        tail = Voice {};
    }
}

void SoundfileMixer::apply(const SoundfileVoiceCommand& c)
{
    if (c.kind == SoundfileVoiceCommand::Kind::DetachAllNow) {
        dropAllVoices();
        m_detachingAll.store(false, std::memory_order_relaxed);
        return;
    }
    if (!validSlot(c.slot)) {
        // Only a programming error sends a bad slot; a source riding on it
        // still has to go back to be freed.
        if (c.kind == SoundfileVoiceCommand::Kind::Attach)
            giveBack(c.source);
        return;
    }
    Voice& voice = m_voices[static_cast<size_t>(c.slot)];
    switch (c.kind) {
    case SoundfileVoiceCommand::Kind::Attach:
        detach(c.slot);
        voice = Voice {};
        voice.source = c.source;
        voice.generation = c.generation;
        break;
    case SoundfileVoiceCommand::Kind::Detach:
        detach(c.slot);
        break;
    case SoundfileVoiceCommand::Kind::Play:
        if (!voice.source)
            break;
        if (voice.state == State::Idle) {
            voice.source->rewind();
            voice.gain[0] = voice.gain[1] = 0;
            voice.target[0] = voice.target[1] = 0;
            voice.rampLeft = 0;
        }
        voice.state = State::Playing;
        break;
    case SoundfileVoiceCommand::Kind::Stop:
        if (voice.state == State::Playing)
            voice.state = State::Stopping;
        break;
    case SoundfileVoiceCommand::Kind::Pause:
        voice.paused = true;
        break;
    case SoundfileVoiceCommand::Kind::Resume:
        voice.paused = false;
        break;
    case SoundfileVoiceCommand::Kind::DetachAllNow:
        break;
    }
}

template <typename Sample>
void SoundfileMixer::mixSpan(
    Voice& voice, const Sample* __restrict in, float scale, float* __restrict out, int frames)
{
    int i = 0;
    for (; i < frames && voice.rampLeft > 0; ++i) {
        voice.gain[0] += voice.step[0];
        voice.gain[1] += voice.step[1];
        if (--voice.rampLeft == 0) {
            voice.gain[0] = voice.target[0];
            voice.gain[1] = voice.target[1];
        }
        out[2 * i] += static_cast<float>(in[2 * i]) * scale * voice.gain[0];
        out[2 * i + 1] += static_cast<float>(in[2 * i + 1]) * scale * voice.gain[1];
    }
    // The steady part, kept free of branches so it vectorises; a voice held
    // silent (an intermittent pause) only moves its place. The scale is a
    // power of two, so folding it into the gain changes no bit.
    const float left = voice.gain[0] * scale;
    const float right = voice.gain[1] * scale;
    if (left == 0.0f && right == 0.0f)
        return;
    for (; i < frames; ++i) {
        out[2 * i] += static_cast<float>(in[2 * i]) * left;
        out[2 * i + 1] += static_cast<float>(in[2 * i + 1]) * right;
    }
}

void SoundfileMixer::renderVoice(Voice& voice, float* out, int frames)
{
    if (!voice.source || voice.state == State::Idle)
        return;
    const bool fadingOut = voice.state == State::Stopping || voice.paused;
    // A stopping or paused voice reads only until its fade is done, so a
    // pause holds its place to the frame, whatever the block size.
    if (fadingOut && voice.silent())
        return;
    int todo = fadingOut ? std::min(frames, voice.rampLeft) : frames;
    float* at = out;
    while (todo > 0) {
        // Read in place: a decoded file or a ring, never copied.
        const SoundfileSpan span = voice.source->peek(std::min(todo, kMaxSpanFrames));
        if (span.frames <= 0) {
            // Data not ready: silence for the rest of the block, and a fade
            // in from silence when it comes, never a jump.
            voice.gain[0] = voice.gain[1] = 0;
            voice.target[0] = voice.target[1] = 0;
            voice.rampLeft = 0;
            return;
        }
        if (span.pcm16)
            mixSpan(voice, span.pcm16, SoundfileSpan::kPcm16Scale, at, span.frames);
        else
            mixSpan(voice, span.samples, 1.0f, at, span.frames);
        voice.source->advance(span.frames);
        todo -= span.frames;
        at += 2 * span.frames;
    }
}

void SoundfileMixer::mixInto(float* out, int frames)
{
    m_blockState.fetch_add(1, std::memory_order_acq_rel);
    mixBlock(out, frames);
    m_blockState.fetch_add(1, std::memory_order_release);
}

void SoundfileMixer::mixBlock(float* out, int frames)
{
    while (m_overflowCount > 0 && m_returns.push(m_overflow[static_cast<size_t>(m_overflowCount - 1)]))
        --m_overflowCount;
    SoundfileVoiceCommand command;
    if (m_detachingAll.load(std::memory_order_acquire)) {
        // Everything goes back before any queued command could touch a
        // source; until the marker comes, attaches only return theirs.
        dropAllVoices();
        while (m_commands.pop(command)) {
            if (command.kind == SoundfileVoiceCommand::Kind::DetachAllNow) {
                m_detachingAll.store(false, std::memory_order_relaxed);
                break;
            }
            if (command.kind == SoundfileVoiceCommand::Kind::Attach)
                giveBack(command.source);
        }
    }
    while (m_commands.pop(command))
        apply(command);
    if (frames <= 0)
        return;

    for (int slot = 0; slot < kMaxVoices; ++slot) {
        Voice& voice = m_voices[static_cast<size_t>(slot)];
        if (!voice.source)
            continue;
        // Parameters set for a later voice of the slot are not this one's:
        // it keeps its aim until the render takes the slot's next command.
        const Parameters p
            = Parameters::unpack(m_published[static_cast<size_t>(slot)].load(std::memory_order_relaxed));
        if (p.generation == voice.generation) {
            const bool audible = voice.state == State::Playing && !voice.paused && !p.muted;
            const float level = audible ? static_cast<float>(p.volume) / 100.0f * kVoiceGain : 0.0f;
            const float pan = static_cast<float>(p.pan) / 100.0f;
            // Start, stop, pause and mute take the short ramp; a change of
            // volume or pan while audible glides as long as it was asked to.
            const int glide = audible
                ? std::max(kRampFrames, m_glide[static_cast<size_t>(slot)].load(std::memory_order_relaxed))
                : kRampFrames;
            aimAt(voice, level * sideGain(pan), level * sideGain(-pan), glide);
        } else if (voice.state != State::Playing || voice.paused) {
            aimAt(voice, 0, 0);
        }
        renderVoice(voice, out, frames);
        if (voice.state == State::Stopping && voice.silent())
            voice.state = State::Idle;
        m_position[static_cast<size_t>(slot)].store(voice.source->position(), std::memory_order_relaxed);
    }
    for (Voice& tail : m_tails) {
        if (!tail.source)
            continue;
        renderVoice(tail, out, frames);
        if (tail.silent()) {
            giveBack(tail.source);
            tail = Voice {};
        }
    }
    m_blocks.fetch_add(1, std::memory_order_relaxed);
}
