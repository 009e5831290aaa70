// Windows, input and message pumping for the core's tests under Wine.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32_key_names.h"

namespace trelvo::win32::test {

/// A mouse-button message as a window got it; xbutton is XBUTTON1 or XBUTTON2 for the side
/// buttons' messages and 0 for the others.
struct ButtonMessage {
    UINT message = 0;
    unsigned xbutton = 0;
    bool operator==(const ButtonMessage&) const = default;
};

/// A top-level or child window of the tests' own class that records the keys and mouse input it
/// receives.
class TestWindow {
public:
    TestWindow(const wchar_t* title, DWORD style, DWORD ex_style, HWND parent = nullptr,
               RECT place = {100, 100, 300, 300});
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

    /// Virtual-key codes of the WM_KEYDOWN and WM_SYSKEYDOWN messages it got, in order.
    std::vector<unsigned> keys_down;
    /// The button messages of every mouse button, the left one and the wheels' too, in order.
    std::vector<ButtonMessage> buttons;
    /// Where the cursor was, in client coordinates, at each WM_MOUSEMOVE.
    std::vector<POINT> moves;

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    HWND hwnd_ = nullptr;
};

/// Dispatches this thread's messages until done() holds or timeout_ms pass; returns done().
bool pump_until(const std::function<bool()>& done, int timeout_ms = 3000);

/// Dispatches this thread's messages for ms milliseconds.
void pump_for(int ms);

/// Makes hwnd the foreground window, with the keyboard focus; true once Windows says so.
bool bring_to_foreground(HWND hwnd);

/// One press and release of stroke through SendInput, as a keyboard would make it.
void send_key(const KeyStroke& stroke);
void send_key_down(const KeyStroke& stroke);
void send_key_up(const KeyStroke& stroke);

/// One mouse event through SendInput: MOUSEEVENTF_* flags, with data as MOUSEINPUT's mouseData
/// (the X button, or the wheel's turn) and a relative motion of dx, dy.
void send_mouse(DWORD flags, DWORD data = 0, LONG dx = 0, LONG dy = 0);

/// Puts the cursor in the middle of hwnd's client area, where the mouse's messages go to it;
/// true once Windows says the cursor is there.
bool place_cursor_over(HWND hwnd);

// Another process's window: one of Wine's own programs (notepad unless told), started for the
// test.
struct OtherProcess {
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;
    explicit OtherProcess(const wchar_t* program = L"notepad.exe") {
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        std::wstring command = program;
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &si, &info))
            return;
        WaitForInputIdle(info.hProcess, 10000);
        pump_until(
            [&] {
                EnumWindows(
                    [](HWND w, LPARAM self) -> BOOL {
                        auto* me = reinterpret_cast<OtherProcess*>(self);
                        DWORD pid = 0;
                        GetWindowThreadProcessId(w, &pid);
                        if (pid != me->info.dwProcessId || !IsWindowVisible(w)) return TRUE;
                        me->window = w;
                        return FALSE;
                    },
                    reinterpret_cast<LPARAM>(this));
                return window != nullptr;
            },
            10000);
    }
    ~OtherProcess() {
        if (!info.hProcess) return;
        TerminateProcess(info.hProcess, 0);
        WaitForSingleObject(info.hProcess, 5000);
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    PROCESS_INFORMATION info{};
    HWND window = nullptr;
};

/// Whether upper lies above lower in the z-order of top-level windows.
bool is_above(HWND upper, HWND lower);

}  // namespace trelvo::win32::test
