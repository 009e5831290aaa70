#include "platform/x11/x11_keyboard_hook.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/key_names.h"
#include "platform/x11/x11_key_names.h"

namespace trelvo {

namespace {

using namespace std::string_view_literals;

// The buttons the hook reports (mouse_button_names() and the aim button), by the number the
// user sees after the pointer mapping. The left button and the wheel (1, 4 … 7) are never
// reported.
std::string_view button_name(int button) {
    switch (button) {
        case 2: return "mouse3"sv;
        case 3: return aim_button_name;
        case 8: return "mouse4"sv;
        case 9: return "mouse5"sv;
        default: return {};
    }
}

}  // namespace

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
    int xkb_opcode, xkb_error, xkb_major = XkbMajorVersion, xkb_minor = XkbMinorVersion;
    if (!XkbQueryExtension(display_, &xkb_opcode, &xkb_event_, &xkb_error, &xkb_major, &xkb_minor))
        return false;
    xkb_major = XkbMajorVersion;
    xkb_minor = XkbMinorVersion;
    if (!XkbUseExtension(display_, &xkb_major, &xkb_minor)) return false;

    // Buttons but never motion: a moving mouse must not wake the hook.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);

    // A new layout (setxkbmap, a desktop's keyboard settings) and a switch between the groups
    // of a multi-layout keymap ("us,ru"); other state changes (modifiers) are not selected.
    constexpr unsigned long keymap_events = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display_, XkbUseCoreKbd, keymap_events, keymap_events);
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbStateNotify, XkbGroupLockMask,
                          XkbGroupLockMask);

    // Read after selecting, so that a change in between is announced and read again.
    read_keymap();
    read_pointer_map();
    return pipe2(wake_pipe_, O_CLOEXEC) == 0;
}

void X11KeyboardHook::run() {
    thread_id_ = static_cast<int>(gettid());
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
    for (;;) {
        if (!XPending(display_)) {
            // One read for a burst of layout events; its replies may bring more events, which
            // the loop takes before select() would miss them in Xlib's queue.
            if (!keymap_stale_) return;
            read_keymap();
            continue;
        }
        XEvent ev;
        XNextEvent(display_, &ev);
        if (ev.type == xkb_event_) {
            on_xkb_event(ev);
            continue;
        }
        if (ev.type == MappingNotify) {
            if (ev.xmapping.request == MappingPointer) read_pointer_map();
            continue;
        }
        XGenericEventCookie& cookie = ev.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != xi_opcode_) continue;
        if (!XGetEventData(display_, &cookie)) continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        const int detail = raw->detail;
        const bool repeat = raw->flags & XIKeyRepeat;
        const int type = cookie.evtype;
        XFreeEventData(display_, &cookie);
        switch (type) {
            case XI_RawKeyPress: on_raw_key(detail, true, repeat); break;
            case XI_RawKeyRelease: on_raw_key(detail, false, repeat); break;
            case XI_RawButtonPress: on_raw_button(detail, true); break;
            case XI_RawButtonRelease: on_raw_button(detail, false); break;
            default: break;
        }
    }
}

void X11KeyboardHook::on_xkb_event(const XEvent& ev) {
    const auto& xkb = reinterpret_cast<const XkbEvent&>(ev);
    switch (xkb.any.xkb_type) {
        case XkbNewKeyboardNotify:
        case XkbMapNotify:
            keymap_stale_ = true;
            group_unknown_ = true;
            break;
        case XkbStateNotify:
            if (xkb.state.changed & XkbGroupLockMask) {
                // The event's group, not the server's current one: a key queued behind this
                // event was pressed in it.
                locked_group_ = xkb.state.locked_group;
                group_unknown_ = false;
                keymap_stale_ = true;
            }
            break;
        default: break;
    }
}

void X11KeyboardHook::on_raw_key(int keycode, bool press, bool repeat) {
    if (keycode < 0 || keycode >= static_cast<int>(key_names_.size())) return;
    if (!press) {
        held_.erase(keycode);
        return;
    }
    const bool first = held_.insert(keycode).second;
    if (repeat || !first) return;
    // The layout events came before this key on the same connection.
    if (keymap_stale_) read_keymap();
    const std::string_view name = key_names_[static_cast<size_t>(keycode)];
    if (!name.empty()) callbacks().deliver(name);
}

void X11KeyboardHook::on_raw_button(int button, bool press) {
    if (button <= 0 || button >= static_cast<int>(held_buttons_.size())) return;
    std::string_view& held = held_buttons_[static_cast<size_t>(button)];
    if (!press) {
        if (held.empty()) return;
        const std::string_view name = std::exchange(held, {});
        callbacks().deliver(name, false);
        return;
    }
    if (!held.empty()) return;
    // Raw events carry the physical button; a left-handed mapping (3 2 1) makes the physical
    // left button the one the user and the game know as the right one.
    const int logical = button <= pointer_map_size_ ? pointer_map_[button - 1] : button;
    const std::string_view name = button_name(logical);
    if (name.empty()) return;
    held = name;
    callbacks().deliver(name, true);
}

void X11KeyboardHook::read_keymap() {
    keymap_stale_ = false;
    key_names_.fill({});
    XkbDescPtr xkb = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb) return;
    if (XkbGetNames(display_, XkbKeyNamesMask, xkb) == Success && xkb->names && xkb->names->keys) {
        // A new keymap may come with its group reset or brought into range.
        XkbStateRec state{};
        if (group_unknown_ && XkbGetState(display_, XkbUseCoreKbd, &state) == Success)
            locked_group_ = state.locked_group;
        group_unknown_ = false;
        for (int kc = xkb->min_key_code; kc <= xkb->max_key_code; ++kc) {
            const char* place = xkb->names->keys[kc].name;
            std::array<unsigned long, XkbNumKbdGroups> level0{};
            const int groups = std::min<int>(XkbKeyNumGroups(xkb, kc), XkbNumKbdGroups);
            for (int g = 0; g < groups; ++g)
                level0[static_cast<size_t>(g)] = XkbKeySymEntry(xkb, kc, 0, g);
            const X11Key key{std::string_view(place, strnlen(place, XkbKeyNameLength)),
                             std::span(level0.data(), static_cast<size_t>(groups)),
                             XkbKeyGroupInfo(xkb, kc)};
            key_names_[static_cast<size_t>(kc)] = x11_key_name(key, locked_group_);
        }
    }
    XkbFreeKeyboard(xkb, 0, True);
}

void X11KeyboardHook::read_pointer_map() {
    pointer_map_size_ =
        XGetPointerMapping(display_, pointer_map_.data(), static_cast<int>(pointer_map_.size()));
}

std::unique_ptr<KeyboardHook> make_keyboard_hook() { return std::make_unique<X11KeyboardHook>(); }

}  // namespace trelvo
