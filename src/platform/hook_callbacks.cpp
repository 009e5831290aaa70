/*
 * Registry of hook callbacks shared between registering threads and the hook's thread.
 * Registration and removal change a list of shared entries under a mutex. deliver copies the list
 * and the filter under that mutex and runs them unlocked. The input filter sees every press and
 * release, and its answer can turn named hotkeys off for that event while press-any callbacks
 * still run. KeyboardHookBase serialises registrations and signals each one through
 * registrations_changed.
 */
#include "platform/hook_callbacks.h"

#include <atomic>

#include "platform/key_names.h"
#include "platform/latency_trace.h"

namespace trelvo {

// As filled here, an entry holds either a press-any callback (empty hotkey) or one named hotkey's
// callback.
struct HookCallbacks::Entry {
    // Empty for a callback of every press.
    std::string hotkey;
    KeyboardHook::PressCallback any;
    KeyboardHook::HotkeyCallback key;
    // Cleared on removal, so that a delivery that copied the list before skips it.
    std::atomic<bool> live{true};
};

void HookCallbacks::on_press_any(KeyboardHook::PressCallback callback) {
    auto e = std::make_shared<Entry>();
    e->any = std::move(callback);
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(e));
}

HookStatus HookCallbacks::add_hotkey(const std::string& name,
                                     KeyboardHook::HotkeyCallback callback) {
    // Names that fail is_bind_name are refused before anything is registered.
    if (!is_bind_name(name)) return HookStatus::invalid_value;
    auto e = std::make_shared<Entry>();
    e->hotkey = name;
    e->key = std::move(callback);
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(e));
    return HookStatus::ok;
}

void HookCallbacks::remove_all() {
    std::lock_guard lock(mutex_);
    // Entries already copied by a running deliver stay alive through their shared_ptr; clearing
    // live keeps them from firing after removal.
    for (auto& e : entries_) e->live = false;
    entries_.clear();
}

void HookCallbacks::set_input_filter(KeyboardHook::InputFilter filter) {
    // An empty filter is stored as null, which deliver treats as letting every hotkey fire.
    auto next = filter ? std::make_shared<const KeyboardHook::InputFilter>(std::move(filter))
                       : nullptr;
    std::lock_guard lock(mutex_);
    filter_ = std::move(next);
}

void HookCallbacks::deliver(std::string_view name, bool pressed) {
    trace::mark(trace::Point::hook_event);
    std::vector<std::shared_ptr<Entry>> now;
    std::shared_ptr<const KeyboardHook::InputFilter> filter;
    {
        std::lock_guard lock(mutex_);
        filter = filter_;
        // Releases copy no entries, since only presses reach callbacks; the filter still sees
        // releases.
        if (pressed) now = entries_;
    }
    // A filter answering false suppresses named hotkeys for this press only; press-any callbacks
    // run regardless.
    const bool hotkeys = !filter || (*filter)(InputEvent{std::string(name), pressed});
    // The filter ran before this check, so it also sees names that are not bind names; callbacks
    // never do.
    if (!pressed || !is_bind_name(name)) return;
    const KeyEvent event{std::string(name)};
    for (const auto& e : now) {
        if (!e->live) continue;
        if (e->any)
            e->any(event);
        else if (hotkeys && e->hotkey == name)
            e->key();
    }
}

HookCallbacks::Registered HookCallbacks::registered() const {
    Registered out;
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_) {
        if (e->any)
            ++out.any_presses;
        else
            out.hotkeys.push_back(e->hotkey);
    }
    return out;
}

void KeyboardHookBase::on_press_any(PressCallback callback) {
    std::lock_guard guard(registration_lock_);
    callbacks_.on_press_any(std::move(callback));
    registrations_changed();
}

HookStatus KeyboardHookBase::add_hotkey(const std::string& name, HotkeyCallback callback) {
    std::lock_guard guard(registration_lock_);
    const HookStatus status = callbacks_.add_hotkey(name, std::move(callback));
    registrations_changed();
    return status;
}

void KeyboardHookBase::remove_all() {
    std::lock_guard guard(registration_lock_);
    callbacks_.remove_all();
    registrations_changed();
}

void KeyboardHookBase::set_input_filter(InputFilter filter) {
    // Unlike the three calls above, this takes no registration lock and calls no
    // registrations_changed, and registered() does not report the filter.
    callbacks_.set_input_filter(std::move(filter));
}

}  // namespace trelvo
