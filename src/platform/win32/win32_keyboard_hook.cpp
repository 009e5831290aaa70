#include "platform/win32/win32_keyboard_hook.h"

namespace trelvo {

namespace win32 {

Win32KeyboardHook::Win32KeyboardHook() {
    installed_ = hook_.start(
        [this](const HookEvent& event) { callbacks_.deliver(event.name, event.pressed); });
}

// The hook's threads end before the registrations they deliver to go.
Win32KeyboardHook::~Win32KeyboardHook() { hook_.stop(); }

void Win32KeyboardHook::on_press_any(PressCallback callback) {
    callbacks_.on_press_any(std::move(callback));
}

HookStatus Win32KeyboardHook::add_hotkey(const std::string& name, HotkeyCallback callback) {
    return callbacks_.add_hotkey(name, std::move(callback));
}

void Win32KeyboardHook::remove_all() { callbacks_.remove_all(); }

void Win32KeyboardHook::set_input_filter(InputFilter filter) {
    callbacks_.set_input_filter(std::move(filter));
}

}  // namespace win32

std::unique_ptr<KeyboardHook> make_keyboard_hook() {
    return std::make_unique<win32::Win32KeyboardHook>();
}

}  // namespace trelvo
