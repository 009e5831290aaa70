#include "platform/win32/low_level_keyboard_hook.h"

namespace trelvo::win32 {

namespace {

// The hook procedures carry no context; each hook thread knows its own hook.
thread_local LowLevelKeyboardHook* this_thread_hook = nullptr;

}  // namespace

LowLevelKeyboardHook::~LowLevelKeyboardHook() { stop(); }

bool LowLevelKeyboardHook::start(Callback callback) {
    stop();
    join_delivery();
    callback_ = std::move(callback);
    {
        std::lock_guard guard(lock_);
        stopping_ = false;
        pending_.clear();
    }
    for (auto& flag : down_)
        for (bool& d : flag) d = false;
    for (bool& d : button_down_) d = false;
    mouse_installed_ = false;
    std::promise<bool> installed;
    std::future<bool> result = installed.get_future();
    hook_thread_ = std::thread([this, &installed] { run_hook(installed); });
    if (!result.get()) {
        hook_thread_.join();
        return false;
    }
    delivery_thread_ = std::thread([this] { run_delivery(); });
    running_ = true;
    return true;
}

void LowLevelKeyboardHook::run_hook(std::promise<bool>& installed) {
    // The thread's message queue must exist before anyone posts WM_QUIT to it.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    hook_thread_id_ = GetCurrentThreadId();
    this_thread_hook = this;
    const HINSTANCE module = GetModuleHandleW(nullptr);
    HHOOK keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_procedure, module, 0);
    // The keys are what the program cannot do without; buttons only add binds and aiming.
    HHOOK mouse = keyboard ? SetWindowsHookExW(WH_MOUSE_LL, mouse_procedure, module, 0) : nullptr;
    mouse_installed_ = mouse != nullptr;
    installed.set_value(keyboard != nullptr);
    if (!keyboard) {
        this_thread_hook = nullptr;
        return;
    }
    // Windows calls both hook procedures from inside this loop, in the order of the input.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (mouse) UnhookWindowsHookEx(mouse);
    UnhookWindowsHookEx(keyboard);
    this_thread_hook = nullptr;
}

LRESULT CALLBACK LowLevelKeyboardHook::keyboard_procedure(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && this_thread_hook)
        this_thread_hook->queue_key(wparam, *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam));
    // Always passed on, never suppressed: the focused program gets every key.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK LowLevelKeyboardHook::mouse_procedure(int code, WPARAM wparam, LPARAM lparam) {
    // Motion comes hundreds of times a second while a game is played: it misses every case and
    // costs nothing more than the switch. So do the wheel and the left button.
    if (code == HC_ACTION) {
        switch (wparam) {
            case WM_RBUTTONDOWN:
            case WM_RBUTTONUP:
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
            case WM_XBUTTONDOWN:
            case WM_XBUTTONUP:
                if (this_thread_hook)
                    this_thread_hook->queue_button(
                        wparam, *reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam));
                break;
            default: break;
        }
    }
    // Always passed on, never suppressed: the game gets every click.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

void LowLevelKeyboardHook::queue_key(WPARAM message, const KBDLLHOOKSTRUCT& key) {
    const KeyStroke stroke{static_cast<unsigned>(key.vkCode & 0xFF),
                           static_cast<unsigned>(key.scanCode), (key.flags & LLKHF_EXTENDED) != 0};
    bool& down = down_[stroke.extended ? 1 : 0][stroke.vk];
    if (message == WM_KEYUP || message == WM_SYSKEYUP) {
        down = false;
        return;
    }
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return;
    if (down) return;  // auto-repeat
    down = true;
    HookEvent event;
    event.stroke = stroke;
    push(event);
}

void LowLevelKeyboardHook::queue_button(WPARAM message, const MSLLHOOKSTRUCT& mouse) {
    HookEvent event;
    event.source = HookEvent::Source::button;
    switch (message) {
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: event.button = MouseButton::right; break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: event.button = MouseButton::middle; break;
        default:
            switch (HIWORD(mouse.mouseData)) {
                case XBUTTON1: event.button = MouseButton::back; break;
                case XBUTTON2: event.button = MouseButton::forward; break;
                default: return;
            }
    }
    event.pressed =
        message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_XBUTTONDOWN;
    // Buttons do not repeat, but an up that never came (taken by another program's hook, or a
    // button held since before the hook began) must report neither a second press nor the
    // release of a press that was not reported.
    bool& down = button_down_[static_cast<int>(event.button)];
    if (down == event.pressed) return;
    down = event.pressed;
    push(event);
}

void LowLevelKeyboardHook::push(const HookEvent& event) {
    {
        std::lock_guard guard(lock_);
        pending_.push_back(event);
    }
    wake_.notify_one();
}

void LowLevelKeyboardHook::run_delivery() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        HookEvent event = pending_.front();
        pending_.pop_front();
        guard.unlock();
        // Naming happens here rather than in the hook procedures, which only queue.
        event.name = event.source == HookEvent::Source::key ? key_name(event.stroke)
                                                            : button_name(event.button);
        if (!event.name.empty()) callback_(event);
        guard.lock();
    }
}

void LowLevelKeyboardHook::stop_hook_thread() {
    std::lock_guard guard(stop_lock_);
    if (!hook_thread_.joinable()) return;
    PostThreadMessageW(hook_thread_id_, WM_QUIT, 0, 0);
    hook_thread_.join();
    hook_thread_id_ = 0;
    running_ = false;
}

void LowLevelKeyboardHook::stop() {
    stop_hook_thread();
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        pending_.clear();
    }
    wake_.notify_all();
    if (std::this_thread::get_id() != delivery_thread_.get_id()) join_delivery();
}

void LowLevelKeyboardHook::join_delivery() {
    if (delivery_thread_.joinable()) delivery_thread_.join();
}

}  // namespace trelvo::win32
