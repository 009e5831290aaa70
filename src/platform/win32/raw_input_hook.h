// Win32 core, no Qt: keys and mouse buttons seen through Raw Input on a message-only window of
// a thread of its own, whichever program has the focus. Raw Input only observes: it takes no
// key, adds nothing to another program's input path and has no timeout to be dropped by.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/event_ring.h"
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

/// What the hook tells besides the input, on the delivery thread.
struct HookNotice {
    enum class Kind {
        /// A registration was lost and could not be made again: keys (or the mouse, while it
        /// is wanted) are not seen.
        deaf,
        /// Every registration wanted is in place again after deaf.
        hearing,
        /// Another window took the foreground.
        foreground,
    };
    Kind kind = Kind::hearing;
    HWND window = nullptr;  // foreground only
};

/// The hook thread reads each WM_INPUT with one GetRawInputData and, for a key press or a
/// button, puts a few bytes into a fixed ring: no lock, no allocation, no wait. The callback
/// runs on a second thread, the delivery thread, so a slow callback delays nothing but later
/// callbacks. Keys and buttons share the ring and come in the order they were made; a key held
/// down is reported once, not for every auto-repeat. The table of held keys is cleared when
/// the session is unlocked, after a resume and when the foreground window changes (told by a
/// WinEvent hook, and looked at on each key as well), since a
/// release made while the program cannot see the input (the lock screen, a UAC prompt, an
/// elevated window) never comes.
///
/// The keyboard is registered while the hook runs. The mouse only while set_mouse_wanted(true):
/// without it no mouse input reaches the process at all. Of the mouse, the right, middle and
/// two side buttons are reported when pressed and when released; a second press without a
/// release between is not. Motion, the wheel and the left button cost one GetRawInputData and
/// a test of the button flags.
class RawInputHook {
public:
    using Callback = std::function<void(const HookEvent&)>;
    using NoticeCallback = std::function<void(const HookNotice&)>;

    /// Windows' RegisterRawInputDevices, or a test's stand-in that refuses as Windows may.
    using Register = BOOL(WINAPI*)(PCRAWINPUTDEVICE devices, UINT count, UINT size);

    explicit RawInputHook(Register register_devices = RegisterRawInputDevices)
        : register_(register_devices) {}
    /// Stops the hook. Not to be destroyed from inside the callback.
    ~RawInputHook();
    RawInputHook(const RawInputHook&) = delete;
    RawInputHook& operator=(const RawInputHook&) = delete;

    /// Makes the window, registers the keyboard (and the mouse if wanted) and returns once
    /// that is done. Returns false, with nothing running, when the window or the keyboard's
    /// registration is refused. callback then receives every named key press and button event,
    /// and notices (may be empty) what the hook tells, both on the delivery thread. A running
    /// hook is stopped first. Not to be called from inside a callback.
    bool start(Callback callback, NoticeCallback notices = {});

    /// Removes the registrations and ends both threads; no callback runs once it returns.
    /// Called from inside the callback it stops the hook at once, and the delivery thread ends
    /// as soon as the callback returns. Harmless when nothing runs.
    void stop();

    /// Whether the mouse is to be registered. Any thread, never waits; the hook's thread
    /// registers or removes it a moment later. Kept across stop() and start().
    void set_mouse_wanted(bool wanted);

    bool running() const { return running_.load(); }
    /// What Raw Input delivers to the hook now, as last registered by its thread.
    bool observes_keys() const { return running() && keys_registered_.load(); }
    bool observes_mouse() const { return running() && mouse_registered_.load(); }

    /// The thread on which the callback runs while the hook is running.
    std::thread::id callback_thread() const { return delivery_thread_.get_id(); }
    /// The hook thread's id while it runs, 0 otherwise: for its CPU time in benchmarks.
    DWORD hook_thread_id() const { return hook_thread_id_.load(); }
    /// The hook thread's message-only window while it runs.
    HWND window() const { return window_.load(); }
    /// Key presses and buttons lost because the delivery thread fell behind by a whole ring.
    std::size_t dropped() const { return ring_.dropped(); }

private:
    // What the hook thread hands over: plain bytes, copied into the ring.
    struct Pending {
        enum class Kind : unsigned char { key, button, notice };
        Kind kind = Kind::key;
        bool pressed = true;
        HookNotice::Kind notice = HookNotice::Kind::hearing;
        MouseButton button = MouseButton::right;
        KeyStroke stroke;
        HWND window = nullptr;
    };

    static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    static void CALLBACK on_foreground(HWINEVENTHOOK, DWORD, HWND hwnd, LONG, LONG, DWORD, DWORD);
    void run_hook(std::promise<bool>& started);
    HWND make_window();
    bool register_one(USHORT usage, DWORD flags, HWND target);
    bool register_devices();
    void check_registrations();
    void follow_foreground(HWND front);
    void read_input(HRAWINPUT input);
    void on_key(const RAWKEYBOARD& key);
    void on_buttons(USHORT flags);
    void on_button(MouseButton button, bool pressed);
    void release_held_buttons();
    void clear_held_keys();
    void hand_over(const Pending& pending);
    void tell(HookNotice::Kind kind, HWND window = nullptr);
    void run_delivery();
    void stop_hook_thread();
    void join_delivery();

    const Register register_;
    Callback callback_;
    NoticeCallback notices_;
    std::thread hook_thread_;
    std::atomic<DWORD> hook_thread_id_{0};
    std::atomic<HWND> window_{nullptr};
    // A stop from inside the callback and one from the owner (its destructor) may overlap:
    // the hook thread is joined under this lock, by whichever comes first.
    std::mutex stop_lock_;
    std::atomic<bool> running_{false};
    std::atomic<bool> mouse_wanted_{false};
    std::atomic<bool> keys_registered_{false};
    std::atomic<bool> mouse_registered_{false};
    std::thread delivery_thread_;

    EventRing<Pending, 1024> ring_;
    HANDLE wake_ = nullptr;  // auto-reset event: the ring has something, or stopping_
    std::atomic<bool> stopping_{false};

    // The rest belongs to the hook thread. Keys seen down and not yet up, by code and E0 flag;
    // buttons likewise, by MouseButton.
    bool down_[2][256] = {};
    bool button_down_[4] = {};
    bool deaf_ = false;
    bool quitting_ = false;
    HWND foreground_ = nullptr;
};

}  // namespace trelvo::win32
