// Win32 core, no Qt: the overlay's native window made click-through, colour-keyed on black and
// kept above the game. Everything here takes the HWND that the Qt adapter passes on (winId()).
#pragma once

#include <windows.h>

namespace trelvo::win32 {

/// The extended-style bits that make a window click-through and able to carry a colour key.
inline constexpr LONG click_through_bits = WS_EX_LAYERED | WS_EX_TRANSPARENT;

/// style with the click-through bits added and every other bit kept.
constexpr LONG with_click_through(LONG style) { return style | click_through_bits; }

/// The top-level window that holds hwnd: hwnd itself when it is top-level, else its root. Never
/// the owner of a top-level window (GetParent would return that, the control window).
HWND top_level_of(HWND hwnd);

/// Adds WS_EX_LAYERED | WS_EX_TRANSPARENT to the extended style (GWL_EXSTYLE) of hwnd's
/// top-level window, keeping every other bit; false when the style cannot be read or written.
bool make_click_through(HWND hwnd);

/// Makes exactly black (RGB 0, 0, 0) the transparent colour of hwnd's top-level window; the
/// window is made layered first when it is not. False when Windows refuses.
bool apply_black_colour_key(HWND hwnd);

/// Puts hwnd's top-level window at the top of the topmost band without activating it.
bool make_topmost(HWND hwnd);

/// Re-asserts HWND_TOPMOST on a window each time another window takes the foreground, which
/// is what a game does when it starts or is switched to. Event-driven, out of context, no
/// polling: EVENT_SYSTEM_FOREGROUND, and EVENT_OBJECT_FOCUS as well, since a window taking the
/// foreground takes the focus too and Wine 8 reports only the latter. The window is moved only
/// when some window lies above it. The calling thread must run a message loop, as Qt's UI
/// thread does; destroy the keeper on the thread that made it.
class TopmostKeeper {
public:
    explicit TopmostKeeper(HWND hwnd);
    ~TopmostKeeper();
    TopmostKeeper(const TopmostKeeper&) = delete;
    TopmostKeeper& operator=(const TopmostKeeper&) = delete;

    /// Whether the event hook was installed.
    bool active() const { return hook_ != nullptr && focus_hook_ != nullptr; }
    HWND window() const { return hwnd_; }

    /// How often the window was put back on top; for tests.
    unsigned reasserted() const { return reasserted_; }

private:
    static void CALLBACK on_event(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object,
                                  LONG child, DWORD thread, DWORD time_ms);

    HWND hwnd_;
    HWINEVENTHOOK hook_ = nullptr;
    HWINEVENTHOOK focus_hook_ = nullptr;
    unsigned reasserted_ = 0;
};

}  // namespace trelvo::win32
