// The callbacks registered with a keyboard hook and their delivery; every system's hook keeps
// its registrations here and only turns native events into names. Plain C++, no Qt.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard_hook.h"

namespace trelvo {

/// The registration half of KeyboardHook, safe to call from any thread and from a callback.
class HookCallbacks {
public:
    void on_press_any(KeyboardHook::PressCallback callback);
    [[nodiscard]] HookStatus add_hotkey(const std::string& name,
                                        KeyboardHook::HotkeyCallback callback);
    void remove_all();
    void set_input_filter(KeyboardHook::InputFilter filter);

    /// Calls, on the calling thread, the input filter and then, for a press, each callback
    /// registered for it in the order of registration, skipping one that a callback before it
    /// removed. A name outside the bind names (the right button) reaches the filter alone. No
    /// lock is held while a callback runs.
    void deliver(std::string_view name, bool pressed = true);

    /// What is registered now: whether a callback for every press is, and the hotkeys' names.
    struct Registered {
        int any_presses = 0;
        std::vector<std::string> hotkeys;
    };
    Registered registered() const;

private:
    struct Entry;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::shared_ptr<const KeyboardHook::InputFilter> filter_;
};

/// What every system's KeyboardHook shares: its registrations, kept in callbacks(), which the
/// system's own code delivers to. A hook that must follow what is registered (the Windows one
/// registers the mouse only while a button is wanted) overrides registrations_changed().
class KeyboardHookBase : public KeyboardHook {
public:
    void on_press_any(PressCallback callback) final;
    [[nodiscard]] HookStatus add_hotkey(const std::string& name, HotkeyCallback callback) final;
    void remove_all() final;
    void set_input_filter(InputFilter filter) final;

protected:
    HookCallbacks& callbacks() { return callbacks_; }
    const HookCallbacks& callbacks() const { return callbacks_; }

    /// Runs after each change of the registrations (not of the filter), with
    /// registration_lock() held.
    virtual void registrations_changed() {}
    /// Held while a registration changes and registrations_changed() follows it, so that of
    /// two threads changing them the last change is the one followed; never while a callback
    /// runs.
    std::mutex& registration_lock() { return registration_lock_; }

private:
    // A base's members outlive the system's own: the hook's threads there end before the
    // registrations they deliver to go.
    HookCallbacks callbacks_;
    std::mutex registration_lock_;
};

}  // namespace trelvo
