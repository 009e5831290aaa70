#include "platform/win32/win32_single_instance.h"

#include <utility>

namespace trelvo::win32 {
namespace {

// Registered by name, so that no other program's message is ever taken for one of these.
UINT show_message() {
    static const UINT message = RegisterWindowMessageW(L"TrelvoCrosshair.Show");
    return message;
}

UINT take_over_message() {
    static const UINT message = RegisterWindowMessageW(L"TrelvoCrosshair.TakeOver");
    return message;
}

// What the running copy's window returns for a request it took; 0 is what an unknown window,
// or a failed send, leaves.
constexpr LRESULT answered = 0x54524C56;

struct Mutex {
    HANDLE handle = nullptr;
    bool another_copy = false;  // made by another copy; an elevated copy's refuses access
    DWORD error = 0;
};

Mutex open_mutex(const std::wstring& name) {
    SetLastError(ERROR_SUCCESS);
    Mutex m;
    m.handle = CreateMutexW(nullptr, FALSE, name.c_str());
    m.error = GetLastError();
    m.another_copy = m.handle ? m.error == ERROR_ALREADY_EXISTS : m.error == ERROR_ACCESS_DENIED;
    return m;
}

DWORD left_until(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    return now < deadline ? static_cast<DWORD>(deadline - now) : 0;
}

bool tell(HWND window, InstanceRequest request, DWORD timeout_ms) {
    if (request == InstanceRequest::show) {
        // The player's own start may bring a window to the front; the running copy, in the
        // background, may not unless this start hands that right on.
        DWORD pid = 0;
        if (GetWindowThreadProcessId(window, &pid) && pid) AllowSetForegroundWindow(pid);
    }
    const UINT message = request == InstanceRequest::show ? show_message() : take_over_message();
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT,
                               timeout_ms == 0 ? 1 : timeout_ms, &result) != 0 &&
           static_cast<LRESULT>(result) == answered;
}

InstanceOutcome first_with(HANDLE handle) {
    InstanceOutcome out;
    out.kind = InstanceOutcome::Kind::first;
    out.mutex = std::make_unique<InstanceMutex>(handle);
    return out;
}

InstanceOutcome outcome(InstanceOutcome::Kind kind, DWORD error = 0) {
    InstanceOutcome out;
    out.kind = kind;
    out.error = error;
    return out;
}

}  // namespace

InstanceMutex::~InstanceMutex() {
    if (handle_) CloseHandle(handle_);
}

InstanceOutcome claim_instance(InstanceRequest request, const InstanceNames& names,
                               InstanceTimes times) {
    const ULONGLONG answer_by = GetTickCount64() + times.answer_ms;
    for (;; Sleep(20)) {
        const Mutex m = open_mutex(names.mutex);
        if (!m.another_copy)
            return m.handle ? first_with(m.handle)
                            : outcome(InstanceOutcome::Kind::unguarded, m.error);
        // A handle of this start's own would keep the mutex alive after the other copy ends.
        if (m.handle) CloseHandle(m.handle);
        // The running copy makes its window a moment after its mutex, and one that is ending
        // may have closed it already: the next round finds its mutex gone.
        HWND window = FindWindowExW(HWND_MESSAGE, nullptr, names.window_class.c_str(), nullptr);
        if (window && tell(window, request, left_until(answer_by))) break;
        if (left_until(answer_by) == 0) return outcome(InstanceOutcome::Kind::no_answer);
    }
    if (request == InstanceRequest::show) return outcome(InstanceOutcome::Kind::told);

    // The mutex goes with the last handle, when the other copy's process ends.
    const ULONGLONG end_by = GetTickCount64() + times.end_ms;
    for (;;) {
        const Mutex m = open_mutex(names.mutex);
        if (!m.another_copy)
            return m.handle ? first_with(m.handle)
                            : outcome(InstanceOutcome::Kind::unguarded, m.error);
        if (m.handle) CloseHandle(m.handle);
        if (left_until(end_by) == 0) return outcome(InstanceOutcome::Kind::did_not_end);
        Sleep(5);
    }
}

InstanceWindow::InstanceWindow(std::function<void(InstanceRequest)> on_request,
                               const InstanceNames& names)
    : on_request_(std::move(on_request)), class_name_(names.window_class) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.lpszClassName = class_name_.c_str();
    RegisterClassExW(&wc);  // already registered by an earlier window of this process: fine
    hwnd_ = CreateWindowExW(0, class_name_.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            instance, this);
    // A copy run as administrator still hears the show request of a start made without; it
    // never takes the request to end from one.
    if (hwnd_) ChangeWindowMessageFilterEx(hwnd_, show_message(), MSGFLT_ALLOW, nullptr);
}

InstanceWindow::~InstanceWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
}

LRESULT CALLBACK InstanceWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<InstanceWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && (message == show_message() || message == take_over_message())) {
        if (self->on_request_)
            self->on_request_(message == show_message() ? InstanceRequest::show
                                                        : InstanceRequest::take_over);
        return answered;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace trelvo::win32
