#include "engine/audio/soundfile_source.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kChannels = 2;
} // namespace

SoundfileStreamRing::SoundfileStreamRing(int capacityFrames)
    : m_samples(static_cast<size_t>(std::max(capacityFrames, 1)) * kChannels)
    , m_capacity(std::max(capacityFrames, 1))
{
}

int SoundfileStreamRing::writable() const
{
    const std::uint64_t write = m_write.load(std::memory_order_relaxed);
    const std::uint64_t read = m_read.load(std::memory_order_acquire);
    return m_capacity - static_cast<int>(write - read);
}

void SoundfileStreamRing::write(const float* interleaved, int frames)
{
    frames = std::min(frames, writable());
    std::uint64_t write = m_write.load(std::memory_order_relaxed);
    int done = 0;
    while (done < frames) {
        const int at = static_cast<int>(write % static_cast<std::uint64_t>(m_capacity));
        const int n = std::min(frames - done, m_capacity - at);
        std::memcpy(&m_samples[static_cast<size_t>(at) * kChannels],
            interleaved + static_cast<size_t>(done) * kChannels,
            sizeof(float) * static_cast<size_t>(n) * kChannels);
        done += n;
        write += static_cast<std::uint64_t>(n);
    }
    m_write.store(write, std::memory_order_release);
}

bool SoundfileStreamRing::rewindWanted(std::uint32_t& request) const
{
    request = m_rewindRequest.load(std::memory_order_acquire);
    return request != m_rewindDone.load(std::memory_order_relaxed);
}

void SoundfileStreamRing::rewound(std::uint32_t request)
{
    m_rewindMark.store(m_write.load(std::memory_order_relaxed), std::memory_order_relaxed);
    m_rewindDone.store(request, std::memory_order_release);
}

void SoundfileStreamRing::requestRewind()
{
    m_rewindRequest.store(m_rewindApplied + 1, std::memory_order_release);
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

int SoundfileStreamRing::read(float* interleaved, int frames)
{
    frames = std::min(frames, readable());
    std::uint64_t read = m_read.load(std::memory_order_relaxed);
    int done = 0;
    while (done < frames) {
        const int at = static_cast<int>(read % static_cast<std::uint64_t>(m_capacity));
        const int n = std::min(frames - done, m_capacity - at);
        std::memcpy(interleaved + static_cast<size_t>(done) * kChannels,
            &m_samples[static_cast<size_t>(at) * kChannels],
            sizeof(float) * static_cast<size_t>(n) * kChannels);
        done += n;
        read += static_cast<std::uint64_t>(n);
    }
    m_read.store(read, std::memory_order_release);
    return frames;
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

int SoundfileSource::pull(float* interleaved, int frames)
{
    if (frames <= 0)
        return 0;
    if (m_ring) {
        if (m_feeder && m_ring->readable() < frames)
            m_feeder->waitForData(*m_ring, frames);
        const int got = m_ring->read(interleaved, frames);
        m_consumed += got;
        return got;
    }
    if (!m_buffer || !m_buffer->ready.load(std::memory_order_acquire) || m_buffer->frames <= 0)
        return 0;
    const long long length = m_buffer->frames;
    const float* samples = m_buffer->samples.data();
    int done = 0;
    while (done < frames) {
        const long long at = m_consumed % length;
        const int n = static_cast<int>(std::min<long long>(frames - done, length - at));
        std::memcpy(interleaved + static_cast<size_t>(done) * kChannels, samples + at * kChannels,
            sizeof(float) * static_cast<size_t>(n) * kChannels);
        done += n;
        m_consumed += n;
    }
    return done;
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
