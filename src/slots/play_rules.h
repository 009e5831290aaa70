// What the right button and a typing pause do while a game has the focus: hiding the
// crosshair while aiming, and holding back the hotkeys while the player types into the game's
// chat. Display-free; fed from the keyboard hook's thread through its input filter.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard_hook.h"
#include "settings/settings.h"

namespace trelvo {

/// Hide while aiming. With hold the crosshair is hidden from a right press in the game to the
/// release, wherever that happens; with toggle each right press in the game flips it.
class AimRule {
public:
    /// The right button; in_game when another program than this one has the focus. Returns
    /// whether the crosshair is hidden for aiming now.
    bool on_button(bool pressed, bool in_game);
    /// A new mode shows the crosshair again.
    void set_mode(HideWhileAiming mode);
    bool hidden() const { return hidden_; }

private:
    HideWhileAiming mode_ = HideWhileAiming::off;
    bool hidden_ = false;
};

/// The typing pause. The pause key pressed in the game holds back every bound key and button
/// until a key that ends typing ("enter", "num enter" or "esc"); that key acts on nothing
/// either, since it sends or drops the chat line.
class PauseRule {
public:
    /// Returns whether the press may run its hotkeys.
    bool on_press(std::string_view name, bool in_game);
    /// A new key, or none, ends a pause.
    void set_key(std::optional<std::string> key);
    bool paused() const { return paused_; }

private:
    std::optional<std::string> key_;
    bool paused_ = false;
};

/// Both rules behind one lock, as the hook's input filter. The UI thread sets the modes and
/// whether the game has the focus; the hook's thread feeds the presses.
class PlayGate {
public:
    /// aim_changed runs on the hook's thread after a press or release changed hidden(); it
    /// only posts, and the UI reads hidden() when the post arrives, so that a late post never
    /// undoes a newer state.
    explicit PlayGate(std::function<void()> aim_changed);

    /// The hook's input filter: false holds back the press's hotkeys.
    bool filter(const InputEvent& event);

    void set_in_game(bool in_game) { in_game_.store(in_game, std::memory_order_relaxed); }
    void set_hide_while_aiming(HideWhileAiming mode);
    void set_pause_key(std::optional<std::string> key);

    /// The crosshair is hidden for aiming.
    bool aim_hidden() const;
    bool paused() const;

private:
    const std::function<void()> aim_changed_;
    std::atomic<bool> in_game_{false};
    mutable std::mutex mutex_;
    AimRule aim_;
    PauseRule pause_;
};

}  // namespace trelvo
