/*
 * Follows one window from a connection of its own, as another client would see it. Map and
 * configure events keep the map state and size current, while shape and damage events only stamp
 * the time of the last event taken. The expected sequence is to construct, call rearm() before
 * each measurement to clear old damage and events, then call wait_until() with a predicate over
 * that state. last_event_ns then dates the final change the server announced.
 */
#include "overlay_watch.h"

#include <poll.h>

#include "platform/latency_trace.h"

// Xlib last: its macros clash with the standard library's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/shape.h>

namespace trelvo::bench {

OverlayWatch::OverlayWatch(unsigned long window) : window_(window) {
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return;
    XSelectInput(dpy_, window_, StructureNotifyMask);
    XShapeSelectInput(dpy_, window_, ShapeNotifyMask);
    int damage_error = 0;
    // When the server has no Xdamage, damage_ stays zero and drawing produces no events, so only
    // map, configure and shape events stamp the time.
    if (XDamageQueryExtension(dpy_, &damage_event_, &damage_error))
        damage_ = XDamageCreate(dpy_, window_, XDamageReportNonEmpty);
    // Read after selecting, so that no change falls between the two.
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy_, window_, &a)) {
        mapped_ = a.map_state == IsViewable;
        width_ = a.width;
        height_ = a.height;
    }
}

OverlayWatch::~OverlayWatch() {
    if (!dpy_) return;
    if (damage_) XDamageDestroy(dpy_, damage_);
    XCloseDisplay(dpy_);
}

// Polls only when Xlib's queue is empty, adding 1 ms so that truncating to whole milliseconds
// cannot end the wait early. It returns false when the deadline has passed or nothing arrived, and
// otherwise takes every queued event.
bool OverlayWatch::drain(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!XPending(dpy_)) {
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, int(left.count()) + 1) <= 0) return false;
    }
    while (XPending(dpy_)) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        last_event_ns_ = trace::now_ns();
        switch (ev.type) {
            case MapNotify: mapped_ = true; break;
            case UnmapNotify: mapped_ = false; break;
            case ConfigureNotify:
                width_ = ev.xconfigure.width;
                height_ = ev.xconfigure.height;
                break;
            default:
                // Each drawing is announced once until the damage is taken away again.
                if (damage_ && ev.type == damage_event_ + XDamageNotify)
                    XDamageSubtract(dpy_, damage_, None, None);
        }
    }
    return true;
}

// Subtracting first and then syncing puts every event caused before this point into the queue, and
// a drain with the deadline at now takes them without waiting.
void OverlayWatch::rearm() {
    if (damage_) XDamageSubtract(dpy_, damage_, None, None);
    XSync(dpy_, False);
    drain(std::chrono::steady_clock::now());
}

bool OverlayWatch::events_waiting() const { return XEventsQueued(dpy_, QueuedAlready) > 0; }

// On a timeout, done() is checked once more, since the last drain may have changed the state.
bool OverlayWatch::wait_until(const std::function<bool()>& done,
                              std::chrono::steady_clock::time_point deadline) {
    while (!done()) {
        if (!drain(deadline)) return done();
    }
    return true;
}

}  // namespace trelvo::bench
