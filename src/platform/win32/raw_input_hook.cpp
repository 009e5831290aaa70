#include "platform/win32/raw_input_hook.h"

#include <wtsapi32.h>

#include <future>
#include <map>

namespace trelvo::win32 {

namespace {

constexpr wchar_t window_class[] = L"TrelvoRawInputHook";
// Posted to the window when set_mouse_wanted() changed what is to be registered.
constexpr UINT mouse_wanted_changed = WM_APP + 1;
// Posted to the thread when its window went: a new one is made and registered.
constexpr UINT window_lost = WM_APP + 2;

constexpr USHORT keyboard_usage = 6;
constexpr USHORT mouse_usage = 2;
constexpr USHORT generic_desktop = 1;

// Every button flag but the left button's; a report without one of these (motion, the wheel,
// the left button) is done with after one test.
constexpr USHORT reported_buttons = RI_MOUSE_RIGHT_BUTTON_DOWN | RI_MOUSE_RIGHT_BUTTON_UP |
                                    RI_MOUSE_MIDDLE_BUTTON_DOWN | RI_MOUSE_MIDDLE_BUTTON_UP |
                                    RI_MOUSE_BUTTON_4_DOWN | RI_MOUSE_BUTTON_4_UP |
                                    RI_MOUSE_BUTTON_5_DOWN | RI_MOUSE_BUTTON_5_UP;

// Posted to the window when another window took the foreground, with that window.
constexpr UINT foreground_changed = WM_APP + 3;

// The WinEvent procedure carries no context but its hook's handle, and may be called on another
// thread than the one that set it.
std::mutex foreground_hooks_lock;
std::map<HWINEVENTHOOK, HWND> foreground_hooks;

}  // namespace

bool RawInputHook::register_one(USHORT usage, DWORD flags, HWND target) {
    RAWINPUTDEVICE device{generic_desktop, usage, flags, target};
    return register_(&device, 1, sizeof(device)) != FALSE;
}

RawInputHook::~RawInputHook() {
    stop();
    if (wake_) CloseHandle(wake_);
}

bool RawInputHook::start(Callback callback, NoticeCallback notices) {
    stop();
    join_delivery();
    callback_ = std::move(callback);
    notices_ = std::move(notices);
    stopping_ = false;
    ring_.clear();
    for (auto& flag : down_)
        for (bool& d : flag) d = false;
    for (bool& d : button_down_) d = false;
    deaf_ = false;
    quitting_ = false;
    foreground_ = GetForegroundWindow();
    if (!wake_) wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!wake_) return false;
    std::promise<bool> started;
    std::future<bool> result = started.get_future();
    hook_thread_ = std::thread([this, &started] { run_hook(started); });
    if (!result.get()) {
        hook_thread_.join();
        return false;
    }
    delivery_thread_ = std::thread([this] { run_delivery(); });
    running_ = true;
    return true;
}

void RawInputHook::set_mouse_wanted(bool wanted) {
    if (mouse_wanted_.exchange(wanted) == wanted) return;
    if (HWND w = window_.load()) PostMessageW(w, mouse_wanted_changed, 0, 0);
}

HWND RawInputHook::make_window() {
    static const ATOM registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = window_procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = window_class;
        return RegisterClassExW(&wc);
    }();
    if (!registered) return nullptr;
    // A message-only window: never shown, never in the z-order, yet a target for Raw Input
    // and for the session's and the power's notifications.
    HWND w = CreateWindowExW(0, window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             GetModuleHandleW(nullptr), this);
    if (!w) return nullptr;
    WTSRegisterSessionNotification(w, NOTIFY_FOR_THIS_SESSION);
    RegisterSuspendResumeNotification(w, DEVICE_NOTIFY_WINDOW_HANDLE);
    window_ = w;
    return w;
}

void RawInputHook::run_hook(std::promise<bool>& started) {
    // The thread's message queue must exist before anyone posts WM_QUIT to it.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    hook_thread_id_ = GetCurrentThreadId();
    // Input waits in this thread's queue until it is read: it goes before the program's other
    // threads, for the few microseconds each message takes.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    HWND w = make_window();
    if (!w || !register_devices()) {
        if (w) DestroyWindow(w);
        window_ = nullptr;
        started.set_value(false);
        return;
    }
    // Out of context: the change comes after the fact, and is passed to this thread's window.
    HWINEVENTHOOK foreground = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND,
                                               nullptr, on_foreground, 0, 0, WINEVENT_OUTOFCONTEXT);
    if (foreground) {
        std::lock_guard guard(foreground_hooks_lock);
        foreground_hooks[foreground] = w;
    }
    started.set_value(true);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == window_lost) {
            HWND again = make_window();
            if (again && foreground) {
                std::lock_guard guard(foreground_hooks_lock);
                foreground_hooks[foreground] = again;
            }
            if (again)
                register_devices();
            else
                tell(HookNotice::Kind::deaf);
            continue;
        }
        DispatchMessageW(&msg);
    }
    quitting_ = true;
    if (foreground) {
        UnhookWinEvent(foreground);
        std::lock_guard guard(foreground_hooks_lock);
        foreground_hooks.erase(foreground);
    }
    if (mouse_registered_) register_one(mouse_usage, RIDEV_REMOVE, nullptr);
    if (keys_registered_) register_one(keyboard_usage, RIDEV_REMOVE, nullptr);
    keys_registered_ = false;
    mouse_registered_ = false;
    if (HWND last = window_.exchange(nullptr)) DestroyWindow(last);
}

bool RawInputHook::register_devices() {
    HWND w = window_.load();
    // Once more on a refusal: a registration may fail while the desktop is being switched.
    const auto attempt = [&](USHORT usage) {
        return register_one(usage, RIDEV_INPUTSINK, w) || register_one(usage, RIDEV_INPUTSINK, w);
    };
    keys_registered_ = w && attempt(keyboard_usage);
    const bool wanted = mouse_wanted_.load();
    if (wanted) {
        mouse_registered_ = w && attempt(mouse_usage);
    } else if (mouse_registered_) {
        register_one(mouse_usage, RIDEV_REMOVE, nullptr);
        mouse_registered_ = false;
        release_held_buttons();
    }
    const bool deaf = !keys_registered_ || (wanted && !mouse_registered_);
    if (deaf != deaf_) {
        deaf_ = deaf;
        tell(deaf ? HookNotice::Kind::deaf : HookNotice::Kind::hearing);
    }
    return keys_registered_;
}

void RawInputHook::check_registrations() {
    // Raw Input keeps one target per device in a process: another part of it registering the
    // keyboard or the mouse takes them from this window without a word.
    RAWINPUTDEVICE devices[16];
    UINT count = 16;
    const UINT got = GetRegisteredRawInputDevices(devices, &count, sizeof(RAWINPUTDEVICE));
    bool keys = false;
    bool mouse = false;
    const HWND w = window_.load();
    for (UINT i = 0; got != static_cast<UINT>(-1) && i < got; ++i) {
        const RAWINPUTDEVICE& d = devices[i];
        if (d.usUsagePage != generic_desktop || d.hwndTarget != w) continue;
        if ((d.dwFlags & RIDEV_INPUTSINK) == 0) continue;
        keys = keys || d.usUsage == keyboard_usage;
        mouse = mouse || d.usUsage == mouse_usage;
    }
    // Also while deaf: a registration refused before may be accepted now.
    if (!keys || keys != keys_registered_.load() || mouse != mouse_registered_.load() ||
        mouse != mouse_wanted_.load()) {
        keys_registered_ = keys;
        mouse_registered_ = mouse;
        register_devices();
    }
}

LRESULT CALLBACK RawInputHook::window_procedure(HWND hwnd, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<RawInputHook*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
        case WM_INPUT:
            self->read_input(reinterpret_cast<HRAWINPUT>(lparam));
            // Input that came while this program was in front is freed by DefWindowProc.
            if (GET_RAWINPUT_CODE_WPARAM(wparam) == RIM_INPUT)
                return DefWindowProcW(hwnd, message, wparam, lparam);
            return 0;
        case mouse_wanted_changed: self->register_devices(); return 0;
        case foreground_changed: self->follow_foreground(reinterpret_cast<HWND>(wparam)); return 0;
        case WM_WTSSESSION_CHANGE:
            if (wparam == WTS_SESSION_UNLOCK) {
                self->clear_held_keys();
                self->release_held_buttons();
                self->check_registrations();
            }
            return 0;
        case WM_POWERBROADCAST:
            if (wparam == PBT_APMRESUMEAUTOMATIC || wparam == PBT_APMRESUMESUSPEND) {
                self->clear_held_keys();
                self->release_held_buttons();
                self->check_registrations();
            }
            return TRUE;
        case WM_DESTROY:
            WTSUnRegisterSessionNotification(hwnd);
            if (!self->quitting_) {
                // Not by the hook's own stop: the registrations went with the window.
                self->window_ = nullptr;
                self->keys_registered_ = false;
                self->mouse_registered_ = false;
                PostThreadMessageW(GetCurrentThreadId(), window_lost, 0, 0);
            }
            return 0;
        default: return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

void CALLBACK RawInputHook::on_foreground(HWINEVENTHOOK hook, DWORD, HWND hwnd, LONG, LONG, DWORD,
                                          DWORD) {
    std::lock_guard guard(foreground_hooks_lock);
    const auto found = foreground_hooks.find(hook);
    if (found != foreground_hooks.end())
        PostMessageW(found->second, foreground_changed, reinterpret_cast<WPARAM>(hwnd), 0);
}

void RawInputHook::follow_foreground(HWND front) {
    // None is in front for a moment while the foreground passes from one window to another.
    if (!front || front == foreground_) return;
    foreground_ = front;
    clear_held_keys();
    check_registrations();
    tell(HookNotice::Kind::foreground, front);
}

void RawInputHook::read_input(HRAWINPUT input) {
    RAWINPUT raw;
    UINT size = sizeof(raw);
    if (GetRawInputData(input, RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) ==
        static_cast<UINT>(-1))
        return;
    if (raw.header.dwType == RIM_TYPEKEYBOARD) {
        on_key(raw.data.keyboard);
    } else if (raw.header.dwType == RIM_TYPEMOUSE) {
        // A move of a gaming mouse comes thousands of times a second: it ends here.
        const USHORT flags = raw.data.mouse.usButtonFlags;
        if (flags & reported_buttons) on_buttons(flags);
    }
}

void RawInputHook::on_key(const RAWKEYBOARD& key) {
    // 0xFF marks the fake half of an escaped sequence (Pause's E1 prefix and the like).
    if (key.VKey == 0 || key.VKey >= 0xFF) return;
    // Wine tells a WinEvent hook only of changes its own thread makes, so a key also looks:
    // a key held in the window before must not swallow its first press in this one.
    follow_foreground(GetForegroundWindow());
    const KeyStroke stroke{key.VKey, key.MakeCode, (key.Flags & RI_KEY_E0) != 0};
    bool& down = down_[stroke.extended ? 1 : 0][stroke.vk];
    if (key.Flags & RI_KEY_BREAK) {
        down = false;
        return;
    }
    if (down) return;  // auto-repeat
    down = true;
    Pending p;
    p.kind = Pending::Kind::key;
    p.stroke = stroke;
    hand_over(p);
}

void RawInputHook::on_buttons(USHORT flags) {
    // One report may carry a press and a release; a press goes first.
    const struct {
        USHORT down, up;
        MouseButton button;
    } buttons[]{{RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP, MouseButton::right},
                {RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP, MouseButton::middle},
                {RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP, MouseButton::back},
                {RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP, MouseButton::forward}};
    for (const auto& b : buttons) {
        if (flags & b.down) on_button(b.button, true);
        if (flags & b.up) on_button(b.button, false);
    }
}

void RawInputHook::on_button(MouseButton button, bool pressed) {
    // Buttons do not repeat, but an up that never came (the button held since before the
    // mouse was registered, or released on the lock screen) must report neither a second
    // press nor the release of a press that was not reported.
    bool& down = button_down_[static_cast<int>(button)];
    if (down == pressed) return;
    down = pressed;
    Pending p;
    p.kind = Pending::Kind::button;
    p.button = button;
    p.pressed = pressed;
    hand_over(p);
}

void RawInputHook::release_held_buttons() {
    // A button held when the mouse went out of sight is reported released, so that an aim it
    // began does not outlast it.
    for (int b = 0; b < 4; ++b)
        if (button_down_[b]) on_button(static_cast<MouseButton>(b), false);
}

void RawInputHook::clear_held_keys() {
    for (auto& flag : down_)
        for (bool& d : flag) d = false;
}

void RawInputHook::tell(HookNotice::Kind kind, HWND window) {
    Pending p;
    p.kind = Pending::Kind::notice;
    p.notice = kind;
    p.window = window;
    hand_over(p);
}

void RawInputHook::hand_over(const Pending& pending) {
    if (ring_.push(pending)) SetEvent(wake_);
}

void RawInputHook::run_delivery() {
    for (;;) {
        WaitForSingleObject(wake_, INFINITE);
        Pending p;
        while (!stopping_.load() && ring_.pop(p)) {
            if (p.kind == Pending::Kind::notice) {
                if (notices_) notices_(HookNotice{p.notice, p.window});
                continue;
            }
            HookEvent event;
            event.source =
                p.kind == Pending::Kind::key ? HookEvent::Source::key : HookEvent::Source::button;
            event.stroke = p.stroke;
            event.button = p.button;
            event.pressed = p.pressed;
            // Named here rather than on the hook thread, which only hands over.
            event.name = event.source == HookEvent::Source::key ? key_name(event.stroke)
                                                                : button_name(event.button);
            if (!event.name.empty()) callback_(event);
        }
        if (stopping_.load()) return;
    }
}

void RawInputHook::stop_hook_thread() {
    std::lock_guard guard(stop_lock_);
    if (!hook_thread_.joinable()) return;
    PostThreadMessageW(hook_thread_id_, WM_QUIT, 0, 0);
    hook_thread_.join();
    hook_thread_id_ = 0;
    running_ = false;
}

void RawInputHook::stop() {
    stop_hook_thread();
    stopping_ = true;
    if (wake_) SetEvent(wake_);
    if (std::this_thread::get_id() != delivery_thread_.get_id()) join_delivery();
}

void RawInputHook::join_delivery() {
    if (delivery_thread_.joinable()) delivery_thread_.join();
}

}  // namespace trelvo::win32
