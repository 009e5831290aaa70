#include "platform/win32/low_level_keyboard_hook.h"

namespace trelvo::win32 {

namespace {

// The hook procedure carries no context; each hook thread knows its own hook.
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
    std::promise<bool> installed;
    std::future<bool> result = installed.get_future();
    hook_thread_ = std::thread([this, &installed] { run_hook(installed); });
    if (!result.get()) {
        hook_thread_.join();
        return false;
    }
    delivery_thread_ = std::thread([this] { run_delivery(); });
    return true;
}

void LowLevelKeyboardHook::run_hook(std::promise<bool>& installed) {
    // The thread's message queue must exist before anyone posts WM_QUIT to it.
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    hook_thread_id_ = GetCurrentThreadId();
    this_thread_hook = this;
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, hook_procedure, GetModuleHandleW(nullptr), 0);
    installed.set_value(hook != nullptr);
    if (!hook) return;
    // Windows calls the hook procedure from inside this loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    UnhookWindowsHookEx(hook);
    this_thread_hook = nullptr;
}

LRESULT CALLBACK LowLevelKeyboardHook::hook_procedure(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && this_thread_hook)
        this_thread_hook->queue(wparam, *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam));
    // Always passed on, never suppressed: the focused program gets every key.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

void LowLevelKeyboardHook::queue(WPARAM message, const KBDLLHOOKSTRUCT& key) {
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
    {
        std::lock_guard guard(lock_);
        pending_.push_back(stroke);
    }
    wake_.notify_one();
}

void LowLevelKeyboardHook::run_delivery() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        const KeyStroke stroke = pending_.front();
        pending_.pop_front();
        guard.unlock();
        // Naming happens here rather than in the hook procedure, which only queues.
        const std::string_view name = key_name(stroke);
        if (!name.empty()) callback_(KeyPress{name, stroke});
        guard.lock();
    }
}

void LowLevelKeyboardHook::stop_hook_thread() {
    if (!hook_thread_.joinable()) return;
    PostThreadMessageW(hook_thread_id_, WM_QUIT, 0, 0);
    hook_thread_.join();
    hook_thread_id_ = 0;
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
