// Key presses and mouse buttons seen system-wide, whichever program has the focus. Plain C++,
// no Qt: the Windows core implements it without Qt.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace trelvo {

/// One press as the hook reports it.
struct KeyEvent {
    /// A bind name (platform/key_names.h): a key of the table or a bindable mouse button.
    std::string name;
};

/// A press or release as the input filter sees it.
struct InputEvent {
    /// A bind name, or aim_button_name for the right button. Keys are reported when pressed;
    /// buttons when pressed and when released.
    std::string name;
    bool pressed = true;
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
/// its name. Mouse motion is never observed: a moving mouse costs the hook nothing.
class KeyboardHook {
public:
    using PressCallback = std::function<void(const KeyEvent&)>;
    using HotkeyCallback = std::function<void()>;
    /// Sees every press and release before the press's callbacks run, on the hook's thread.
    /// Returns whether this press may run its hotkeys; a callback of every press (a capture)
    /// runs whatever it returns. A release's answer is ignored.
    using InputFilter = std::function<bool(const InputEvent&)>;

    virtual ~KeyboardHook() = default;

    /// Calls callback for every press of a key or a bindable button, with its name, until
    /// remove_all(). The left and right buttons never reach it.
    virtual void on_press_any(PressCallback callback) = 0;

    /// Calls callback for every press of the key called name, until remove_all(). The key is not
    /// suppressed: the focused program receives it as well.
    [[nodiscard]] virtual HookStatus add_hotkey(const std::string& name,
                                                HotkeyCallback callback) = 0;

    /// Removes every registered callback. A callback removed this way is not called for any
    /// press that follows, nor for the rest of the press being delivered; one that is already
    /// running finishes.
    virtual void remove_all() = 0;

    /// Replaces the input filter; an empty function is none. remove_all() leaves it in place.
    virtual void set_input_filter(InputFilter filter) = 0;
};

/// The hook of the system the program was built for; its thread runs until it is destroyed.
/// The destructor stops and joins that thread promptly.
std::unique_ptr<KeyboardHook> make_keyboard_hook();

}  // namespace trelvo
