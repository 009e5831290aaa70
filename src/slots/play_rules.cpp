/*
 * AimRule and PauseRule are small state machines, and PlayGate runs both behind one mutex as the
 * keyboard hook's input filter. filter sends the aim button to AimRule and always holds it back
 * from the hotkeys. Other presses go to PauseRule, and other releases pass untouched. in_game is
 * an atomic the UI thread stores, read without the lock. aim_changed runs only after the lock is
 * released.
 */
#include "slots/play_rules.h"

#include <utility>

#include "platform/key_names.h"

namespace trelvo {

namespace {

// Exact, lower-case matches against the key names on_press receives.
bool ends_typing(std::string_view name) {
    return name == "enter" || name == "num enter" || name == "esc";
}

}  // namespace

// In off mode hidden_ is never changed, so it stays false, as set_mode and the initial value leave
// it.
bool AimRule::on_button(bool pressed, bool in_game) {
    switch (mode_) {
        case HideWhileAiming::off: break;
        case HideWhileAiming::hold:
            // A release outside the game still ends the aim, or the crosshair would stay away.
            if (!pressed)
                hidden_ = false;
            else if (in_game)
                hidden_ = true;
            break;
        // Releases and presses outside the game leave the toggle as it is.
        case HideWhileAiming::toggle:
            if (pressed && in_game) hidden_ = !hidden_;
            break;
    }
    return hidden_;
}

void AimRule::set_mode(HideWhileAiming mode) {
    mode_ = mode;
    hidden_ = false;
}

bool PauseRule::on_press(std::string_view name, bool in_game) {
    // While paused every press is held back, the ending key and the pause key included.
    if (paused_) {
        if (ends_typing(name)) paused_ = false;
        return false;
    }
    // No key means no pause. The pause key outside the game runs its hotkeys like any other key.
    if (key_ && name == *key_ && in_game) {
        paused_ = true;
        return false;
    }
    return true;
}

void PauseRule::set_key(std::optional<std::string> key) {
    key_ = std::move(key);
    paused_ = false;
}

PlayGate::PlayGate(std::function<void()> aim_changed) : aim_changed_(std::move(aim_changed)) {}

bool PlayGate::filter(const InputEvent& event) {
    // Read once, so both rules judge this event by the same value.
    const bool in_game = in_game_.load(std::memory_order_relaxed);
    if (event.name == aim_button_name) {
        bool changed;
        {
            // The compare and the update share the lock, so a concurrent set_hide_while_aiming
            // cannot fall between them.
            std::lock_guard lock(mutex_);
            const bool before = aim_.hidden();
            changed = aim_.on_button(event.pressed, in_game) != before;
        }
        // Called with the lock released: std::mutex is not recursive, so a callback reading
        // aim_hidden() under the lock would deadlock.
        if (changed) aim_changed_();
        return false;
    }
    // A release of any other key passes without reaching the pause rule.
    if (!event.pressed) return true;
    std::lock_guard lock(mutex_);
    return pause_.on_press(event.name, in_game);
}

void PlayGate::set_hide_while_aiming(HideWhileAiming mode) {
    std::lock_guard lock(mutex_);
    aim_.set_mode(mode);
}

void PlayGate::set_pause_key(std::optional<std::string> key) {
    std::lock_guard lock(mutex_);
    pause_.set_key(std::move(key));
}

bool PlayGate::aim_hidden() const {
    std::lock_guard lock(mutex_);
    return aim_.hidden();
}

bool PlayGate::paused() const {
    std::lock_guard lock(mutex_);
    return pause_.paused();
}

}  // namespace trelvo
