// Bound presses shown on the hook's thread at once, against the posts that bring each press
// to the UI thread after it.
#pragma once

#include <atomic>
#include <cstdint>

namespace trelvo {

class PressOrder {
public:
    /// Hook thread: the number of a new press.
    std::uint64_t next() { return ++last_; }
    /// Hook thread: press is on the screen already.
    void shown_at_once(std::uint64_t press) { shown_ = press; }
    /// UI thread: whether a later press is on the screen already; its own post follows, and
    /// acting on this one would bring back the slot it replaced.
    bool overtaken(std::uint64_t press) const { return shown_ > press; }

private:
    std::atomic<std::uint64_t> last_{0};
    std::atomic<std::uint64_t> shown_{0};
};

}  // namespace trelvo
