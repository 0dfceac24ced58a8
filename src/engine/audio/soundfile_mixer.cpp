#include "engine/audio/soundfile_mixer.h"

#include "engine/audio/soundfile_source.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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
    return postAt(command, m_clock ? m_clock() : 0);
}

bool SoundfileMixer::postAt(const SoundfileVoiceCommand& command, long long frame)
{
    SoundfileVoiceCommand stamped = command;
    stamped.frame = std::max(frame, m_lastStamp);
    if (!m_commands.push(stamped))
        return false;
    m_lastStamp = stamped.frame;
    return true;
}

bool SoundfileMixer::attach(int slot, SoundfileSource* source)
{
    if (!validSlot(slot))
        return false;
    if (!post({ SoundfileVoiceCommand::Kind::Attach, static_cast<std::int8_t>(slot), source }))
        return false;
    m_parameters[static_cast<size_t>(slot)] = Parameters {};
    return true;
}

bool SoundfileMixer::setVolume(int slot, double volume, int glideFrames)
{
    if (!validSlot(slot))
        return false;
    Parameters& p = m_parameters[static_cast<size_t>(slot)];
    const int value = std::isfinite(volume)
        ? static_cast<int>(std::lround(std::clamp(volume, 0.0, 100.0) * (kFullVolume / 100)))
        : 0;
    const int glide = std::max(glideFrames, kRampFrames);
    if (value == p.volume && glide == p.glide)
        return true;
    if (!post({ SoundfileVoiceCommand::Kind::Volume, static_cast<std::int8_t>(slot), nullptr, value, glide }))
        return false;
    p.volume = value;
    p.glide = glide;
    return true;
}

bool SoundfileMixer::setPan(int slot, int pan, int glideFrames)
{
    if (!validSlot(slot))
        return false;
    Parameters& p = m_parameters[static_cast<size_t>(slot)];
    const int value = std::clamp(pan, -100, 100);
    const int glide = std::max(glideFrames, kRampFrames);
    if (value == p.pan && glide == p.glide)
        return true;
    if (!post({ SoundfileVoiceCommand::Kind::Pan, static_cast<std::int8_t>(slot), nullptr, value, glide }))
        return false;
    p.pan = value;
    p.glide = glide;
    return true;
}

bool SoundfileMixer::setMuted(int slot, bool muted)
{
    if (!validSlot(slot))
        return false;
    Parameters& p = m_parameters[static_cast<size_t>(slot)];
    if (muted == p.muted)
        return true;
    if (!post({ SoundfileVoiceCommand::Kind::Mute, static_cast<std::int8_t>(slot), nullptr, muted ? 1 : 0 }))
        return false;
    p.muted = muted;
    return true;
}

bool SoundfileMixer::detachAllNow()
{
    // The flag first: a block that starts after it may meet older commands
    // in the queue, and they must not reach the sources any more.
    m_detachingAll.store(true, std::memory_order_release);
    if (postAt({ SoundfileVoiceCommand::Kind::DetachAllNow, 0, nullptr }, 0))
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
    // Below this a gain counts as silence (-100 dB).
    constexpr float silent = 1e-5f;
    voice.exponential = std::min({ left, right, voice.gain[0], voice.gain[1] }) > silent;
    for (int c = 0; c < 2; ++c)
        voice.step[c] = voice.exponential
            ? static_cast<float>(std::pow(double(voice.target[c]) / voice.gain[c], 1.0 / frames))
            : (voice.target[c] - voice.gain[c]) / static_cast<float>(frames);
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
    case SoundfileVoiceCommand::Kind::Volume:
        voice.volume = std::clamp(c.value, 0, kFullVolume);
        voice.glide = std::max(c.glide, kRampFrames);
        break;
    case SoundfileVoiceCommand::Kind::Pan:
        voice.pan = std::clamp(c.value, -100, 100);
        voice.glide = std::max(c.glide, kRampFrames);
        break;
    case SoundfileVoiceCommand::Kind::Mute:
        voice.muted = c.value != 0;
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
        --voice.rampLeft;
        if (voice.rampLeft == 0) {
            voice.gain[0] = voice.target[0];
            voice.gain[1] = voice.target[1];
        } else if (voice.exponential) {
            voice.gain[0] *= voice.step[0];
            voice.gain[1] *= voice.step[1];
        } else {
            // Counted back from the target, so rounding never piles up
            // into a step at the end of a long glide.
            const float left = static_cast<float>(voice.rampLeft);
            voice.gain[0] = voice.target[0] - voice.step[0] * left;
            voice.gain[1] = voice.target[1] - voice.step[1] * left;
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

void SoundfileMixer::applyDue(long long frame)
{
    applyDueCommands(m_commands, m_held, m_holding, frame,
        [this](const SoundfileVoiceCommand& command) { apply(command); });
}

void SoundfileMixer::mixBlock(float* out, int frames)
{
    while (m_overflowCount > 0 && m_returns.push(m_overflow[static_cast<size_t>(m_overflowCount - 1)]))
        --m_overflowCount;
    if (m_detachingAll.load(std::memory_order_acquire)) {
        // Everything goes back before any queued command could touch a
        // source, whatever its frame; until the marker comes, attaches only
        // return theirs.
        dropAllVoices();
        SoundfileVoiceCommand command;
        bool found = false;
        if (m_holding) {
            m_holding = false;
            command = m_held;
            found = true;
        } else {
            found = m_commands.pop(command);
        }
        while (found) {
            if (command.kind == SoundfileVoiceCommand::Kind::DetachAllNow) {
                m_detachingAll.store(false, std::memory_order_relaxed);
                break;
            }
            if (command.kind == SoundfileVoiceCommand::Kind::Attach)
                giveBack(command.source);
            found = m_commands.pop(command);
        }
    }
    // The block splits where the next command belongs, so it lands on its
    // own frame and the ramp it starts begins there.
    int done = 0;
    for (;;) {
        applyDue(m_frame + done);
        if (done >= frames)
            break;
        int run = frames - done;
        if (m_holding)
            run = static_cast<int>(std::min<long long>(run, m_held.frame - (m_frame + done)));
        mixRun(out + static_cast<size_t>(done) * 2, run);
        done += run;
    }
    if (frames <= 0)
        return;
    m_frame += frames;
    m_blocks.fetch_add(1, std::memory_order_relaxed);
}

void SoundfileMixer::mixRun(float* out, int frames)
{
    for (int slot = 0; slot < kMaxVoices; ++slot) {
        Voice& voice = m_voices[static_cast<size_t>(slot)];
        if (!voice.source)
            continue;
        const bool audible = voice.state == State::Playing && !voice.paused && !voice.muted;
        const float level = audible ? static_cast<float>(voice.volume) / kFullVolume * kVoiceGain : 0.0f;
        const float pan = static_cast<float>(voice.pan) / 100.0f;
        // Start, stop, pause and mute take the short ramp; a change of
        // volume or pan while audible glides as long as it was asked to.
        const int glide = audible ? std::max(kRampFrames, voice.glide) : kRampFrames;
        aimAt(voice, level * sideGain(pan), level * sideGain(-pan), glide);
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
}
