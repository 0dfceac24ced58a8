/*
 * Hands a voice its looping audio in place, from a whole decoded file or from a ring that a
 * decoder fills. The render calls peek(), uses the span, then advance(), which for a ring ends in
 * consume() and may wake the decoder. The decoder's side is writeSpan() then commitWrite(), with a
 * wanted rewind answered first. The ring's read and write counters count frames without wrapping
 * at the capacity; only the index into the samples is taken modulo it.
 */
#include "engine/audio/soundfile_source.h"

#include <algorithm>
#include <cerrno>

namespace {
constexpr int kChannels = 2;
} // namespace

DecoderWake::DecoderWake() { sem_init(&m_semaphore, 0, 0); }

DecoderWake::~DecoderWake() { sem_destroy(&m_semaphore); }

void DecoderWake::wake()
{
    if (!m_pending.exchange(true, std::memory_order_acq_rel))
        sem_post(&m_semaphore);
}

void DecoderWake::wait()
{
    // A signal can interrupt the wait; without the retry that would pass for a wake.
    while (sem_wait(&m_semaphore) != 0 && errno == EINTR) { }
    // Cleared before the work is looked at: a request from now on posts again.
    m_pending.store(false, std::memory_order_release);
}

// At least one frame, since the capacity is the divisor of every index.
SoundfileStreamRing::SoundfileStreamRing(int capacityFrames)
    : m_samples(static_cast<size_t>(std::max(capacityFrames, 1)) * kChannels)
    , m_capacity(std::max(capacityFrames, 1))
{
}

int SoundfileStreamRing::writable() const
{
    const std::uint64_t write = m_write.load(std::memory_order_relaxed);
    const std::uint64_t read = m_read.load(std::memory_order_acquire);
    // The difference of the counters is the fill: with capacity 8, write 21 and read 15, 6 frames
    // are held and 2 are free.
    return m_capacity - static_cast<int>(write - read);
}

float* SoundfileStreamRing::writeSpan(int& frames)
{
    const int at
        = static_cast<int>(m_write.load(std::memory_order_relaxed) % static_cast<std::uint64_t>(m_capacity));
    // A span stops at the end of the array, so free space that wraps takes a second call. With
    // capacity 8 and write 21 the index is 5, leaving 3 frames to the end.
    frames = std::max(0, std::min({ frames, writable(), m_capacity - at }));
    return &m_samples[static_cast<size_t>(at) * kChannels];
}

void SoundfileStreamRing::commitWrite(int frames)
{
    // Release: the samples must be visible to the render before the count that covers them.
    m_write.store(m_write.load(std::memory_order_relaxed) + static_cast<std::uint64_t>(frames),
        std::memory_order_release);
}

bool SoundfileStreamRing::rewindWanted(std::uint32_t& request) const
{
    request = m_rewindRequest.load(std::memory_order_acquire);
    return request != m_rewindDone.load(std::memory_order_relaxed);
}

void SoundfileStreamRing::rewound(std::uint32_t request)
{
    // The mark goes first; the release store of the answer then publishes it to applyRewind().
    m_rewindMark.store(m_write.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_rewindDone.store(request, std::memory_order_release);
}

void SoundfileStreamRing::requestRewind()
{
    // Counted from the last applied number, so asking again before the render has applied a rewind
    // repeats the same number and does not restart the reader twice.
    m_rewindRequest.store(m_rewindApplied + 1, std::memory_order_release);
    if (m_wake)
        m_wake->wake();
}

bool SoundfileStreamRing::applyRewind()
{
    const std::uint32_t request = m_rewindRequest.load(std::memory_order_relaxed);
    if (request == m_rewindApplied)
        return true;
    if (m_rewindDone.load(std::memory_order_acquire) != request)
        return false;
    // Everything written before the mark is the old stream.
    m_read.store(m_rewindMark.load(std::memory_order_relaxed), std::memory_order_release);
    // Recorded only after the read counter has jumped to the mark, so later calls return early and
    // leave the counter alone.
    m_rewindApplied = request;
    return true;
}

int SoundfileStreamRing::readable()
{
    if (!applyRewind())
        return 0;
    const std::uint64_t read = m_read.load(std::memory_order_relaxed);
    return static_cast<int>(m_write.load(std::memory_order_acquire) - read);
}

SoundfileSpan SoundfileStreamRing::readSpan(int frames)
{
    // Must come before the index is taken: readable() may apply a rewind, which moves the read
    // counter.
    const int available = readable();
    const int at
        = static_cast<int>(m_read.load(std::memory_order_relaxed) % static_cast<std::uint64_t>(m_capacity));
    SoundfileSpan span;
    span.samples = &m_samples[static_cast<size_t>(at) * kChannels];
    span.frames = std::max(0, std::min({ frames, available, m_capacity - at }));
    return span;
}

void SoundfileStreamRing::consume(int frames)
{
    // Release: the decoder may write over these frames once it sees them gone.
    const std::uint64_t read = m_read.load(std::memory_order_relaxed) + static_cast<std::uint64_t>(frames);
    m_read.store(read, std::memory_order_release);
    // Wakes at half full or below: with capacity 1000 and 800 held, consuming 300 leaves 500 and
    // wakes.
    if (m_wake && static_cast<int>(m_write.load(std::memory_order_acquire) - read) <= m_capacity / 2)
        m_wake->wake();
}

SoundfileSource::SoundfileSource(const SoundfileBuffer* buffer, long long loopFrames)
    : m_buffer(buffer)
    , m_loopFrames(loopFrames)
{
}

SoundfileSource::SoundfileSource(
    SoundfileStreamRing* ring, long long loopFrames, SoundfileStreamFeeder* feeder)
    : m_ring(ring)
    , m_feeder(feeder)
    , m_loopFrames(loopFrames)
{
}

SoundfileSpan SoundfileSource::peek(int frames)
{
    if (frames <= 0)
        return {};
    if (m_ring) {
        // readable() also applies an answered rewind, so old frames do not count towards the
        // request.
        if (m_feeder && m_ring->readable() < frames)
            m_feeder->feed(*m_ring, frames);
        return m_ring->readSpan(frames);
    }
    // The acquire load of ready comes before frames and the sample pointers are read, as the
    // decoder sets it last.
    if (!m_buffer || !m_buffer->ready.load(std::memory_order_acquire) || m_buffer->frames <= 0)
        return {};
    const long long at = m_consumed % m_buffer->frames;
    SoundfileSpan span;
    // Cut at the loop's end: in a file of 1000 frames with 2300 consumed, the place is 300 and a
    // request for 800 gets 700; the next peek starts at 0.
    span.frames = static_cast<int>(std::min<long long>(frames, m_buffer->frames - at));
    if (m_buffer->pcm16)
        span.pcm16 = m_buffer->pcm16.get() + at * kChannels;
    else
        span.samples = m_buffer->samples.get() + at * kChannels;
    return span;
}

void SoundfileSource::advance(int frames)
{
    m_consumed += frames;
    if (m_ring)
        m_ring->consume(frames);
}

long long SoundfileSource::position() const
{
    // A whole file's own length, once decoded, is the true loop; the length
    // the headers promised stands in until then.
    const long long loop
        = m_buffer && m_buffer->ready.load(std::memory_order_acquire) ? m_buffer->frames : m_loopFrames;
    return loop > 0 ? m_consumed % loop : 0;
}

void SoundfileSource::rewind()
{
    // A source that has not moved since its last rewind is already at the
    // start; a ring then keeps the data the decoder filled it with.
    if (m_consumed == 0)
        return;
    m_consumed = 0;
    if (m_ring)
        m_ring->requestRewind();
}
