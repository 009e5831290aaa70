// The Windows hook thread's CPU time while the mouse moves, under Wine: Raw Input with the mouse
// registered (hiding while aiming on) and without it (no mouse feature). Built with the Windows
// core's tests (tests/win32) and run by bench/wine_input_bench.sh.
//
// Printed: CPU time per 10,000 moves of the hook's thread, and how many events reached the
// callback (none: a move is not reported); beside it, a bare thread whose message-only window
// is registered the same way and hands each WM_INPUT straight to DefWindowProc, which is what
// Wine's own message path costs. Wine's thread times come in whole ticks of the kernel (10 ms
// here), so the moves are many.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/win32/raw_input_hook.h"

namespace {

constexpr int moves = 100000;
constexpr int batch = 100;

double thread_cpu_ms(DWORD id) {
    HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!thread) return -1;
    FILETIME created, ended, kernel, user;
    const BOOL ok = GetThreadTimes(thread, &created, &ended, &kernel, &user);
    CloseHandle(thread);
    if (!ok) return -1;
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Moves the mouse back and forth, batch moves to a SendInput call; returns the wall time in ms.
double move_mouse() {
    INPUT inputs[batch]{};
    for (int i = 0; i < batch; ++i) {
        inputs[i].type = INPUT_MOUSE;
        inputs[i].mi.dwFlags = MOUSEEVENTF_MOVE;
        inputs[i].mi.dx = i % 2 ? 1 : -1;
    }
    const ULONGLONG start = GetTickCount64();
    for (int sent = 0; sent < moves; sent += batch) {
        SendInput(batch, inputs, sizeof(INPUT));
        pump();
    }
    return static_cast<double>(GetTickCount64() - start);
}

void measure(bool mouse_wanted) {
    std::atomic<int> buttons{0};
    trelvo::win32::RawInputHook hook;
    hook.set_mouse_wanted(mouse_wanted);
    if (!hook.start([&](const trelvo::win32::HookEvent&) { ++buttons; })) {
        std::printf("the hook did not start\n");
        return;
    }
    for (int i = 0; i < 200 && hook.observes_mouse() != mouse_wanted; ++i) Sleep(10);
    Sleep(200);
    const double before = thread_cpu_ms(hook.hook_thread_id());
    const double wall = move_mouse();
    // What is still queued for the hook thread is part of the cost.
    Sleep(500);
    const double after = thread_cpu_ms(hook.hook_thread_id());
    std::printf(
        "%-34s %8.2f ms CPU per 10,000 moves (%.0f ms for %d moves in %.0f ms), %d "
        "events reported\n",
        mouse_wanted ? "mouse registered (aiming on):" : "mouse not registered:",
        (after - before) * 10000.0 / moves, after - before, moves, wall, buttons.load());
}

// The reference: Raw Input's mouse on a window of a thread that reads nothing.
void measure_bare() {
    std::atomic<DWORD> id{0};
    std::atomic<HWND> window{nullptr};
    std::thread bare([&] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TrelvoBareRawInput";
        RegisterClassExW(&wc);
        HWND w = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 wc.hInstance, nullptr);
        RAWINPUTDEVICE mouse{1, 2, RIDEV_INPUTSINK, w};
        RegisterRawInputDevices(&mouse, 1, sizeof(mouse));
        id = GetCurrentThreadId();
        window = w;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        mouse = {1, 2, RIDEV_REMOVE, nullptr};
        RegisterRawInputDevices(&mouse, 1, sizeof(mouse));
        DestroyWindow(w);
    });
    while (!window.load()) Sleep(10);
    Sleep(200);
    const double before = thread_cpu_ms(id);
    const double wall = move_mouse();
    Sleep(500);
    const double after = thread_cpu_ms(id);
    PostThreadMessageW(id, WM_QUIT, 0, 0);
    bare.join();
    std::printf("%-34s %8.2f ms CPU per 10,000 moves (%.0f ms for %d moves in %.0f ms)\n",
                "reference, a bare Raw Input thread:", (after - before) * 10000.0 / moves,
                after - before, moves, wall);
}

}  // namespace

int main() {
    std::printf("== the Windows hook's thread while the mouse moves, under Wine\n");
    measure(false);
    measure(true);
    measure_bare();
    return 0;
}
