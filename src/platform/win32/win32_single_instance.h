// Win32 core, no Qt: one copy of the program in the user's session. A named mutex in the
// session's namespace tells that a copy runs; a message-only window of that copy takes the
// requests of a second start.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace trelvo::win32 {

/// The names the guard goes by; a test picks its own.
struct InstanceNames {
    std::wstring mutex = L"Local\\TrelvoCrosshair.Instance";
    std::wstring window_class = L"TrelvoCrosshair.Instance";
};

enum class InstanceRequest { show, take_over };

/// How long a second start waits: for the running copy's window and answer, and under a
/// take-over for it to end.
struct InstanceTimes {
    DWORD answer_ms = 10000;
    DWORD end_ms = 5000;
};

/// The running copy's hold on the mutex; released with it.
class InstanceMutex {
public:
    explicit InstanceMutex(HANDLE handle) : handle_(handle) {}
    ~InstanceMutex();
    InstanceMutex(const InstanceMutex&) = delete;
    InstanceMutex& operator=(const InstanceMutex&) = delete;

private:
    HANDLE handle_;
};

struct InstanceOutcome {
    enum class Kind {
        first,        // this start is the copy that runs; mutex is held
        told,         // the running copy took the request (show): this start ends
        no_answer,    // a copy runs but took no request in time: this start ends
        did_not_end,  // asked to end, the running copy still ran after end_ms
        unguarded,    // the mutex could not be made: this start runs alone, unguarded
    } kind = Kind::first;
    std::unique_ptr<InstanceMutex> mutex;
    DWORD error = 0;  // for unguarded
};

/// Claims the session's one copy, or hands the request to the copy that runs. For a
/// take-over, the running copy is asked to end and, once it has, this start is the first.
InstanceOutcome claim_instance(InstanceRequest request, const InstanceNames& names = {},
                               InstanceTimes times = {});

/// The running copy's message-only window on the calling thread, whose messages that thread's
/// loop dispatches; on_request runs there, inside the other start's SendMessage, so it should
/// only post its work.
class InstanceWindow {
public:
    InstanceWindow(std::function<void(InstanceRequest)> on_request,
                   const InstanceNames& names = {});
    ~InstanceWindow();
    InstanceWindow(const InstanceWindow&) = delete;
    InstanceWindow& operator=(const InstanceWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    std::function<void(InstanceRequest)> on_request_;
    std::wstring class_name_;
    HWND hwnd_ = nullptr;
};

}  // namespace trelvo::win32
