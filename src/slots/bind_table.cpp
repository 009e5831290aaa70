/*
 * Keeps the keybinds and the capture state under one mutex shared by the UI thread and the hook's
 * thread. listen_for_bind and listen_for_key drop any waiting capture, bump capture_, and replace
 * all hook registrations with one press callback carrying that number. The press arrives on the
 * hook's thread in capture_keypress or capture_for_key, which ignore stale numbers, write the
 * result, and post UI updates and a later re-registration. Callbacks handed back by an ended
 * capture run only after the lock is released, since mutex_ is not recursive.
 */
#include "slots/bind_table.h"

#include <utility>
#include <vector>

#include "platform/key_names.h"
#include "platform/keyboard_hook.h"
#include "slots/slot_rules.h"

namespace trelvo {

BindTable::BindTable(Keybinds& keybinds, KeyboardHook& hook, BindPosts posts)
    : keybinds_(keybinds), hook_(hook), posts_(std::move(posts)) {}

std::optional<SlotNumber> BindTable::listen_for_bind(SlotNumber slot) {
    Ended ended;
    {
        std::lock_guard lock(mutex_);
        ended = drop_capture_locked();
        listening_for_ = slot;
        // Each capture gets a fresh number; the callback carries it, so a press meant for an
        // earlier capture is recognised and dropped.
        const std::uint64_t capture = ++capture_;
        start_capture_locked(
            [this, capture](const KeyEvent& e) { capture_keypress(capture, e.name); });
    }
    // Runs outside the lock so the ended callback can call back into the table without deadlocking
    // on mutex_.
    if (ended.key_ended) ended.key_ended();
    return ended.slot;
}

std::optional<SlotNumber> BindTable::listen_for_key(std::function<void(const std::string&)> done,
                                                    std::function<void()> on_ended) {
    Ended ended;
    {
        std::lock_guard lock(mutex_);
        ended = drop_capture_locked();
        key_capture_ = std::move(done);
        key_capture_ended_ = std::move(on_ended);
        const std::uint64_t capture = ++capture_;
        start_capture_locked(
            [this, capture](const KeyEvent& e) { capture_for_key(capture, e.name); });
    }
    if (ended.key_ended) ended.key_ended();
    return ended.slot;
}

BindTable::Ended BindTable::drop_capture_locked() {
    Ended ended{std::exchange(listening_for_, std::nullopt), nullptr};
    // Told only when a key capture actually waited: a finished one already handed its key.
    if (key_capture_) ended.key_ended = std::exchange(key_capture_ended_, nullptr);
    key_capture_ = nullptr;
    key_capture_ended_ = nullptr;
    return ended;
}

void BindTable::start_capture_locked(KeyboardHook::PressCallback on_press) {
    // Under the lock, so that a capture ending on the hook's thread cannot remove this one's
    // callback after it was registered.
    hook_.remove_all();
    hook_.on_press_any(std::move(on_press));
}

std::optional<SlotNumber> BindTable::end_capture() {
    Ended ended;
    {
        std::lock_guard lock(mutex_);
        // Only a waiting capture had removed the hotkeys; with none waiting, the registrations
        // already stand.
        const bool waiting = listening_for_ || key_capture_;
        ended = drop_capture_locked();
        if (waiting) register_hotkeys_locked();
    }
    if (ended.key_ended) ended.key_ended();
    return ended.slot;
}

void BindTable::setup_weapon_hotkeys() {
    std::lock_guard lock(mutex_);
    // While a capture waits, the hook holds just its callback, and registering would remove it.
    if (!listening_for_ && !key_capture_) register_hotkeys_locked();
}

void BindTable::set_visibility_key(std::optional<KeyName> key) {
    std::lock_guard lock(mutex_);
    visibility_key_ = std::move(key);
}

std::optional<SlotNumber> BindTable::listening_for() const {
    std::lock_guard lock(mutex_);
    return listening_for_;
}

bool BindTable::capturing() const {
    std::lock_guard lock(mutex_);
    return listening_for_ || key_capture_;
}

void BindTable::register_hotkeys_locked() {
    hook_.remove_all();
    for (const auto& [slot, key] : keybinds_) {
        // The name that clears a bind during a capture would switch the crosshair on every
        // Esc; a file's bind to it is kept and shown, never registered.
        if (!key || *key == clear_bind_key || key == visibility_key_) continue;
        // A refused name keeps its bind and its caption; it just has no hotkey.
        (void)hook_.add_hotkey(key->toStdString(),
                               [this, s = slot] { posts_.safe_change_skin(s); });
    }
    // A slot bound to this key was skipped above, so pressing it only toggles visibility.
    if (visibility_key_) {
        (void)hook_.add_hotkey(visibility_key_->toStdString(), [this] {
            if (posts_.toggle_visibility) posts_.toggle_visibility();
        });
    }
}

void BindTable::capture_keypress(std::uint64_t capture, const std::string& key_name) {
    std::vector<std::pair<SlotNumber, QString>> captions;
    {
        std::lock_guard lock(mutex_);
        // Stale press: this capture was ended or taken over before the hook delivered it.
        if (!listening_for_ || capture != capture_) return;
        const SlotNumber n = *std::exchange(listening_for_, std::nullopt);
        hook_.remove_all();
        const QString key = QString::fromStdString(key_name);
        if (key == clear_bind_key) {
            keybinds_.set(n, std::nullopt);
            captions.emplace_back(n, bind_caption(nullptr));
        } else {
            // Iterates over a copy because set() writes the map. Auto-steal example: slot 2 holds
            // "f" and slot 3's capture gets "f", so slot 2 is cleared and slot 3 takes "f",
            // posting two captions.
            const Keybinds snapshot = keybinds_;
            for (const auto& [s, k] : snapshot) {
                if (s == n || k != key) continue;
                keybinds_.set(s, std::nullopt);
                captions.emplace_back(s, bind_caption(nullptr));
            }
            const std::optional<KeyName>& bound = keybinds_.set(n, key);
            captions.emplace_back(n, bind_caption(&bound));
        }
    }
    // Posted after the lock is released; the hotkeys removed above return through the delayed
    // re-registration.
    for (const auto& [slot, text] : captions) posts_.update_bind_ui(slot, text);
    posts_.setup_weapon_hotkeys_later();
}

void BindTable::capture_for_key(std::uint64_t capture, const std::string& key) {
    // A setting takes keys only: a button pressed meanwhile is passed over.
    if (!is_key_name(key)) return;
    std::function<void(const std::string&)> done;
    {
        std::lock_guard lock(mutex_);
        if (!key_capture_ || capture != capture_) return;
        done = std::exchange(key_capture_, nullptr);
        // Cleared because this capture ends with a key, so a later drop_capture_locked must not
        // report it as ended without one.
        key_capture_ended_ = nullptr;
        hook_.remove_all();
    }
    // Called outside the lock, still on the hook's thread.
    done(key);
    posts_.setup_weapon_hotkeys_later();
}

}  // namespace trelvo
