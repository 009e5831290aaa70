/*
 * Stands in for another program: it opens its own display connection, maps a small window, gives
 * it the input focus, fakes keys and buttons through XTest, and reads back the events that reach
 * that window. The constructor leaves window_ at 0 whenever the display, XTest or the map fails,
 * which is what ready() reports. Each faked input ends in XSync, so the server has it before the
 * caller looks. Every wait reads through next_event_matching and drops each event that does not
 * match.
 */
#include "focused_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>

namespace trelvo::test {

namespace {

bool wait_for_event(Display* dpy, int timeout_ms) {
    // Xlib may already hold read events while the socket is empty, so the queue is checked before
    // poll, which would otherwise wait for nothing.
    if (XPending(dpy)) return true;
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    return poll(&p, 1, timeout_ms) > 0 && XPending(dpy);
}

}  // namespace

FocusedWindow::FocusedWindow() {
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return;
    int event, error, major, minor;
    // Without XTest it returns with window_ still 0; the open connection is closed by the
    // destructor.
    if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor)) return;
    const int screen = DefaultScreen(dpy_);
    const Window w = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), 0, 0, 300, 200, 0,
                                         BlackPixel(dpy_, screen), WhitePixel(dpy_, screen));
    // StructureNotifyMask brings the MapNotify awaited below; the other masks feed received,
    // received_button and lost_focus.
    XSelectInput(dpy_, w, KeyPressMask | ButtonPressMask | StructureNotifyMask | FocusChangeMask);
    XStoreName(dpy_, w, "the game");
    // A window manager that is still starting (openbox right after it announced itself) may
    // drop a map request; asked again, it maps the window. Bounded, so a test fails rather
    // than hangs.
    bool mapped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        // The map request is sent again every 250 ms, so up to 40 times in the 10 s. Events other
        // than this window's MapNotify are read in 50 ms slices and dropped.
        XMapRaised(dpy_, w);
        XFlush(dpy_);
        const auto retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (!mapped && std::chrono::steady_clock::now() < retry) {
            if (!wait_for_event(dpy_, 50)) continue;
            XEvent ev;
            XNextEvent(dpy_, &ev);
            mapped = ev.type == MapNotify && ev.xmap.window == w;
        }
    }
    if (!mapped) return;
    // Focus is set on the server directly, not asked of the window manager; XSync makes it take
    // effect before window_ is published.
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    XSync(dpy_, False);
    // Set last, so ready() is true only once every step above succeeded.
    window_ = w;
}

FocusedWindow::~FocusedWindow() {
    if (dpy_) XCloseDisplay(dpy_);
}

bool FocusedWindow::has_focus() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    return focus == window_;
}

bool FocusedWindow::grab_keyboard() {
    const int status =
        XGrabKeyboard(dpy_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(dpy_, False);
    return status == GrabSuccess;
}

void FocusedWindow::ungrab_keyboard() {
    XUngrabKeyboard(dpy_, CurrentTime);
    XSync(dpy_, False);
}

unsigned char FocusedWindow::keycode(const char* keysym) const {
    // The keycode comes from the server's current mapping of that keysym name.
    return XKeysymToKeycode(dpy_, XStringToKeysym(keysym));
}

void FocusedWindow::key_down(const char* keysym) {
    XTestFakeKeyEvent(dpy_, keycode(keysym), True, CurrentTime);
    XSync(dpy_, False);
}

void FocusedWindow::key_up(const char* keysym) {
    XTestFakeKeyEvent(dpy_, keycode(keysym), False, CurrentTime);
    XSync(dpy_, False);
}

void FocusedWindow::tap_keycode(unsigned char code) {
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
}

void FocusedWindow::button(unsigned number, bool down) {
    XTestFakeButtonEvent(dpy_, number, down ? True : False, CurrentTime);
    XSync(dpy_, False);
}

void FocusedWindow::point_at() {
    XWarpPointer(dpy_, None, window_, 0, 0, 0, 0, 40, 40);
    XSync(dpy_, False);
}

bool FocusedWindow::received_button(unsigned number, int timeout_ms) {
    return next_event_matching(timeout_ms, [number](const XEvent& ev) {
        return ev.type == ButtonPress && ev.xbutton.button == number;
    });
}

bool FocusedWindow::lost_focus(int timeout_ms) {
    const auto lost = [](const XEvent& ev) {
        // A FocusOut with NotifyInferior or NotifyPointer detail does not mean this window lost
        // the focus.
        return ev.type == FocusOut && ev.xfocus.detail != NotifyInferior &&
               ev.xfocus.detail != NotifyPointer;
    };
    // Queued events are drained first without blocking, because next_event_matching returns false
    // at once for a timeout of 0.
    while (XPending(dpy_)) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (lost(ev)) return true;
    }
    return timeout_ms > 0 && next_event_matching(timeout_ms, lost);
}

void FocusedWindow::iconify() {
    XIconifyWindow(dpy_, window_, DefaultScreen(dpy_));
    XSync(dpy_, False);
}

bool FocusedWindow::received(const char* keysym, int timeout_ms) {
    const unsigned char wanted = keycode(keysym);
    return next_event_matching(timeout_ms, [wanted](const XEvent& ev) {
        return ev.type == KeyPress && ev.xkey.keycode == wanted;
    });
}

bool FocusedWindow::next_event_matching(int timeout_ms,
                                        const std::function<bool(const XEvent&)>& wanted) {
    // The deadline is fixed once, so dropped events do not extend it: with 2000 ms, after 1500 ms
    // of other events the next wait is at most 500 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !wait_for_event(dpy_, static_cast<int>(left.count())))
            return false;
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (wanted(ev)) return true;
    }
}

}  // namespace trelvo::test
