// Timestamps of a press on its way to the screen, for the latency benchmarks: where the time
// between the hook and the X server goes. Off unless a benchmark starts it; a mark then costs a
// clock read and an atomic increment, and never blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trelvo::trace {

enum class Point : std::uint8_t {
    hook_event,      // the hook thread has the press, before any callback
    quick_shown,     // the hook thread sent the slot's ready frame to the window itself
    ui_arrival,      // the post reached the UI thread
    change_skin,     // the slot's frame is being drawn
    frame_set,       // frame and shape handed to the window
    geometry_set,    // the window's size and place requested
    paint_begin,     // the window's paint starts
    paint_end,       // the window's paint is done (the toolkit flushes it next)
    visibility_set,  // the overlay shown or hidden for aiming
};

const char* name(Point p);

struct Mark {
    Point point;
    std::int64_t ns;  // steady clock, nanoseconds
};

/// Records up to capacity marks from now on, discarding any earlier ones.
void start(std::size_t capacity);
/// Stops recording and hands back the marks in the order they were taken.
std::vector<Mark> stop();

void mark(Point p) noexcept;

/// The steady clock's reading in the marks' unit.
std::int64_t now_ns() noexcept;

}  // namespace trelvo::trace
