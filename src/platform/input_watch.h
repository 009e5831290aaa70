// What the system's input layer has to tell the player beyond the presses: that it cannot see
// them, or that the focused game's input is hidden from it. Plain C++, no Qt.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/keyboard_hook.h"

namespace trelvo {

struct InputNotice {
    enum class Kind {
        /// The hook lost its hold on the keys (or the mouse while it is wanted) and could not
        /// take it again: binds do nothing until it comes back.
        deaf,
        /// It holds everything again.
        hearing,
        /// The focused game runs elevated and this program does not: the system hides the
        /// game's input. Told once per game while the program runs.
        elevated_game,
    };
    Kind kind = Kind::hearing;
    /// elevated_game: the game window's title.
    std::string game_title;
};

/// Implemented by a keyboard hook whose system needs it (Windows); see input_watch_of().
class InputWatch {
public:
    using Listener = std::function<void(const InputNotice&)>;

    virtual ~InputWatch() = default;

    /// Replaces the listener; it runs on the hook's thread and only posts. A hook that could
    /// not start at all tells it deaf at once, on the caller's thread.
    virtual void set_listener(Listener listener) = 0;

    /// Whether the right button's presses and releases are wanted (hiding while aiming). The
    /// hook observes the mouse only while they are, or while a button is bound or a capture
    /// waits, which it sees among its own registrations.
    virtual void set_aim_button_wanted(bool wanted) = 0;

    /// Starts a copy of the program as administrator, which takes over from this one. Returns
    /// why it did not start, or none once it has.
    virtual std::optional<std::string> start_elevated_copy() = 0;
};

/// The hook's watch when its system has one; nullptr where nothing needs telling (X11).
inline InputWatch* input_watch_of(KeyboardHook* hook) { return dynamic_cast<InputWatch*>(hook); }

}  // namespace trelvo
