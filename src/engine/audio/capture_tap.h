#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

// The recording's tap on the finished mix: a fixed-size single-producer
// single-consumer ring of interleaved stereo float frames. The render pushes
// each finished block into it while it is armed; a writer thread takes them
// out. A block that does not fit is dropped (and counted), never waited for.
class CaptureTap {
public:
    static constexpr int kChannels = 2;
    // About three seconds at 44.1 kHz: the writer drains it many times a
    // second, so only a stalled disk fills it.
    static constexpr std::size_t kCapacityFrames = std::size_t(1) << 17;

    // Allocates the ring (once). Main thread only, while disarmed.
    void prepare();
    // Frees the ring (a megabyte) between recordings; arm() makes it again.
    // Main thread only, while disarmed; nothing while armed.
    void release();
    bool prepared() const { return !m_ring.empty(); }
    // Starts taking frames (allocating the ring first when it is not
    // there): the ring is emptied of anything left from before, and the
    // dropped count restarts at 0. Main thread only; the consumer thread
    // must not be reading meanwhile.
    void arm();
    // Stops taking frames and returns once no push is under way, so nothing
    // more arrives after it. Main thread only; waits at most for one push.
    void disarm();
    // Pauses and resumes taking frames without emptying the ring. Main
    // thread only.
    void setTaking(bool taking) { m_taking.store(taking); }
    bool armed() const { return m_armed.load(); }

    // Audio thread; never blocks or allocates. Pushes what fits while armed
    // and taking, counts the rest as dropped.
    void push(const float* interleaved, int frames);

    // Consumer thread: takes up to maxFrames frames into out, returns how many.
    std::size_t pop(float* out, std::size_t maxFrames);
    // Frames waiting in the ring. Any thread.
    std::size_t available() const;
    // Frames the render could not push since arm(). Any thread.
    long long dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    std::vector<float> m_ring; // kCapacityFrames * kChannels once prepared
    std::atomic<bool> m_armed { false };
    std::atomic<bool> m_taking { true };
    std::atomic<bool> m_pushing { false };
    std::atomic<long long> m_dropped { 0 };
    alignas(64) std::atomic<std::size_t> m_head { 0 }; // frames pushed
    alignas(64) std::atomic<std::size_t> m_tail { 0 }; // frames popped
};
