// Win32 core, no Qt: the overlay's native window made click-through, colour-keyed on black and
// kept above the game. Everything here takes the HWND that the Qt adapter passes on (winId()).
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace trelvo::win32 {

/// The extended-style bits that make a window click-through and able to carry a colour key.
inline constexpr LONG click_through_bits = WS_EX_LAYERED | WS_EX_TRANSPARENT;

/// style with the click-through bits added and every other bit kept.
constexpr LONG with_click_through(LONG style) { return style | click_through_bits; }

/// The bits that keep a window from ever becoming the active one: without WS_EX_NOACTIVATE
/// Windows may activate the topmost overlay when the foreground window is minimised or closed,
/// and the game then loses its keys (a full-screen game may minimise).
inline constexpr LONG never_active_bits = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;

/// The overlay's whole extended style once the effects are on.
inline constexpr LONG overlay_ex_bits = WS_EX_TOPMOST | click_through_bits | never_active_bits;

/// The top-level window that holds hwnd: hwnd itself when it is top-level, else its root. Never
/// the owner of a top-level window (GetParent would return that, the control window).
HWND top_level_of(HWND hwnd);

/// Adds WS_EX_LAYERED | WS_EX_TRANSPARENT to the extended style (GWL_EXSTYLE) of hwnd's
/// top-level window, keeping every other bit; false when the style cannot be read or written.
bool make_click_through(HWND hwnd);

/// Adds WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW to hwnd's top-level window, keeping every other
/// bit; false when the style cannot be read or written.
bool make_never_active(HWND hwnd);

/// Adds WS_EX_NOACTIVATE to hwnd's top-level window (on) or takes it away, keeping every other
/// bit: while it is there, neither showing the window nor a click into it makes it active.
/// False when the style cannot be read or written.
bool set_no_activate(HWND hwnd, bool on);

/// Moves and sizes hwnd's top-level window to rect, in the system's pixels, without activating
/// it or changing its stacking; nothing is sent when it is there already.
bool place_window(HWND hwnd, const RECT& rect);

/// SetWindowDisplayAffinity's WDA_EXCLUDEFROMCAPTURE: the window is left out of screenshots,
/// recordings and streams. Before Windows 10 build 19041 Windows takes it for WDA_MONITOR and
/// shows a black box in its place instead.
inline constexpr DWORD exclude_from_capture_affinity = 0x11;
inline constexpr DWORD first_build_excluding_capture = 19041;

/// The build number Windows reports for itself (through RtlGetVersion, which no compatibility
/// manifest changes); nothing when it cannot be read.
std::optional<DWORD> windows_build();

/// Why a window cannot be kept out of captures on build: none from build 19041 on.
std::optional<std::wstring> capture_hiding_unavailable(std::optional<DWORD> build);

/// Keeps hwnd's top-level window out of captures (hide) or lets them show it; on build. The
/// reason when that cannot be done (too old a build, or Windows refused the call), and then the
/// affinity is left as it was; none when done.
std::optional<std::wstring> set_hidden_from_capture(HWND hwnd, bool hide,
                                                    std::optional<DWORD> build);

/// Makes exactly black (RGB 0, 0, 0) the transparent colour of hwnd's top-level window; the
/// window is made layered first when it is not. False when Windows refuses.
bool apply_black_colour_key(HWND hwnd);

/// Puts hwnd's top-level window at the top of the topmost band without activating it.
bool make_topmost(HWND hwnd);

/// Takes hwnd's top-level window out of the topmost band, at the top of the others, without
/// activating it.
bool end_topmost(HWND hwnd);

/// Whether another window that the player can see lies above hwnd and over its rectangle: one
/// that is visible, not cloaked by the desktop's compositor (another virtual desktop, a
/// suspended store app) and not empty.
bool covered(HWND hwnd);

/// How many raises the keeper gives restackings: a second topmost program that also raises
/// itself on every restacking would answer each of ours with its own, without end. Past `most`
/// in a second, restackings wait for the next foreground, focus, creation or showing.
class RaiseBudget {
public:
    explicit RaiseBudget(unsigned most) : most_(most) {}
    /// Whether a raise at now_ms (a steady clock) is within the budget; counts it when it is.
    bool take(unsigned long long now_ms) {
        if (!started_ || now_ms - second_ >= 1000) {
            started_ = true;
            second_ = now_ms;
            used_ = 0;
        }
        if (used_ >= most_) return false;
        ++used_;
        return true;
    }

private:
    unsigned most_;
    bool started_ = false;
    unsigned long long second_ = 0;
    unsigned used_ = 0;
};

/// Re-asserts HWND_TOPMOST on a window whenever the stacking may have changed over it: another
/// window takes the foreground or the focus (a game starting or switched to), or a window is
/// created, shown or restacked (another topmost window that raises itself without the focus).
/// Event-driven, out of context, no polling: EVENT_SYSTEM_FOREGROUND and EVENT_OBJECT_CREATE
/// through EVENT_OBJECT_FOCUS (Wine 8 reports a foreground change only as the focus, and a
/// window another program shows without the focus only as its creation, before it is shown, so
/// a window created hidden is looked at once more 100 ms later). The window is moved only when
/// covered() holds. After a resume, a display change or a session unlock, which may
/// leave the window off its place or out of the topmost band, it is raised again and
/// on_restored runs. The calling thread must run a message loop, as Qt's UI thread does;
/// destroy the keeper on the thread that made it.
class TopmostKeeper {
public:
    explicit TopmostKeeper(HWND hwnd, std::function<void()> on_restored = {});
    ~TopmostKeeper();
    TopmostKeeper(const TopmostKeeper&) = delete;
    TopmostKeeper& operator=(const TopmostKeeper&) = delete;

    /// Whether the event hooks and the window that hears of power, display and session
    /// changes were made.
    bool active() const {
        return hook_ != nullptr && object_hook_ != nullptr && listener_ != nullptr;
    }
    HWND window() const { return hwnd_; }
    /// The hidden top-level window that receives WM_POWERBROADCAST, WM_DISPLAYCHANGE and
    /// WM_WTSSESSION_CHANGE (a message-only window gets no broadcasts).
    HWND listener() const { return listener_; }

    /// How often the window was put back on top; for tests.
    unsigned reasserted() const { return reasserted_; }
    /// How often it was restored after a resume, a display change or an unlock; for tests.
    unsigned restored() const { return restored_; }

private:
    static void CALLBACK on_event(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object,
                                  LONG child, DWORD thread, DWORD time_ms);
    static LRESULT CALLBACK listener_procedure(HWND hwnd, UINT message, WPARAM wparam,
                                               LPARAM lparam);
    void restore();
    void raise_if_covered();

    HWND hwnd_;
    std::function<void()> on_restored_;
    HWINEVENTHOOK hook_ = nullptr;
    HWINEVENTHOOK object_hook_ = nullptr;
    HWND listener_ = nullptr;
    bool session_notices_ = false;
    unsigned reasserted_ = 0;
    unsigned restored_ = 0;
    RaiseBudget reorder_budget_{10};
};

}  // namespace trelvo::win32
