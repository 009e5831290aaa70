#include "platform/win32/win32_window.h"

#include <mutex>
#include <vector>

namespace trelvo::win32 {

HWND top_level_of(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) return hwnd;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return root ? root : hwnd;
}

bool make_click_through(HWND hwnd) {
    HWND top = top_level_of(hwnd);
    if (!top) return false;
    // 0 is also a valid style, so a failure shows only through the last error.
    SetLastError(ERROR_SUCCESS);
    const LONG style = GetWindowLongW(top, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != ERROR_SUCCESS) return false;
    if ((style & click_through_bits) == click_through_bits) return true;
    SetLastError(ERROR_SUCCESS);
    if (SetWindowLongW(top, GWL_EXSTYLE, with_click_through(style)) == 0 &&
        GetLastError() != ERROR_SUCCESS)
        return false;
    // Changed frame styles take effect only after SWP_FRAMECHANGED.
    SetWindowPos(top, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return true;
}

bool apply_black_colour_key(HWND hwnd) {
    HWND top = top_level_of(hwnd);
    if (!top) return false;
    const LONG style = GetWindowLongW(top, GWL_EXSTYLE);
    if (!(style & WS_EX_LAYERED)) SetWindowLongW(top, GWL_EXSTYLE, style | WS_EX_LAYERED);
    return SetLayeredWindowAttributes(top, RGB(0, 0, 0), 0, LWA_COLORKEY) != FALSE;
}

bool make_topmost(HWND hwnd) {
    HWND top = top_level_of(hwnd);
    if (!top) return false;
    return SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER) != FALSE;
}

namespace {

// The keepers alive, found by their hooks in the event callback, which carries no context.
struct KeeperHooks {
    TopmostKeeper* keeper;
    HWINEVENTHOOK foreground;
    HWINEVENTHOOK focus;
};
std::mutex keepers_lock;
std::vector<KeeperHooks> keepers;

// Whether any window lies above hwnd in the z-order; only then is it put back on top, so that
// the keeper does not answer the focus changes inside a window with needless moves.
bool covered(HWND hwnd) { return GetWindow(hwnd, GW_HWNDPREV) != nullptr; }

}  // namespace

TopmostKeeper::TopmostKeeper(HWND hwnd) : hwnd_(top_level_of(hwnd)) {
    if (!hwnd_) return;
    make_topmost(hwnd_);
    hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, on_event, 0,
                            0, WINEVENT_OUTOFCONTEXT);
    focus_hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, on_event, 0, 0,
                                  WINEVENT_OUTOFCONTEXT);
    std::lock_guard lock(keepers_lock);
    keepers.push_back({this, hook_, focus_hook_});
}

TopmostKeeper::~TopmostKeeper() {
    if (hook_) UnhookWinEvent(hook_);
    if (focus_hook_) UnhookWinEvent(focus_hook_);
    std::lock_guard lock(keepers_lock);
    std::erase_if(keepers, [this](const KeeperHooks& k) { return k.keeper == this; });
}

void CALLBACK TopmostKeeper::on_event(HWINEVENTHOOK hook, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    TopmostKeeper* keeper = nullptr;
    {
        std::lock_guard lock(keepers_lock);
        for (const KeeperHooks& k : keepers)
            if (hook && (k.foreground == hook || k.focus == hook)) keeper = k.keeper;
    }
    // Out-of-context events arrive on the thread that set the hook, the keeper's own, so the
    // keeper cannot be destroyed while this runs. The program's own control window taking the
    // foreground counts as well: the crosshair stays above it too.
    if (!keeper || !IsWindowVisible(keeper->hwnd_) || !covered(keeper->hwnd_)) return;
    if (make_topmost(keeper->hwnd_)) ++keeper->reasserted_;
}

}  // namespace trelvo::win32
