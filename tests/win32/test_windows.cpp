/*
 * Implements the test helpers: one shared window class whose procedure records key-downs, mouse
 * buttons and moves into the TestWindow stored in that window's user data, plus SendInput wrappers
 * and a message pump that every wait is built on. A TestWindow registers the class on first use
 * and stores its own pointer in GWLP_USERDATA right after creation, so messages sent during
 * CreateWindowExW itself are not recorded. The destructor clears that pointer before
 * DestroyWindow, so the procedure never reaches a destroyed object. pump_until underlies pump_for,
 * bring_to_foreground and place_cursor_over, which poll Windows' own state rather than the calls'
 * return values.
 */
#include "test_windows.h"

#include <windowsx.h>

namespace trelvo::win32::test {

namespace {

constexpr wchar_t class_name[] = L"TrelvoWin32CoreTest";

// GET_X_LPARAM and GET_Y_LPARAM are signed, so a point left of or above the client area stays
// negative. Buttons and wheels keep only the message id, plus the X button number for the side
// buttons.
void record_mouse(TestWindow& window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_MOUSEMOVE:
            window.moves.push_back({GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: window.buttons.push_back({message, 0}); break;
        case WM_XBUTTONDOWN:
        case WM_XBUTTONUP: window.buttons.push_back({message, GET_XBUTTON_WPARAM(wparam)}); break;
        default: break;
    }
}

void register_class() {
    // The function-local static runs the registration once per process, thread-safely by the
    // language's rule; the flag is kept only to force that single run.
    static const bool registered = [] {
        WNDCLASSW wc{};
        // A captureless lambda converts to the WNDPROC pointer. It finds its TestWindow through
        // GWLP_USERDATA, which is null until the constructor stores it and again after the
        // destructor clears it.
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            if (self && (m == WM_KEYDOWN || m == WM_SYSKEYDOWN))
                self->keys_down.push_back(static_cast<unsigned>(w));
            if (self) record_mouse(*self, m, w, l);
            // A window that handles the side buttons says so.
            if (m == WM_XBUTTONDOWN || m == WM_XBUTTONUP) return TRUE;
            // F10 and Alt would open the (missing) window menu; the key is recorded all the same.
            if (m == WM_SYSKEYDOWN || m == WM_SYSKEYUP || m == WM_SYSCHAR) return 0;
            return DefWindowProcW(h, m, w, l);
        };
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = class_name;
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

void send(const KeyStroke& k, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = static_cast<WORD>(k.vk);
    // A scan code of 0 means the stroke gives none, so one is derived from the virtual key and the
    // event carries both, as a keyboard's would.
    in.ki.wScan = static_cast<WORD>(k.scan ? k.scan : MapVirtualKeyW(k.vk, MAPVK_VK_TO_VSC));
    // send_key passes the same stroke for down and up, so an extended key gets
    // KEYEVENTF_EXTENDEDKEY on both halves.
    in.ki.dwFlags = (k.extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    SendInput(1, &in, sizeof(in));
}

}  // namespace

TestWindow::TestWindow(const wchar_t* title, DWORD style, DWORD ex_style, HWND parent, RECT place) {
    register_class();
    hwnd_ = CreateWindowExW(ex_style, class_name, title, style, place.left, place.top,
                            place.right - place.left, place.bottom - place.top, parent, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TestWindow::~TestWindow() {
    if (!hwnd_) return;
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
    // A short pump handles the messages that destruction left for this thread before the next test
    // makes windows.
    pump_for(10);
}

bool pump_until(const std::function<bool()>& done, int timeout_ms) {
    // GetTickCount64 does not wrap, so the deadline comparison holds however long the machine has
    // been up.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    while (!done()) {
        // At the deadline done() is asked once more, so a condition that came true during the last
        // wait still counts as success.
        if (GetTickCount64() >= deadline) return done();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Waits up to 5 ms, or less if input arrives, so the loop neither spins nor leaves
        // messages long unhandled; an idle 3000 ms wait checks done() about 600 times.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

void pump_for(int ms) {
    // A condition that never holds turns pump_until into a timed pump.
    pump_until([] { return false; }, ms);
}

bool bring_to_foreground(HWND hwnd) {
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    // SetForegroundWindow may be refused or take effect late, so success is judged by polling, for
    // up to the default 3000 ms, until the window is both foreground and focused.
    return pump_until([hwnd] { return GetForegroundWindow() == hwnd && GetFocus() == hwnd; });
}

void send_key(const KeyStroke& stroke) {
    send(stroke, false);
    send(stroke, true);
}
void send_key_down(const KeyStroke& stroke) { send(stroke, false); }
void send_key_up(const KeyStroke& stroke) { send(stroke, true); }

// dx and dy are a relative motion unless flags include MOUSEEVENTF_ABSOLUTE.
void send_mouse(DWORD flags, DWORD data, LONG dx, LONG dy) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = dx;
    in.mi.dy = dy;
    in.mi.mouseData = data;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof(in));
}

bool place_cursor_over(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    // The client rectangle starts at 0,0, so a 200x200 client area gives 100,100. That point is in
    // client coordinates and must be converted before SetCursorPos.
    POINT middle{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(hwnd, &middle);
    SetCursorPos(middle.x, middle.y);
    // WindowFromPoint must also name hwnd, so a window lying over that point makes the wait fail
    // at the timeout.
    return pump_until([&] {
        POINT at{};
        return GetCursorPos(&at) && at.x == middle.x && at.y == middle.y &&
               WindowFromPoint(at) == hwnd;
    });
}

bool is_above(HWND upper, HWND lower) {
    // GW_HWNDNEXT walks down the z-order from upper, so meeting lower means upper is above it. A
    // window is never above itself, and a lower that is not found gives false once the walk ends.
    for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w == lower) return true;
    return false;
}

}  // namespace trelvo::win32::test
