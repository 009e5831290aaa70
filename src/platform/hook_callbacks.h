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

}  // namespace trelvo
