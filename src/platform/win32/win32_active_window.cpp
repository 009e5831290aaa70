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

bool same(const ForegroundWindow& a, const ForegroundWindow& b) {
    return a.kind == b.kind && same(a.client_area, b.client_area) && a.executable == b.executable &&
           a.title == b.title;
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

std::wstring executable_name_of(HWND hwnd) {
    DWORD pid = 0;
    if (!hwnd || !GetWindowThreadProcessId(hwnd, &pid) || !pid) return {};
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return {};
    // Long paths reach 32,767 characters.
    std::wstring path(32768, L'\0');
    DWORD size = DWORD(path.size());
    const BOOL read = QueryFullProcessImageNameW(process, 0, path.data(), &size);
    CloseHandle(process);
    if (!read) return {};
    path.resize(size);
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring title_of(HWND hwnd) {
    wchar_t title[513] = {};
    const int n = hwnd ? GetWindowTextW(hwnd, title, 513) : 0;
    return std::wstring(title, size_t(n > 0 ? n : 0));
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
    // What the window tells of its program is read once each time another one comes to the
    // front, not on each of its moves.
    if (foreground != named_ || !reported_once_) {
        named_ = foreground;
        named_window_ = {};
        if (!foreground) {
            named_window_.kind = ForegroundWindow::none;
        } else if (ignore_ && ignore_(foreground)) {
            named_window_.kind = ForegroundWindow::ignored;
        } else {
            named_window_.kind =
                is_shell_window(foreground) ? ForegroundWindow::shell : ForegroundWindow::other;
            named_window_.executable = executable_name_of(foreground);
            named_window_.title = title_of(foreground);
        }
    }
    followed_ = named_window_.kind == ForegroundWindow::other ? foreground : nullptr;
    hook_moves_of(followed_);
    ForegroundWindow now = named_window_;
    now.client_area = client_area_on_screen(followed_);
    if (reported_once_ && same(now, reported_)) return;
    reported_once_ = true;
    reported_ = now;
    if (changed_) changed_(now);
}

}  // namespace trelvo::win32
