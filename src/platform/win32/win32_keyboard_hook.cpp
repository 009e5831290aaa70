#include "platform/win32/win32_keyboard_hook.h"

#include "platform/key_names.h"

namespace trelvo {

namespace win32 {

Win32KeyboardHook::Win32KeyboardHook() {
    installed_ = hook_.start(
        [this](const HookEvent& event) { callbacks().deliver(event.name, event.pressed); },
        [this](const HookNotice& notice) { on_notice(notice); });
}

// The hook's threads end before the registrations they deliver to go.
Win32KeyboardHook::~Win32KeyboardHook() { hook_.stop(); }

void Win32KeyboardHook::set_aim_button_wanted(bool wanted) {
    std::lock_guard guard(registration_lock());
    aim_wanted_ = wanted;
    registrations_changed();
}

void Win32KeyboardHook::registrations_changed() {
    // A capture may end on a button, so it wants the mouse as a bound button does.
    const HookCallbacks::Registered now = callbacks().registered();
    bool wanted = aim_wanted_ || now.any_presses > 0;
    for (const std::string& key : now.hotkeys)
        for (std::string_view button : mouse_button_names()) wanted = wanted || key == button;
    hook_.set_mouse_wanted(wanted);
}

void Win32KeyboardHook::set_listener(Listener listener) {
    auto next = listener ? std::make_shared<const Listener>(std::move(listener)) : nullptr;
    {
        std::lock_guard guard(listener_lock_);
        listener_ = next;
    }
    // A hook that never started tells nothing later: the listener hears it at once.
    if (next && !installed_) (*next)(InputNotice{InputNotice::Kind::deaf, {}});
}

void Win32KeyboardHook::on_notice(const HookNotice& notice) {
    InputNotice out;
    switch (notice.kind) {
        case HookNotice::Kind::deaf: out.kind = InputNotice::Kind::deaf; break;
        case HookNotice::Kind::hearing: out.kind = InputNotice::Kind::hearing; break;
        case HookNotice::Kind::foreground: {
            std::optional<ElevatedGame> game = elevated_.on_foreground(notice.window);
            if (!game) return;
            out.kind = InputNotice::Kind::elevated_game;
            out.game_title = std::move(game->title);
            break;
        }
    }
    std::shared_ptr<const Listener> listener;
    {
        std::lock_guard guard(listener_lock_);
        listener = listener_;
    }
    if (listener) (*listener)(out);
}

std::optional<std::string> Win32KeyboardHook::start_elevated_copy() {
    return win32::start_elevated_copy();
}

}  // namespace win32

std::unique_ptr<KeyboardHook> make_keyboard_hook() {
    return std::make_unique<win32::Win32KeyboardHook>();
}

}  // namespace trelvo
