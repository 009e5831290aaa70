/*
 * Wraps Win32 window calls for the overlay: each helper first climbs to the top-level window, then
 * changes extended styles, position, display affinity, colour key or z-order. A zero from
 * Get/SetWindowLongW counts as failure only when the last error is set. TopmostKeeper keeps a
 * window in the topmost band, hooking foreground and object events and, through a hidden listener
 * window, display changes, resume and session unlock. A mutex-guarded list maps hook handles back
 * to their keeper, since the event callback carries no context.
 */
#include "platform/win32/win32_window.h"

#include <dwmapi.h>
#include <wtsapi32.h>

#include <mutex>
#include <vector>

namespace trelvo::win32 {

// Null for a missing or destroyed handle, the handle itself when it is not a child, otherwise its
// root, or the handle if GetAncestor gives none.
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
    // SetWindowLongW returns the previous style, which may be 0, so again only a set last error
    // means failure.
    if (SetWindowLongW(top, GWL_EXSTYLE, with_click_through(style)) == 0 &&
        GetLastError() != ERROR_SUCCESS)
        return false;
    // Changed frame styles take effect only after SWP_FRAMECHANGED.
    SetWindowPos(top, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return true;
}

bool make_never_active(HWND hwnd) {
    HWND top = top_level_of(hwnd);
    if (!top) return false;
    SetLastError(ERROR_SUCCESS);
    const LONG style = GetWindowLongW(top, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != ERROR_SUCCESS) return false;
    // Same steps as make_click_through, with never_active_bits OR'd in directly.
    if ((style & never_active_bits) == never_active_bits) return true;
    SetLastError(ERROR_SUCCESS);
    if (SetWindowLongW(top, GWL_EXSTYLE, style | never_active_bits) == 0 &&
        GetLastError() != ERROR_SUCCESS)
        return false;
    SetWindowPos(top, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return true;
}

bool set_no_activate(HWND hwnd, bool on) {
    HWND top = top_level_of(hwnd);
    if (!top) return false;
    SetLastError(ERROR_SUCCESS);
    const LONG style = GetWindowLongW(top, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != ERROR_SUCCESS) return false;
    // Example: on with style 0x80 gives 0x08000080; when wanted equals style, nothing is written.
    // Unlike the two helpers above, no SetWindowPos follows.
    const LONG wanted = on ? style | WS_EX_NOACTIVATE : style & ~WS_EX_NOACTIVATE;
    if (wanted == style) return true;
    SetLastError(ERROR_SUCCESS);
    return SetWindowLongW(top, GWL_EXSTYLE, wanted) != 0 || GetLastError() == ERROR_SUCCESS;
}

bool place_window(HWND hwnd, const RECT& rect) {
    HWND top = top_level_of(hwnd);
    if (!top) return false;
    RECT now{};
    // An identical rect means no SetWindowPos call; otherwise width and height come from the
    // edges, e.g. left 100, right 1380 gives 1280.
    if (GetWindowRect(top, &now) && EqualRect(&now, &rect)) return true;
    return SetWindowPos(top, nullptr, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top,
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER) != FALSE;
}

std::optional<DWORD> windows_build() {
    // GetVersionEx answers what the manifest declares; ntdll's own answer is the real one.
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return std::nullopt;
    auto get = reinterpret_cast<RtlGetVersion>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!get || get(&info) != 0) return std::nullopt;
    return info.dwBuildNumber;
}

std::optional<std::wstring> capture_hiding_unavailable(std::optional<DWORD> build) {
    if (!build) return L"Windows does not tell its version";
    // A build below first_build_excluding_capture yields the message with that build appended; an
    // unknown build has its own message.
    if (*build < first_build_excluding_capture)
        return L"needs Windows 10 version 2004 (build 19041) or later; this is build " +
               std::to_wstring(*build);
    return std::nullopt;
}

std::optional<std::wstring> set_hidden_from_capture(HWND hwnd, bool hide,
                                                    std::optional<DWORD> build) {
    // Only hiding is gated on the build; turning it off goes straight to SetWindowDisplayAffinity
    // with WDA_NONE when there is a window.
    if (hide) {
        if (std::optional<std::wstring> why = capture_hiding_unavailable(build)) return why;
    }
    HWND top = top_level_of(hwnd);
    if (!top) return L"the crosshair has no window";
    if (SetWindowDisplayAffinity(top, hide ? exclude_from_capture_affinity : WDA_NONE))
        return std::nullopt;
    const DWORD error = GetLastError();
    return L"Windows refused it (error " + std::to_wstring(error) +
           L"); it works only while the desktop is composed";
}

bool apply_black_colour_key(HWND hwnd) {
    HWND top = top_level_of(hwnd);
    if (!top) return false;
    const LONG style = GetWindowLongW(top, GWL_EXSTYLE);
    // The layered bit is added only when missing; LWA_COLORKEY then makes pure black pixels
    // transparent, and the alpha argument 0 is not used without LWA_ALPHA.
    if (!(style & WS_EX_LAYERED)) SetWindowLongW(top, GWL_EXSTYLE, style | WS_EX_LAYERED);
    return SetLayeredWindowAttributes(top, RGB(0, 0, 0), 0, LWA_COLORKEY) != FALSE;
}

bool make_topmost(HWND hwnd) {
    HWND top = top_level_of(hwnd);
    if (!top) return false;
    // Moves the window to the top of the topmost band without activating, moving or resizing it;
    // SWP_NOOWNERZORDER leaves owner windows where they are.
    return SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER) != FALSE;
}

bool end_topmost(HWND hwnd) {
    HWND top = top_level_of(hwnd);
    if (!top) return false;
    return SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER) != FALSE;
}

namespace {

// The keepers alive, found by their hooks in the event callback, which carries no context.
struct KeeperHooks {
    TopmostKeeper* keeper;
    HWINEVENTHOOK foreground;
    HWINEVENTHOOK objects;
};
std::mutex keepers_lock;
std::vector<KeeperHooks> keepers;

constexpr wchar_t listener_class[] = L"TrelvoOverlayKeeper";

bool cloaked(HWND hwnd) {
    DWORD value = 0;
    // Without a compositor (or where the attribute is unknown) nothing is cloaked.
    return SUCCEEDED(DwmGetWindowAttribute(hwnd, DWMWA_CLOAKED, &value, sizeof(value))) &&
           value != 0;
}

// Wine 8 reports a window's creation before it is shown, and its showing not at all: a window
// created hidden is looked at once more a moment later, one timer for all of them.
constexpr UINT_PTR look_again_timer = 1;
constexpr UINT look_again_ms = 100;

}  // namespace

// Walks every window above hwnd through GW_HWNDPREV and reports the first visible, uncloaked one
// that overlaps; an empty or unreadable own rect counts as not covered.
bool covered(HWND hwnd) {
    RECT mine{};
    if (!hwnd || !GetWindowRect(hwnd, &mine) || IsRectEmpty(&mine)) return false;
    for (HWND w = GetWindow(hwnd, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
        if (!IsWindowVisible(w) || cloaked(w)) continue;
        RECT theirs{}, common{};
        // Touching edges do not count: mine 0,0–100,100 and theirs 100,0–200,100 meet only at
        // x=100, the intersection is empty, so this window does not cover.
        if (GetWindowRect(w, &theirs) && IntersectRect(&common, &mine, &theirs)) return true;
    }
    return false;
}

TopmostKeeper::TopmostKeeper(HWND hwnd, std::function<void()> on_restored)
    : hwnd_(top_level_of(hwnd)), on_restored_(std::move(on_restored)) {
    // Without a top-level window no hooks, list entry or listener are made, and the destructor
    // finds only null handles.
    if (!hwnd_) return;
    make_topmost(hwnd_);
    // Out of context with process and thread 0, every process's foreground changes are delivered
    // on this thread, which needs a message loop for them to arrive.
    hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, on_event, 0,
                            0, WINEVENT_OUTOFCONTEXT);
    // EVENT_OBJECT_CREATE (0x8000) through EVENT_OBJECT_FOCUS (0x8005): creation, showing,
    // restacking and the focus; destruction and hiding in between are passed over.
    object_hook_ = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_FOCUS, nullptr, on_event, 0,
                                   0, WINEVENT_OUTOFCONTEXT);
    {
        std::lock_guard lock(keepers_lock);
        // Both handles are recorded even if one is null; on_event never matches a null hook.
        keepers.push_back({this, hook_, object_hook_});
    }

    WNDCLASSW wc{};
    wc.lpfnWndProc = listener_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = listener_class;
    RegisterClassW(&wc);  // fails harmlessly once the class exists
    // A hidden, never-active tool popup that receives the display, power and session messages and
    // the look-again timer.
    listener_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, listener_class, L"", WS_POPUP,
                                0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (listener_) {
        // The pointer is stored after creation, so messages sent during CreateWindowExW find no
        // keeper and go to DefWindowProcW.
        SetWindowLongPtrW(listener_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        session_notices_ = WTSRegisterSessionNotification(listener_, NOTIFY_FOR_THIS_SESSION);
    }
}

// Unhooks first, then stops the timer and clears the listener's pointer before destroying it, and
// removes this keeper from the list last.
TopmostKeeper::~TopmostKeeper() {
    if (hook_) UnhookWinEvent(hook_);
    if (object_hook_) UnhookWinEvent(object_hook_);
    if (listener_) {
        KillTimer(listener_, look_again_timer);
        if (session_notices_) WTSUnRegisterSessionNotification(listener_);
        SetWindowLongPtrW(listener_, GWLP_USERDATA, 0);
        DestroyWindow(listener_);
    }
    std::lock_guard lock(keepers_lock);
    std::erase_if(keepers, [this](const KeeperHooks& k) { return k.keeper == this; });
}

void TopmostKeeper::raise_if_covered() {
    if (IsWindowVisible(hwnd_) && covered(hwnd_) && make_topmost(hwnd_)) ++reasserted_;
}

void TopmostKeeper::restore() {
    ++restored_;
    // The z-order may read as before while the window is no longer drawn on top.
    if (IsWindowVisible(hwnd_) && make_topmost(hwnd_)) ++reasserted_;
    if (on_restored_) on_restored_();
}

LRESULT CALLBACK TopmostKeeper::listener_procedure(HWND hwnd, UINT message, WPARAM wparam,
                                                   LPARAM lparam) {
    auto* keeper = reinterpret_cast<TopmostKeeper*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (keeper) {
        // A display change, resume from sleep (automatic or by the user) and session unlock each
        // restore the window.
        const bool back = (message == WM_DISPLAYCHANGE) ||
                          (message == WM_POWERBROADCAST &&
                           (wparam == PBT_APMRESUMEAUTOMATIC || wparam == PBT_APMRESUMESUSPEND)) ||
                          (message == WM_WTSSESSION_CHANGE && wparam == WTS_SESSION_UNLOCK);
        if (back) keeper->restore();
        // Every WM_POWERBROADCAST is answered TRUE, whether or not it was a resume.
        if (message == WM_POWERBROADCAST) return TRUE;
        if (message == WM_TIMER && wparam == look_again_timer) {
            KillTimer(hwnd, look_again_timer);
            keeper->raise_if_covered();
            return 0;
        }
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

void CALLBACK TopmostKeeper::on_event(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object,
                                      LONG child, DWORD, DWORD) {
    if (event == EVENT_OBJECT_DESTROY || event == EVENT_OBJECT_HIDE) return;
    // A new or shown caret, menu or child control changes nothing above the overlay.
    if ((event == EVENT_OBJECT_CREATE || event == EVENT_OBJECT_SHOW) &&
        (object != OBJID_WINDOW || child != CHILDID_SELF || !hwnd ||
         GetAncestor(hwnd, GA_ROOT) != hwnd))
        return;
    TopmostKeeper* keeper = nullptr;
    {
        std::lock_guard lock(keepers_lock);
        for (const KeeperHooks& k : keepers)
            if (hook && (k.foreground == hook || k.objects == hook)) keeper = k.keeper;
    }
    // Out-of-context events arrive on the thread that set the hook, the keeper's own, so the
    // keeper cannot be destroyed while this runs. The program's own control window taking the
    // foreground counts as well: the crosshair stays above it too.
    if (!keeper) return;
    // SetTimer on the same id while it is pending restarts the 100 ms wait, and the timer is
    // killed when it fires, so a burst of hidden creations leads to one check.
    if (event == EVENT_OBJECT_CREATE && !IsWindowVisible(hwnd) && keeper->listener_)
        SetTimer(keeper->listener_, look_again_timer, look_again_ms, nullptr);
    // Nothing is done while the overlay is hidden or while nothing visible overlaps it.
    if (!IsWindowVisible(keeper->hwnd_) || !covered(keeper->hwnd_)) return;
    // Only reorder events draw on reorder_budget_, keyed by the tick count; when take refuses,
    // that raise is skipped.
    if (event == EVENT_OBJECT_REORDER && !keeper->reorder_budget_.take(GetTickCount64())) return;
    if (make_topmost(keeper->hwnd_)) ++keeper->reasserted_;
}

}  // namespace trelvo::win32
