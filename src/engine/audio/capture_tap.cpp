#include "engine/audio/capture_tap.h"

#include <algorithm>
#include <cstring>
#include <thread>

void CaptureTap::prepare()
{
    if (m_ring.empty())
        m_ring.assign(kCapacityFrames * kChannels, 0.0f);
}

void CaptureTap::release()
{
    // Disarmed, no push is under way (disarm waited for it) and none reads
    // the ring: it is this thread's to free. swap(), not clear(): clear()
    // keeps the memory.
    if (!m_armed.load())
        std::vector<float>().swap(m_ring);
}

void CaptureTap::arm()
{
    prepare();
    // Disarmed, nothing pushes, and the consumer is not reading: the ring
    // is this thread's to empty.
    m_tail.store(m_head.load());
    m_dropped.store(0);
    m_taking.store(true);
    m_armed.store(true);
}

void CaptureTap::disarm()
{
    m_armed.store(false);
    // Sequentially consistent with the render's flag and check in push():
    // once this sees no push under way, every later push sees disarmed.
    while (m_pushing.load())
        std::this_thread::yield();
}

void CaptureTap::push(const float* interleaved, int frames)
{
    if (frames <= 0)
        return;
    m_pushing.store(true);
    if (m_armed.load() && m_taking.load()) {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        const std::size_t room = kCapacityFrames - (head - tail);
        const std::size_t n = std::min<std::size_t>(room, static_cast<std::size_t>(frames));
        const std::size_t at = head & (kCapacityFrames - 1);
        const std::size_t first = std::min(n, kCapacityFrames - at);
        std::memcpy(m_ring.data() + at * kChannels, interleaved, first * kChannels * sizeof(float));
        std::memcpy(m_ring.data(), interleaved + first * kChannels, (n - first) * kChannels * sizeof(float));
        m_head.store(head + n, std::memory_order_release);
        if (n < static_cast<std::size_t>(frames))
            m_dropped.fetch_add(static_cast<long long>(static_cast<std::size_t>(frames) - n), std::memory_order_relaxed);
    }
    m_pushing.store(false);
}

std::size_t CaptureTap::pop(float* out, std::size_t maxFrames)
{
    const std::size_t tail = m_tail.load(std::memory_order_relaxed);
    const std::size_t head = m_head.load(std::memory_order_acquire);
    const std::size_t n = std::min(head - tail, maxFrames);
    if (n == 0)
        return 0;
    const std::size_t at = tail & (kCapacityFrames - 1);
    const std::size_t first = std::min(n, kCapacityFrames - at);
    std::memcpy(out, m_ring.data() + at * kChannels, first * kChannels * sizeof(float));
    std::memcpy(out + first * kChannels, m_ring.data(), (n - first) * kChannels * sizeof(float));
    m_tail.store(tail + n, std::memory_order_release);
    return n;
}

std::size_t CaptureTap::available() const
{
    return m_head.load(std::memory_order_acquire) - m_tail.load(std::memory_order_acquire);
}
