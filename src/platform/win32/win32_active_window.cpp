#include "platform/win32/win32_active_window.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace trelvo::win32 {

namespace {

// Which tracker a hook belongs to: the callback of a WinEvent hook carries no context.
std::mutex trackers_lock;
std::vector<std::pair<HWINEVENTHOOK, ForegroundTracker*>> trackers;

void remember(HWINEVENTHOOK hook, ForegroundTracker* tracker) {
    if (!hook) return;
    std::lock_guard lock(trackers_lock);
    trackers.emplace_back(hook, tracker);
}

void unhook(HWINEVENTHOOK& hook) {
    if (!hook) return;
    UnhookWinEvent(hook);
    std::lock_guard lock(trackers_lock);
    std::erase_if(trackers, [&](const auto& entry) { return entry.first == hook; });
    hook = nullptr;
}

bool same(const std::optional<RECT>& a, const std::optional<RECT>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

}  // namespace

std::optional<RECT> client_area_on_screen(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd) || IsIconic(hwnd)) return std::nullopt;
    RECT client{};
    if (!GetClientRect(hwnd, &client)) return std::nullopt;
    POINT corner{0, 0};
    if (!ClientToScreen(hwnd, &corner)) return std::nullopt;
    return RECT{corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
}

bool is_shell_window(HWND hwnd) {
    if (hwnd == GetShellWindow() || hwnd == GetDesktopWindow()) return true;
    wchar_t name[64] = {};
    if (!GetClassNameW(hwnd, name, 64)) return false;
    for (const wchar_t* shell :
         {L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"})
        if (lstrcmpW(name, shell) == 0) return true;
    return false;
}

ForegroundTracker::ForegroundTracker(Ignore ignore, Callback changed)
    : ignore_(std::move(ignore)), changed_(std::move(changed)) {
    foreground_hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                       on_event, 0, 0, WINEVENT_OUTOFCONTEXT);
    focus_hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, on_event, 0, 0,
                                  WINEVENT_OUTOFCONTEXT);
    remember(foreground_hook_, this);
    remember(focus_hook_, this);
    refresh();
}

ForegroundTracker::~ForegroundTracker() {
    unhook(location_hook_);
    unhook(focus_hook_);
    unhook(foreground_hook_);
}

void CALLBACK ForegroundTracker::on_event(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object,
                                          LONG child, DWORD, DWORD) {
    ForegroundTracker* tracker = nullptr;
    {
        std::lock_guard lock(trackers_lock);
        for (const auto& [h, t] : trackers)
            if (h == hook) tracker = t;
    }
    // Out-of-context events arrive on the thread that set the hook, the tracker's own, so the
    // tracker cannot be destroyed while this runs.
    if (!tracker) return;
    if (event == EVENT_OBJECT_LOCATIONCHANGE &&
        (hwnd != tracker->followed_ || object != OBJID_WINDOW || child != CHILDID_SELF))
        return;
    tracker->refresh();
}

void ForegroundTracker::hook_moves_of(HWND window) {
    DWORD process = 0;
    const DWORD thread = window ? GetWindowThreadProcessId(window, &process) : 0;
    if (thread == location_thread_ && (location_hook_ || !thread)) return;
    unhook(location_hook_);
    location_thread_ = thread;
    if (!thread) return;
    location_hook_ = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE,
                                     nullptr, on_event, process, thread, WINEVENT_OUTOFCONTEXT);
    remember(location_hook_, this);
}

void ForegroundTracker::refresh() {
    const HWND foreground = GetForegroundWindow();
    const bool counts =
        foreground && !is_shell_window(foreground) && !(ignore_ && ignore_(foreground));
    followed_ = counts ? foreground : nullptr;
    hook_moves_of(followed_);
    const std::optional<RECT> area = client_area_on_screen(followed_);
    if (reported_once_ && same(area, reported_)) return;
    reported_once_ = true;
    reported_ = area;
    if (changed_) changed_(area);
}

}  // namespace trelvo::win32
