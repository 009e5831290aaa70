// X11: XInput2 raw key and button events on a connection and a thread of the hook's own.
#pragma once

#include <array>
#include <atomic>
#include <set>
#include <string_view>
#include <thread>

#include "platform/hook_callbacks.h"

struct _XDisplay;
union _XEvent;

namespace trelvo {

class X11KeyboardHook final : public KeyboardHookBase {
public:
    /// Opens its own connection to the display named in $DISPLAY and starts its thread; without
    /// a display, XInput 2.2 or XKB it starts no thread and reports nothing.
    X11KeyboardHook();
    ~X11KeyboardHook() override;

    bool running() const { return thread_.joinable(); }

    /// The kernel's id of the hook's thread (for /proc/self/task/<id>), 0 until it has started.
    int thread_id() const { return thread_id_.load(); }

private:
    bool open();
    void run();
    void read_events();
    void on_xkb_event(const _XEvent& ev);
    void on_raw_key(int keycode, bool press, bool repeat);
    void on_raw_button(int button, bool press);
    void read_keymap();
    void read_pointer_map();

    _XDisplay* display_ = nullptr;
    int xi_opcode_ = 0;
    int xkb_event_ = 0;
    int wake_pipe_[2] = {-1, -1};
    std::atomic<int> thread_id_{0};

    // The rest belongs to the hook's thread once it runs.
    // Each keycode's name under the current layout and locked group; empty outside the table.
    std::array<std::string_view, 256> key_names_{};
    int locked_group_ = 0;
    // Set by a layout or group change; the names are read again before the next key is named.
    bool keymap_stale_ = false;
    // Set by a layout change, after which the locked group is asked for again.
    bool group_unknown_ = true;
    // Physical button → the button the user sees (XGetPointerMapping; raw events are unmapped).
    std::array<unsigned char, 256> pointer_map_{};
    int pointer_map_size_ = 0;
    // Keycodes held down: raw events carry the auto-repeat presses too.
    std::set<int> held_;
    // Per physical button held down, the name its press reported (empty when none): a second
    // press reports nothing and the release reports that name.
    std::array<std::string_view, 256> held_buttons_{};
    std::thread thread_;
};

}  // namespace trelvo
