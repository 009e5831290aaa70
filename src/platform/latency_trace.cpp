/*
 * Keeps a fixed array of slots that any thread fills with a timestamp and a point while recording
 * is on, and reads the filled slots back in slot order once recording stops. A shared atomic
 * counter hands each mark its own slot, so two marks never write the same one.
 */
#include "platform/latency_trace.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace trelvo::trace {

namespace {

// written is stored last, with release order, so a reader that sees it true also sees ns and
// point.
struct Slot {
    std::atomic<std::int64_t> ns{0};
    std::atomic<std::uint8_t> point{0};
    std::atomic<bool> written{false};
};

std::atomic<bool> recording{false};
std::atomic<std::size_t> next{0};
std::size_t slot_count = 0;
std::unique_ptr<Slot[]> slots;

}  // namespace

const char* name(Point p) {
    switch (p) {
        case Point::hook_event: return "hook event";
        case Point::quick_shown: return "sent by the hook";
        case Point::ui_arrival: return "UI thread";
        case Point::change_skin: return "drawing";
        case Point::frame_set: return "frame and shape";
        case Point::geometry_set: return "geometry";
        case Point::paint_begin: return "paint";
        case Point::paint_end: return "painted";
        case Point::visibility_set: return "shown/hidden";
    }
    // Fallback for a value outside the listed points.
    return "?";
}

std::int64_t now_ns() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void start(std::size_t capacity) {
    recording.store(false);
    slots = std::make_unique<Slot[]>(capacity);
    slot_count = capacity;
    next.store(0);
    recording.store(true);
}

std::vector<Mark> stop() {
    recording.store(false);
    std::vector<Mark> marks;
    // next keeps counting past the capacity once marks are dropped, so it is clamped: with
    // capacity 100 and 130 marks attempted, taken is 100.
    const std::size_t taken = std::min(next.load(), slot_count);
    for (std::size_t i = 0; i < taken; ++i) {
        const Slot& s = slots[i];
        if (!s.written.load(std::memory_order_acquire)) continue;
        marks.push_back({Point(s.point.load(std::memory_order_relaxed)),
                         s.ns.load(std::memory_order_relaxed)});
    }
    return marks;
}

void mark(Point p) noexcept {
    if (!recording.load(std::memory_order_acquire)) return;
    const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
    // Marks beyond the capacity are dropped; with capacity 0, every mark is.
    if (i >= slot_count) return;
    Slot& s = slots[i];
    s.ns.store(now_ns(), std::memory_order_relaxed);
    s.point.store(std::uint8_t(p), std::memory_order_relaxed);
    s.written.store(true, std::memory_order_release);
}

}  // namespace trelvo::trace
