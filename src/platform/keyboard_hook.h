// Key presses seen system-wide, whichever program has the keyboard focus. Plain C++, no Qt:
// the Windows core implements it without Qt.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace trelvo {

/// One key press as the hook reports it.
struct KeyEvent {
    /// A name from the key-name table (platform/key_names.h), lower case.
    std::string name;
};

enum class HookStatus {
    ok,
    /// The name is not in the key-name table; nothing was registered.
    invalid_value,
};

/// A global keyboard hook that observes presses without taking them from the focused program.
///
/// Callbacks run on the hook's own thread, never on the caller's. Every operation may be called
/// from any thread, the UI thread or the hook's thread inside a callback, while callbacks are
/// being delivered. No operation waits for the hook's thread or calls a callback itself, so a
/// caller may hold its own lock across them while a callback waits for that lock.
///
/// A held key reports one press, not its auto-repeat. Modifiers held with a key do not change
/// its name.
class KeyboardHook {
public:
    using PressCallback = std::function<void(const KeyEvent&)>;
    using HotkeyCallback = std::function<void()>;

    virtual ~KeyboardHook() = default;

    /// Calls callback for every key press, with the key's name, until remove_all().
    virtual void on_press_any(PressCallback callback) = 0;

    /// Calls callback for every press of the key called name, until remove_all(). The key is not
    /// suppressed: the focused program receives it as well.
    [[nodiscard]] virtual HookStatus add_hotkey(const std::string& name,
                                                HotkeyCallback callback) = 0;

    /// Removes every registered callback. A callback removed this way is not called for any
    /// press that follows, nor for the rest of the press being delivered; one that is already
    /// running finishes.
    virtual void remove_all() = 0;
};

/// The hook of the system the program was built for; its thread runs until it is destroyed.
/// The destructor stops and joins that thread promptly.
std::unique_ptr<KeyboardHook> make_keyboard_hook();

}  // namespace trelvo
