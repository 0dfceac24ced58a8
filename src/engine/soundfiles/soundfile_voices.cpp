/*
 * Turns soundfiles into looping mixer voices and keeps the memory each voice reads alive until the
 * render has handed it back. Opening probes the headers, finds a free slot, then either shares a
 * whole decoded buffer or sets up a streamed ring, and attaches a source to the mixer. The sound
 * object then only posts commands and levels for its slot. Releasing it queues a detach and parks
 * the source in the retired list, and a later collect frees it once the mixer returns the pointer.
 */
#include "engine/soundfiles/soundfile_voices.h"

#include <QDateTime>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

void warnIfDropped(bool posted)
{
    if (!posted)
        qWarning("A soundfile voice command was dropped: the render has not taken the ones before it");
}

// Length after resampling: 1000 frames at 22050 Hz become 2000 at 44100. At least 1, since a
// single frame at 192000 Hz would otherwise round to an empty loop.
long long outputFrames(const SoundfileFormat& format)
{
    if (format.sampleRate == SoundfileLoopReader::kOutputRate)
        return format.frames;
    return std::max<long long>(1,
        std::llround(
            static_cast<double>(format.frames) * SoundfileLoopReader::kOutputRate / format.sampleRate));
}

} // namespace

// --- SoundfileSound ---------------------------------------------------------

SoundfileSound::SoundfileSound(SoundfileVoices& owner, int slot, double seconds, bool streamed)
    : m_owner(owner)
    , m_slot(slot)
    , m_seconds(seconds)
    , m_streamed(streamed)
{
}

SoundfileSound::~SoundfileSound()
{
    m_owner.release(m_slot);
}

void SoundfileSound::send(SoundfileVoiceCommand::Kind kind)
{
    // Collecting first also retries detaches that found the queue full, so they go in ahead of
    // this command.
    m_owner.collect();
    m_owner.post({ kind, static_cast<std::int8_t>(m_slot), nullptr });
}

void SoundfileSound::PlayLooping()
{
    send(SoundfileVoiceCommand::Kind::Play);
    m_playing = true;
}

void SoundfileSound::Stop()
{
    send(SoundfileVoiceCommand::Kind::Stop);
    m_playing = false;
}

void SoundfileSound::SetVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    warnIfDropped(m_owner.m_mixer.setVolume(m_slot, m_volume));
}

void SoundfileSound::SetPan(int pan)
{
    m_pan = std::clamp(pan, -100, 100);
    warnIfDropped(m_owner.m_mixer.setPan(m_slot, m_pan));
}

namespace {

// Capped at 60 seconds, or 2646000 frames, which fits an int; 0.1 seconds gives 4410.
int glideFrames(double seconds)
{
    return static_cast<int>(std::lround(std::clamp(seconds, 0.0, 60.0) * SoundfileLoopReader::kOutputRate));
}

} // namespace

void SoundfileSound::GlideVolume(int now, double next, double seconds)
{
    // Volume() reports now during the glide, while the mixer is already heading for next.
    m_volume = std::clamp(now, 0, 100);
    warnIfDropped(m_owner.m_mixer.setVolume(m_slot, next, glideFrames(seconds)));
}

void SoundfileSound::GlidePan(int next, double seconds)
{
    // m_pan is left as it was, so Pan() keeps giving the last SetPan value while the sound moves.
    warnIfDropped(m_owner.m_mixer.setPan(m_slot, std::clamp(next, -100, 100), glideFrames(seconds)));
}

void SoundfileSound::SetMute(bool muted)
{
    m_muted = muted;
    warnIfDropped(m_owner.m_mixer.setMuted(m_slot, muted));
}

void SoundfileSound::SetPaused(bool paused)
{
    // A repeated pause or resume takes no place in the command queue.
    if (paused == m_paused)
        return;
    m_paused = paused;
    send(paused ? SoundfileVoiceCommand::Kind::Pause : SoundfileVoiceCommand::Kind::Resume);
}

long long SoundfileSound::Position() const
{
    return m_owner.m_mixer.position(m_slot);
}

// --- SoundfileVoices ----------------------------------------------------------

SoundfileVoices::SoundfileVoices(SoundfileMixer& mixer, Mode mode)
    : m_mixer(mixer)
    , m_mode(mode)
{
    // Sources an earlier owner left in the return queue are not ours to free.
    SoundfileSource* stale = nullptr;
    while (m_mixer.takeReturned(stale)) { }
}

SoundfileVoices::~SoundfileVoices()
{
    // Slots still waiting for their detach count as used, so their sources are retired here too.
    for (Slot& slot : m_slots)
        if (slot.used)
            retire(std::move(slot.held));
    const bool posted = m_mixer.detachAllNow();
    // A render may be inside a block that reads these sources; a block that
    // starts after this point drops every voice before any queued command
    // can reach a source, so once the block in progress is over nothing
    // touches them again.
    if (posted)
        m_mixer.waitForBlockInProgress();
    SoundfileSource* returned = nullptr;
    // The pointers are dropped, not freed: m_retired still owns those sources. This only empties
    // the queue.
    while (m_mixer.takeReturned(returned)) { }
    for (Held& held : m_retired)
        if (held.stream)
            m_decoder.removeStream(held.stream);
    if (!posted) {
        // The render still holds these sources and would read them: leaking
        // them is the only safe end. Only a queue never drained gets here.
        new std::vector<Held>(std::move(m_retired));
    }
}

bool SoundfileVoices::post(const SoundfileVoiceCommand& command)
{
    if (m_mixer.post(command))
        return true;
    qWarning("A soundfile voice command was dropped: the render has not taken the ones before it");
    return false;
}

void SoundfileVoices::retire(Held held)
{
    // The whole Held moves together, because the source reads its buffer or ring through a plain
    // pointer.
    if (held.source)
        m_retired.push_back(std::move(held));
}

void SoundfileVoices::release(int slot)
{
    if (slot < 0 || slot >= SoundfileMixer::kMaxVoices || !m_slots[static_cast<size_t>(slot)].used)
        return;
    Slot& s = m_slots[static_cast<size_t>(slot)];
    // m_decoded holds only weak references, so this shared one is what keeps the buffer alive for
    // the next open.
    if (m_keepDepth > 0 && s.held.buffer)
        m_kept.push_back(s.held.buffer);
    // Posted straight to the mixer, without the dropped-command warning, since a detach that fails
    // is retried.
    if (!m_mixer.post({ SoundfileVoiceCommand::Kind::Detach, static_cast<std::int8_t>(slot), nullptr })) {
        // Tried again by collect(); the slot stays taken until then.
        s.detachPending = true;
        return;
    }
    retire(std::move(s.held));
    s = Slot {};
}

SoundfileVoices::KeepDecoded::KeepDecoded(SoundfileVoices* voices)
    : m_voices(voices)
{
    if (m_voices)
        ++m_voices->m_keepDepth;
}

SoundfileVoices::KeepDecoded::~KeepDecoded()
{
    // Scopes may nest; only the end of the outermost one lets the kept buffers go.
    if (m_voices && --m_voices->m_keepDepth == 0)
        m_voices->m_kept.clear();
}

void SoundfileVoices::collect()
{
    SoundfileSource* returned = nullptr;
    while (m_mixer.takeReturned(returned)) {
        auto it = std::find_if(m_retired.begin(), m_retired.end(),
            [&](const Held& held) { return held.source.get() == returned; });
        // A pointer that matches no retired source is not owned here and is left alone.
        if (it == m_retired.end())
            continue;
        if (it->stream)
            m_decoder.removeStream(it->stream);
        m_retired.erase(it);
    }
    // release() runs again in full for these slots, and leaves the mark set if the queue is still
    // full.
    for (int slot = 0; slot < SoundfileMixer::kMaxVoices; ++slot)
        if (m_slots[static_cast<size_t>(slot)].detachPending)
            release(slot);
}

int SoundfileVoices::voicesInUse() const
{
    return static_cast<int>(
        std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.used; }));
}

// An entry counts while its buffer is shared, including by a retired source or by m_kept, not only
// by an open sound.
long long SoundfileVoices::decodedBytes() const
{
    long long bytes = 0;
    for (const auto& [key, decoded] : m_decoded)
        if (!decoded.buffer.expired())
            bytes += decoded.bytes;
    return bytes;
}

std::shared_ptr<SoundfileBuffer> SoundfileVoices::wholeBuffer(
    const QString& path, const SoundfileFormat& format, bool& failed)
{
    failed = false;
    const QFileInfo info(path);
    // The canonical path lets links to one file share a buffer; size and time make an edited file
    // decode afresh.
    const QString key = info.canonicalFilePath() + u'\n' + QString::number(info.size()) + u'\n'
        + QString::number(info.lastModified().toMSecsSinceEpoch());
    // Expired entries go first, so a file whose buffer has gone is decoded again.
    std::erase_if(m_decoded, [](const auto& entry) { return entry.second.buffer.expired(); });
    if (auto it = m_decoded.find(key); it != m_decoded.end())
        return it->second.buffer.lock();
    const bool keeps16Bits = SoundfileKeeps16Bits(format);
    const long long sampleBytes = keeps16Bits ? sizeof(std::int16_t) : sizeof(float);
    // Always two channels: 3 seconds take 529200 bytes as 16-bit samples and 1058400 as floats.
    const long long bytes = outputFrames(format) * 2 * sampleBytes;
    // While it decodes, a file that is converted holds its own samples too,
    // as floats of every channel: at a rate far above the output's (a header
    // may claim gigahertz) those, not the converted frames, are the cost.
    const double nativeBytesPerSecond
        = keeps16Bits ? 0.0 : static_cast<double>(format.sampleRate) * format.channels * sizeof(float);
    // For a 96 kHz stereo file this is 768000 + 352800 = 1120800 bytes a second.
    const double peakBytesPerSecond
        = nativeBytesPerSecond + 2.0 * sampleBytes * SoundfileLoopReader::kOutputRate;
    const long long room = kWholeDecodeBudgetBytes - decodedBytes();
    // Null with failed still false tells open() to stream the file instead.
    if (bytes + nativeBytesPerSecond * format.seconds() > static_cast<double>(room))
        return nullptr;
    // With the default limit of 3 seconds, a 2 second file gets a maxSeconds of 2 * 3 + 1 = 7, or
    // less when room is short.
    auto buffer = std::make_shared<SoundfileBuffer>();
    // The cap guards memory against a header that understates the length:
    // at most twice the file, and never beyond what the budget has room for
    // (never less than the file's own length, which fits).
    const double maxSeconds = std::min(2 * std::max(m_wholeDecodeSeconds, format.seconds()) + 1,
        std::max(format.seconds(), static_cast<double>(room) / peakBytesPerSecond));
    if (m_mode == Mode::Offline) {
        if (!DecodeSoundfileWhole(path, maxSeconds, *buffer)) {
            failed = true;
            return nullptr;
        }
    } else {
        // The buffer is handed out before it is filled, so a live decoding failure does not show
        // in failed.
        m_decoder.decodeLater(path, maxSeconds, buffer);
    }
    m_decoded[key] = { buffer, bytes };
    return buffer;
}

std::unique_ptr<SoundfileSound> SoundfileVoices::open(const QString& path, QString* error)
{
    // May free slots whose detach was pending, before the search below.
    collect();
    SoundfileFormat format;
    if (!ProbeSoundfile(path, format, error))
        return nullptr;
    auto freeSlot = std::find_if(
        m_slots.begin(), m_slots.end(), [](const Slot& s) { return !s.used && !s.detachPending; });
    if (freeSlot == m_slots.end()) {
        if (error)
            *error = QStringLiteral("All %1 soundfile voices are in use.").arg(SoundfileMixer::kMaxVoices);
        return nullptr;
    }
    const int slot = static_cast<int>(freeSlot - m_slots.begin());

    Held held;
    // A file of exactly the limit is still decoded whole.
    if (format.seconds() <= m_wholeDecodeSeconds) {
        bool failed = false;
        held.buffer = wholeBuffer(path, format, failed);
        if (failed) {
            if (error)
                *error = QStringLiteral("\"%1\" can't be decoded.").arg(QFileInfo(path).fileName());
            return nullptr;
        }
    }
    if (held.buffer) {
        held.source = std::make_unique<SoundfileSource>(held.buffer.get(), outputFrames(format));
    } else {
        // 0.75 seconds at 44100 Hz is 33075 frames.
        const int ringFrames = static_cast<int>(kRingSeconds * SoundfileLoopReader::kOutputRate);
        held.stream = std::make_shared<SoundfileDecoder::Stream>(path, ringFrames);
        SoundfileStreamFeeder* feeder = nullptr;
        if (m_mode == Mode::Offline) {
            // Filled once before the first block; the feeder then lets the render top the ring up
            // itself. Live, feeder stays null and the decoder thread does the filling.
            SoundfileDecoder::fill(*held.stream);
            feeder = held.stream.get();
        } else {
            m_decoder.addStream(held.stream);
        }
        held.source = std::make_unique<SoundfileSource>(&held.stream->ring, outputFrames(format), feeder);
    }

    // The slot is marked used only after the mixer accepts the source, so a failure here leaves it
    // free.
    if (!m_mixer.attach(slot, held.source.get())) {
        qWarning("A soundfile voice command was dropped: the render has not taken the ones before it");
        // The render never saw this source, so it can go at once.
        if (held.stream)
            m_decoder.removeStream(held.stream);
        if (error)
            *error = QStringLiteral("The soundfile voices are busy; try again.");
        return nullptr;
    }
    // Read before held is moved into the slot, which empties it.
    const bool streamed = held.stream != nullptr;
    Slot& s = m_slots[static_cast<size_t>(slot)];
    s.used = true;
    s.held = std::move(held);
    // The constructor is private to this friend class, so make_unique could not call it.
    return std::unique_ptr<SoundfileSound>(new SoundfileSound(*this, slot, format.seconds(), streamed));
}
