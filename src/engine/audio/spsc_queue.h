#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

// Fixed-capacity single-producer single-consumer queue of small plain values.
// One thread pushes, one thread pops; neither ever blocks or allocates.
// A full queue refuses the push and the caller decides what to do.
template <class T, std::size_t Capacity>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    // Producer thread only.
    bool push(const T& value)
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        if (head - tail == Capacity)
            return false;
        m_items[head & (Capacity - 1)] = value;
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer thread only.
    bool pop(T& out)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        const std::size_t head = m_head.load(std::memory_order_acquire);
        if (head == tail)
            return false;
        out = m_items[tail & (Capacity - 1)];
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool empty() const
    {
        return m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_acquire);
    }

private:
    std::array<T, Capacity> m_items {};
    alignas(64) std::atomic<std::size_t> m_head { 0 };
    alignas(64) std::atomic<std::size_t> m_tail { 0 };
};

// The consumer's side of a queue of commands stamped with the frame they
// belong to (a member `frame`): applies, in queue order, every command due by
// frame. The first one not due yet is kept in held, with holding set, and
// waits there for a later call. Consumer thread only.
template <class T, std::size_t Capacity, class Apply>
void applyDueCommands(SpscQueue<T, Capacity>& queue, T& held, bool& holding, long long frame, Apply&& apply)
{
    if (holding) {
        if (held.frame > frame)
            return;
        apply(held);
        holding = false;
    }
    T command;
    while (queue.pop(command)) {
        if (command.frame > frame) {
            held = command;
            holding = true;
            return;
        }
        apply(command);
    }
}
