// Win32 core, no Qt: the foreground window's client area, followed through WinEvents.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace trelvo::win32 {

/// hwnd's client area on the screen, in the pixels the calling thread's DPI awareness gives
/// (physical pixels in the program, which is per-monitor aware); none when hwnd is minimised or
/// cannot be read.
std::optional<RECT> client_area_on_screen(HWND hwnd);

/// Whether hwnd is the desktop or a taskbar, which a click on them makes the foreground window.
bool is_shell_window(HWND hwnd);

/// The file name, without its folder, of the executable of the process that owns hwnd
/// (QueryFullProcessImageNameW with no more than PROCESS_QUERY_LIMITED_INFORMATION, which
/// Windows grants for most processes of the session, elevated ones included); empty when it
/// cannot be read.
std::wstring executable_name_of(HWND hwnd);

/// The title of hwnd, at most 512 characters of it.
std::wstring title_of(HWND hwnd);

/// What the tracker tells of the foreground window.
struct ForegroundWindow {
    enum Kind { none, ignored, shell, other };
    Kind kind = none;
    /// Only for other; none when its area cannot be read.
    std::optional<RECT> client_area;
    /// Only for other and shell.
    std::wstring executable;
    std::wstring title;
};

/// Follows the foreground window: EVENT_SYSTEM_FOREGROUND, and EVENT_OBJECT_FOCUS as well,
/// since Wine 8 reports only the latter; EVENT_OBJECT_LOCATIONCHANGE of that window alone,
/// hooked on its own thread so that the rest of the system's moves never wake this one. Out of
/// context, no polling: the calling thread must run a message loop, as Qt's UI thread does;
/// destroy the tracker on the thread that made it.
class ForegroundTracker {
public:
    /// The foreground window: none, ignored, a shell window or another.
    using Callback = std::function<void(const ForegroundWindow& window)>;
    /// Windows that are not followed: the program's own.
    using Ignore = std::function<bool(HWND)>;

    /// Calls back with the foreground window of now before it returns, then on each change.
    ForegroundTracker(Ignore ignore, Callback changed);
    ~ForegroundTracker();
    ForegroundTracker(const ForegroundTracker&) = delete;
    ForegroundTracker& operator=(const ForegroundTracker&) = delete;

    /// Whether the event hooks were installed.
    bool active() const { return foreground_hook_ != nullptr && focus_hook_ != nullptr; }

private:
    static void CALLBACK on_event(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object,
                                  LONG child, DWORD thread, DWORD time_ms);
    void refresh();
    void hook_moves_of(HWND window);

    Ignore ignore_;
    Callback changed_;
    HWINEVENTHOOK foreground_hook_ = nullptr;
    HWINEVENTHOOK focus_hook_ = nullptr;
    HWINEVENTHOOK location_hook_ = nullptr;
    DWORD location_thread_ = 0;
    HWND followed_ = nullptr;  ///< the foreground window, when it counts
    HWND named_ = nullptr;     ///< the foreground window as last read
    ForegroundWindow named_window_;  ///< what is known of named_, its area aside
    bool reported_once_ = false;
    ForegroundWindow reported_;
};

}  // namespace trelvo::win32
