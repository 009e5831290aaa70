// X11: XInput2 raw key presses on a connection and a thread of the hook's own.
#pragma once

#include <set>
#include <thread>

#include "platform/hook_callbacks.h"
#include "platform/keyboard_hook.h"

struct _XDisplay;

namespace trelvo {

class X11KeyboardHook final : public KeyboardHook {
public:
    /// Opens its own connection to the display named in $DISPLAY and starts its thread; without
    /// a display or XInput 2.2 it starts no thread and reports nothing.
    X11KeyboardHook();
    ~X11KeyboardHook() override;

    void on_press_any(PressCallback callback) override;
    [[nodiscard]] HookStatus add_hotkey(const std::string& name, HotkeyCallback callback) override;
    void remove_all() override;
    void set_input_filter(InputFilter filter) override;

    bool running() const { return thread_.joinable(); }

private:
    bool open();
    void run();
    void read_events();

    HookCallbacks callbacks_;
    _XDisplay* display_ = nullptr;
    int xi_opcode_ = 0;
    int wake_pipe_[2] = {-1, -1};
    // Keycodes held down: raw events carry the auto-repeat presses too.
    std::set<int> held_;
    std::thread thread_;
};

}  // namespace trelvo
