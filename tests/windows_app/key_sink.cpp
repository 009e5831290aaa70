// "The game" for the Windows program's test: a Wine window that takes the foreground and
// writes every key that reaches it to a file, one virtual-key code a line, and the right and
// side buttons' clicks, and when it gets and loses the keyboard focus, so that the test sees
// that a bound key or button still arrives where the player is playing.
//
//   key_sink.exe X Y LOG
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

FILE* out = stdout;

LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            std::fprintf(out, "key %u\n", static_cast<unsigned>(wparam));
            std::fflush(out);
            return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            std::fprintf(out, "right %s\n", message == WM_RBUTTONDOWN ? "down" : "up");
            std::fflush(out);
            return 0;
        case WM_XBUTTONDOWN:
        case WM_XBUTTONUP:
            std::fprintf(out, "x%u %s\n", static_cast<unsigned>(HIWORD(wparam)),
                         message == WM_XBUTTONDOWN ? "down" : "up");
            std::fflush(out);
            return TRUE;
        case WM_SETFOCUS:
            std::fprintf(out, "focus\n");
            std::fflush(out);
            return 0;
        case WM_KILLFOCUS:
            std::fprintf(out, "unfocus\n");
            std::fflush(out);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int x = argc > 2 ? std::atoi(argv[1]) : 600;
    const int y = argc > 2 ? std::atoi(argv[2]) : 40;
    // Binary: text mode would end each line with CR LF.
    if (argc > 3) out = std::fopen(argv[3], "wb");
    if (!out) return 2;
    std::fprintf(out, "start\n");
    std::fflush(out);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszClassName = L"TrelvoKeySink";
    RegisterClassW(&window_class);
    HWND hwnd = CreateWindowExW(0, L"TrelvoKeySink", L"Key Sink", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                x, y, 300, 200, nullptr, nullptr, window_class.hInstance, nullptr);
    if (!hwnd) return 1;
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
