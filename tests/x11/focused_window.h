// "Another program" for key tests: a window of its own connection that holds the keyboard
// focus, sees the keys that reach it, can grab the keyboard, and types through XTest. Plain
// Xlib, so that the hook's tests need no Qt.
#pragma once

#include <functional>
#include <string>

struct _XDisplay;
union _XEvent;

namespace trelvo::test {

class FocusedWindow {
public:
    /// Connects to $DISPLAY, maps a window and gives it the focus; not ready() when the window
    /// could not be mapped within 10 s.
    FocusedWindow();
    ~FocusedWindow();
    FocusedWindow(const FocusedWindow&) = delete;
    FocusedWindow& operator=(const FocusedWindow&) = delete;

    bool ready() const { return window_ != 0; }
    unsigned long window() const { return window_; }
    bool has_focus() const;

    /// Takes the keyboard as a full-screen game does; false when the server refused.
    bool grab_keyboard();
    void ungrab_keyboard();

    /// Presses (and releases, unless held) the key of the named keysym ("2", "Shift_L").
    void key_down(const char* keysym);
    void key_up(const char* keysym);
    void tap(const char* keysym) {
        key_down(keysym);
        key_up(keysym);
    }

    /// Waits up to timeout_ms (0: looks at what has come) for this window to lose the keyboard
    /// focus. Other events read meanwhile are dropped.
    bool lost_focus(int timeout_ms);
    /// Asks the window manager to minimise this window, as a game does that loses the focus.
    void iconify();

    /// Waits up to timeout_ms for a key press of keysym to reach this window.
    bool received(const char* keysym, int timeout_ms = 2000);

    /// Presses and releases the key of that keycode, whatever the layout makes of it.
    void tap_keycode(unsigned char code);

    /// Moves the pointer over this window, where a player's clicks go.
    void point_at();
    /// Presses or releases the pointer button of that number (2 middle, 3 right, 8 back).
    void button(unsigned number, bool down);
    /// Waits up to timeout_ms for a press of that button to reach this window. Other events
    /// read meanwhile are dropped.
    bool received_button(unsigned number, int timeout_ms = 2000);

private:
    unsigned char keycode(const char* keysym) const;
    /// Reads events until one is wanted (true) or timeout_ms pass (false).
    bool next_event_matching(int timeout_ms, const std::function<bool(const _XEvent&)>& wanted);

    _XDisplay* dpy_ = nullptr;
    unsigned long window_ = 0;
};

}  // namespace trelvo::test
