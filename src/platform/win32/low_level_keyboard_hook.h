// Win32 core, no Qt: the global keyboard and mouse-button hook. Low-level hooks (WH_KEYBOARD_LL
// and WH_MOUSE_LL) on a thread of their own with one message loop observe every key press and
// the mouse buttons of the session, whichever program has the focus; they never suppress any.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/win32/win32_key_names.h"

namespace trelvo::win32 {

/// One key press, or one press or release of a mouse button, named from the shared table.
struct HookEvent {
    enum class Source { key, button };

    std::string_view name;  // never empty: keys without a name are not reported
    Source source = Source::key;
    bool pressed = true;                      // keys are reported when pressed only
    KeyStroke stroke;                         // keys only
    MouseButton button = MouseButton::right;  // buttons only
};

/// Windows calls a low-level hook synchronously for every input and silently removes one that
/// is slow to answer. So the hook procedures only queue and always pass the input on with
/// CallNextHookEx; the callback runs on a second thread, the delivery thread, where a slow
/// callback delays nothing but later callbacks. Keys and buttons share one queue and come in
/// the order they were made. A key held down is reported once, not for every auto-repeat.
///
/// Of the mouse, only the right, middle and two side buttons are reported, when pressed and
/// when released; a second press without a release between is not. Motion, the wheel and the
/// left button pass untouched, at the cost of one comparison each.
class LowLevelKeyboardHook {
public:
    using Callback = std::function<void(const HookEvent&)>;

    LowLevelKeyboardHook() = default;
    /// Stops the hook. Not to be destroyed from inside the callback.
    ~LowLevelKeyboardHook();
    LowLevelKeyboardHook(const LowLevelKeyboardHook&) = delete;
    LowLevelKeyboardHook& operator=(const LowLevelKeyboardHook&) = delete;

    /// Installs the hooks on a new thread and returns once they are in place. Returns false,
    /// with nothing installed, when Windows refuses the keyboard hook; a refused mouse hook
    /// leaves the keys working without buttons (observes_buttons()). callback then receives
    /// every named key press and button event on the delivery thread. A running hook is
    /// stopped first. Not to be called from inside the callback.
    bool start(Callback callback);

    /// Removes the hooks and ends both threads; no callback runs once it returns. Called from
    /// inside the callback it stops the hooks at once, and the delivery thread ends as soon as
    /// the callback returns. Harmless when nothing runs.
    void stop();

    bool running() const { return running_.load(); }

    /// Whether the running hook observes the mouse buttons as well as the keys.
    bool observes_buttons() const { return running() && mouse_installed_; }

    /// The thread on which the callback runs while the hook is running.
    std::thread::id callback_thread() const { return delivery_thread_.get_id(); }

private:
    static LRESULT CALLBACK keyboard_procedure(int code, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK mouse_procedure(int code, WPARAM wparam, LPARAM lparam);
    void run_hook(std::promise<bool>& installed);
    void run_delivery();
    void queue_key(WPARAM message, const KBDLLHOOKSTRUCT& key);
    void queue_button(WPARAM message, const MSLLHOOKSTRUCT& mouse);
    void push(const HookEvent& event);
    void stop_hook_thread();
    void join_delivery();

    Callback callback_;
    std::thread hook_thread_;
    DWORD hook_thread_id_ = 0;
    // A stop from inside the callback and one from the owner (its destructor) may overlap:
    // the hook thread is joined under this lock, by whichever comes first.
    std::mutex stop_lock_;
    std::atomic<bool> running_{false};
    bool mouse_installed_ = false;
    std::thread delivery_thread_;

    std::mutex lock_;
    std::condition_variable wake_;
    // Named on the delivery thread, not in the hook procedures.
    std::deque<HookEvent> pending_;
    bool stopping_ = false;

    // Keys seen down and not yet up, by code and extended flag, and buttons likewise, by
    // MouseButton; touched on the hook thread only.
    bool down_[2][256] = {};
    bool button_down_[4] = {};
};

}  // namespace trelvo::win32
