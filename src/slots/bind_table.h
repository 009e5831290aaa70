// Key binds across two threads: the capture of a new bind, auto-steal, and the registration of
// one hotkey per bound slot. Display-free; the hook is the platform's interface.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/keyboard_hook.h"
#include "profiles/profile.h"

namespace trelvo {

using Keybinds = OrderedMap<SlotNumber, std::optional<KeyName>>;

/// The reserved name that clears a bind during a capture.
inline const QString clear_bind_key = QStringLiteral("esc");

/// What the table asks of the UI. Each is called on the hook's thread, so each only posts to
/// the UI thread and returns.
struct BindPosts {
    /// Show text on slot's bind button, in its resting look; posted at once.
    std::function<void(SlotNumber slot, const QString& text)> update_bind_ui;
    /// Register the hotkeys again, 50 ms later.
    std::function<void()> setup_weapon_hotkeys_later;
    /// Switch to slot, unless the crosshair is switched off.
    std::function<void(SlotNumber slot)> safe_change_skin;
    /// Flip the visibility switch: the visibility key was pressed.
    std::function<void()> toggle_visibility;
};

/// The one lock over the live state's keybinds and the slot whose bind is being captured.
///
/// The keybinds map itself stays in the live state, where profiles are read and written; the
/// table holds a reference to it. While a capture waits the hook's thread may write the map, so
/// every access from the UI thread goes through with_keybinds() or a member here.
class BindTable {
public:
    BindTable(Keybinds& keybinds, KeyboardHook& hook, BindPosts posts);

    /// Starts capturing slot's bind: every hotkey is removed and the next press anywhere ends
    /// the capture. A capture that waits already is taken over: it ends as end_capture() ends
    /// it, its bind kept. Returns the slot whose capture was taken over, if a slot's was.
    std::optional<SlotNumber> listen_for_bind(SlotNumber slot);

    /// Starts capturing a key for something other than a slot (a setting): every hotkey is
    /// removed, the next key press anywhere (Esc included; buttons are passed over) is handed
    /// to done on the hook's thread, and the hotkeys come back 50 ms later. A capture that
    /// waits already is taken over, as by listen_for_bind. ended, when given, is called on the
    /// thread that ends this capture without a key (end_capture(), or a later capture taking
    /// over), after the lock is let go. Returns the slot whose capture was taken over, if a
    /// slot's was. done must not be empty.
    std::optional<SlotNumber> listen_for_key(std::function<void(const std::string& key)> done,
                                             std::function<void()> ended = {});

    /// Ends a waiting capture without writing a bind or calling its done, and registers the
    /// hotkeys again; returns the slot that was waiting, if a slot's capture was.
    std::optional<SlotNumber> end_capture();

    /// Replaces every registration with one hotkey per bound slot, in the map's order; a name
    /// the hook refuses is skipped. While a capture waits its callback stays and nothing else
    /// is registered: a re-registration due after an earlier capture leaves the new one alone.
    void setup_weapon_hotkeys();

    /// The key that flips the visibility switch wherever it is pressed, or none. It is a hotkey
    /// beside the slots' (gone during a capture, held back as they are) and takes its key from
    /// a slot bound to it: that slot no longer switches on it. Takes effect at the next
    /// setup_weapon_hotkeys().
    void set_visibility_key(std::optional<KeyName> key);

    /// The slot whose bind is being captured.
    std::optional<SlotNumber> listening_for() const;
    /// Whether any capture waits.
    bool capturing() const;

    /// Runs f while the hook's thread cannot change the keybinds.
    template <class F>
    decltype(auto) with_keybinds(F&& f) {
        std::lock_guard lock(mutex_);
        return f();
    }

private:
    void capture_keypress(std::uint64_t capture, const std::string& key);
    void capture_for_key(std::uint64_t capture, const std::string& key);
    /// What a capture taken over or ended leaves to do outside the lock.
    struct Ended {
        std::optional<SlotNumber> slot;
        std::function<void()> key_ended;
    };
    Ended drop_capture_locked();
    void start_capture_locked(KeyboardHook::PressCallback on_press);
    void register_hotkeys_locked();

    Keybinds& keybinds_;
    KeyboardHook& hook_;
    const BindPosts posts_;
    mutable std::mutex mutex_;
    std::optional<SlotNumber> listening_for_;
    /// The receiver of a waiting capture that is not a slot's.
    std::function<void(const std::string&)> key_capture_;
    std::function<void()> key_capture_ended_;
    std::optional<KeyName> visibility_key_;
    // Tells a late delivery to an ended capture's callback from one to the waiting capture.
    std::uint64_t capture_ = 0;
};

}  // namespace trelvo
