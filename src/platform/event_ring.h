// A fixed ring that hands small events from one producing thread to one consuming thread
// without a lock or an allocation. Plain C++, no Qt: the Windows hook's thread fills it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace trelvo {

/// Single producer, single consumer. The producer never waits: when the ring is full the new
/// event is refused and counted, so a stalled consumer costs events, never the producer's time.
template <typename Event, std::size_t Capacity>
class EventRing {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "a power of two");
    static_assert(std::is_trivially_copyable_v<Event>, "copied without a constructor");

public:
    /// Producer's thread only. Returns false, with the event dropped, when the ring is full.
    bool push(const Event& event) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == Capacity) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        slots_[tail & (Capacity - 1)] = event;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    /// Consumer's thread only. Returns false when nothing is waiting.
    bool pop(Event& out) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = slots_[head & (Capacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    /// Consumer's thread only, or while neither side runs: forgets what is waiting.
    void clear() { head_.store(tail_.load(std::memory_order_acquire), std::memory_order_release); }

    /// Events refused because the ring was full, since it was made.
    std::size_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    std::array<Event, Capacity> slots_{};
    // Apart, so that the two threads do not share a cache line for their own index.
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
    std::atomic<std::size_t> dropped_{0};
};

}  // namespace trelvo
