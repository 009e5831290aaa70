// Win32 core, no Qt: the program's keyboard hook on Windows, Raw Input for keys and mouse
// buttons with the registrations every system's hook keeps, and what it has to tell.
#pragma once

#include <memory>
#include <mutex>

#include "platform/hook_callbacks.h"
#include "platform/input_watch.h"
#include "platform/win32/elevated_game.h"
#include "platform/win32/raw_input_hook.h"

namespace trelvo::win32 {

class Win32KeyboardHook final : public KeyboardHookBase, public InputWatch {
public:
    /// Starts the hook; its threads run until the object is destroyed.
    Win32KeyboardHook();
    ~Win32KeyboardHook() override;

    void set_listener(Listener listener) override;
    void set_aim_button_wanted(bool wanted) override;
    std::optional<std::string> start_elevated_copy() override;

    /// Whether Windows accepted the keyboard's registration; without it registrations are kept
    /// but never called.
    bool installed() const { return installed_; }
    /// Whether the mouse is registered now: only while a mouse feature wants it.
    bool observes_mouse() const { return hook_.observes_mouse(); }
    /// The hook's own, for tests.
    const RawInputHook& raw_input() const { return hook_; }

private:
    /// Registers the mouse while a capture, a bound button or aiming wants it.
    void registrations_changed() override;
    void on_notice(const HookNotice& notice);

    bool aim_wanted_ = false;  // under registration_lock()
    std::mutex listener_lock_;
    std::shared_ptr<const Listener> listener_;
    ElevatedGameWatch elevated_;  // delivery thread only
    RawInputHook hook_;
    bool installed_ = false;
};

}  // namespace trelvo::win32
