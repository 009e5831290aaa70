// The overlay as the X server reports it, waited for on events rather than by polling: a
// poller's round trips would load the server and the second core that the program under
// measurement needs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

struct _XDisplay;

namespace trelvo::bench {

class OverlayWatch {
public:
    /// Watches window (of another connection) for map changes, configures, shape changes and
    /// drawing; its state is read once now and then followed through the events.
    explicit OverlayWatch(unsigned long window);
    ~OverlayWatch();
    OverlayWatch(const OverlayWatch&) = delete;
    OverlayWatch& operator=(const OverlayWatch&) = delete;

    bool ready() const { return dpy_ != nullptr; }
    _XDisplay* display() const { return dpy_; }

    /// Whether the window is mapped (as a top-level window, it is then viewable), as the
    /// server's last event said: reading it costs no round trip.
    bool mapped() const { return mapped_; }
    /// The window's size as the server's last event said.
    int width() const { return width_; }
    int height() const { return height_; }
    /// When the last event was taken off the connection, in trace::now_ns()'s unit.
    std::int64_t last_event_ns() const { return last_event_ns_; }
    /// Takes the damage away and every event so far, so that the next drawing is announced.
    void rearm();
    /// Whether events came in with a reply since and wait to be taken.
    bool events_waiting() const;

    /// Returns once done() holds, checking it now and after each event; false when it still
    /// did not hold by deadline.
    bool wait_until(const std::function<bool()>& done,
                    std::chrono::steady_clock::time_point deadline);

private:
    /// Takes every event queued now; false when none came before deadline.
    bool drain(std::chrono::steady_clock::time_point deadline);

    _XDisplay* dpy_ = nullptr;
    unsigned long window_ = 0;
    unsigned long damage_ = 0;
    int damage_event_ = 0;
    bool mapped_ = false;
    int width_ = 0, height_ = 0;
    std::int64_t last_event_ns_ = 0;
};

}  // namespace trelvo::bench
