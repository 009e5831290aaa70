// Win32 core, no Qt: the global keyboard hook. A low-level hook (WH_KEYBOARD_LL) on a thread
// of its own with a message loop observes every key press of the session, whichever program
// has the focus; it never suppresses a key.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/win32/win32_key_names.h"

namespace trelvo::win32 {

/// One key press, named from the shared table.
struct KeyPress {
    std::string_view name;  // never empty: keys without a name are not reported
    KeyStroke stroke;
};

/// Windows calls a low-level hook synchronously for every key and silently removes one that
/// is slow to answer. So the hook procedure only queues the key and always passes it on with
/// CallNextHookEx; the callback runs on a second thread, the delivery thread, where a slow
/// callback delays nothing but later callbacks. Presses come in the order they were made; a
/// key held down is reported once, not for every auto-repeat.
class LowLevelKeyboardHook {
public:
    using Callback = std::function<void(const KeyPress&)>;

    LowLevelKeyboardHook() = default;
    /// Stops the hook. Not to be destroyed from inside the callback.
    ~LowLevelKeyboardHook();
    LowLevelKeyboardHook(const LowLevelKeyboardHook&) = delete;
    LowLevelKeyboardHook& operator=(const LowLevelKeyboardHook&) = delete;

    /// Installs the hook on a new thread and returns once it is in place, or false when
    /// Windows refuses it. callback then receives every named key press on the delivery
    /// thread. A running hook is stopped first. Not to be called from inside the callback.
    bool start(Callback callback);

    /// Removes the hook and ends both threads; no callback runs once it returns. Called from
    /// inside the callback it stops the hook at once, and the delivery thread ends as soon as
    /// the callback returns. Harmless when nothing runs.
    void stop();

    bool running() const { return hook_thread_.joinable(); }

    /// The thread on which the callback runs while the hook is running.
    std::thread::id callback_thread() const { return delivery_thread_.get_id(); }

private:
    static LRESULT CALLBACK hook_procedure(int code, WPARAM wparam, LPARAM lparam);
    void run_hook(std::promise<bool>& installed);
    void run_delivery();
    void queue(WPARAM message, const KBDLLHOOKSTRUCT& key);
    void stop_hook_thread();
    void join_delivery();

    Callback callback_;
    std::thread hook_thread_;
    DWORD hook_thread_id_ = 0;
    std::thread delivery_thread_;

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<KeyStroke> pending_;
    bool stopping_ = false;

    // Keys seen down and not yet up, by code and extended flag; touched on the hook thread only.
    bool down_[2][256] = {};
};

}  // namespace trelvo::win32
