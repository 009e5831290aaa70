// Win32 core, no Qt: the program's keyboard hook on Windows, the low-level hooks for keys and
// mouse buttons with the registrations every system's hook keeps.
#pragma once

#include "platform/hook_callbacks.h"
#include "platform/keyboard_hook.h"
#include "platform/win32/low_level_keyboard_hook.h"

namespace trelvo::win32 {

class Win32KeyboardHook final : public KeyboardHook {
public:
    /// Installs the hook; its threads run until the object is destroyed.
    Win32KeyboardHook();
    ~Win32KeyboardHook() override;

    void on_press_any(PressCallback callback) override;
    [[nodiscard]] HookStatus add_hotkey(const std::string& name, HotkeyCallback callback) override;
    void remove_all() override;
    void set_input_filter(InputFilter filter) override;

    /// Whether Windows accepted the keyboard hook; without it registrations are kept but never
    /// called.
    bool installed() const { return installed_; }

    /// Whether Windows accepted the mouse hook too; without it keys work and buttons never come.
    bool observes_buttons() const { return hook_.observes_buttons(); }

private:
    HookCallbacks callbacks_;
    LowLevelKeyboardHook hook_;
    bool installed_ = false;
};

}  // namespace trelvo::win32
