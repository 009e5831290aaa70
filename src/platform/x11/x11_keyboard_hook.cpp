#include "platform/x11/x11_keyboard_hook.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

#include "platform/x11/x11_key_names.h"

namespace trelvo {

X11KeyboardHook::X11KeyboardHook() {
    if (open()) thread_ = std::thread([this] { run(); });
}

X11KeyboardHook::~X11KeyboardHook() {
    if (thread_.joinable()) {
        const char byte = 1;
        [[maybe_unused]] auto n = write(wake_pipe_[1], &byte, 1);
        thread_.join();
    }
    for (int fd : wake_pipe_)
        if (fd != -1) close(fd);
    if (display_) XCloseDisplay(display_);
}

bool X11KeyboardHook::open() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    int event, error;
    if (!XQueryExtension(display_, "XInputExtension", &xi_opcode_, &event, &error)) return false;
    // 2.1 is the first version that delivers raw events while another client grabs the
    // keyboard; 2.2 is what the server offers here.
    int major = 2, minor = 2;
    if (XIQueryVersion(display_, &major, &minor) != Success) return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    XFlush(display_);
    return pipe2(wake_pipe_, O_CLOEXEC) == 0;
}

void X11KeyboardHook::run() {
    const int x_fd = ConnectionNumber(display_);
    for (;;) {
        read_events();
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(x_fd, &fds);
        FD_SET(wake_pipe_[0], &fds);
        if (select(std::max(x_fd, wake_pipe_[0]) + 1, &fds, nullptr, nullptr, nullptr) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (FD_ISSET(wake_pipe_[0], &fds)) return;
    }
}

void X11KeyboardHook::read_events() {
    while (XPending(display_)) {
        XEvent ev;
        XNextEvent(display_, &ev);
        XGenericEventCookie& cookie = ev.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != xi_opcode_) continue;
        if (!XGetEventData(display_, &cookie)) continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        const int keycode = raw->detail;
        const bool repeat = (raw->flags & XIKeyRepeat) || held_.contains(keycode);
        const bool press = cookie.evtype == XI_RawKeyPress;
        XFreeEventData(display_, &cookie);
        if (!press) {
            held_.erase(keycode);
            continue;
        }
        held_.insert(keycode);
        if (repeat) continue;
        // Level 0 of group 0: Shift or Ctrl held does not change the name.
        const KeySym sym = XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, 0);
        const std::string_view name = x11_key_name(sym);
        if (!name.empty()) callbacks_.deliver(name);
    }
}

void X11KeyboardHook::on_press_any(PressCallback callback) {
    callbacks_.on_press_any(std::move(callback));
}

HookStatus X11KeyboardHook::add_hotkey(const std::string& name, HotkeyCallback callback) {
    return callbacks_.add_hotkey(name, std::move(callback));
}

void X11KeyboardHook::remove_all() { callbacks_.remove_all(); }

void X11KeyboardHook::set_input_filter(InputFilter filter) {
    callbacks_.set_input_filter(std::move(filter));
}

std::unique_ptr<KeyboardHook> make_keyboard_hook() { return std::make_unique<X11KeyboardHook>(); }

}  // namespace trelvo
