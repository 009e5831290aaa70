// The active window on Windows: the Qt side of the core's foreground tracker.
#include <QRect>

#include "platform/active_window.h"
#include "platform/win32/win32_active_window.h"

namespace trelvo {

namespace {

// Every window of this process counts as the program's own: Qt's, and the system's file and
// colour dialogs that Qt opens for it.
bool of_this_process(HWND hwnd) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    return process == GetCurrentProcessId();
}

class Win32ActiveWindow final : public ActiveWindowSource {
public:
    void start(Callback callback) override {
        tracker_.reset();
        tracker_ = std::make_unique<win32::ForegroundTracker>(
            of_this_process, [callback = std::move(callback)](const win32::ForegroundWindow& w) {
                if (!callback) return;
                ActiveWindow window;
                switch (w.kind) {
                    case win32::ForegroundWindow::none: window.kind = ActiveWindow::none; break;
                    case win32::ForegroundWindow::ignored: window.kind = ActiveWindow::own; break;
                    case win32::ForegroundWindow::shell: window.kind = ActiveWindow::shell; break;
                    case win32::ForegroundWindow::other: window.kind = ActiveWindow::other; break;
                }
                if (const std::optional<RECT>& r = w.client_area)
                    window.client_area = QRect(int(r->left), int(r->top), int(r->right - r->left),
                                               int(r->bottom - r->top));
                window.executable = QString::fromStdWString(w.executable);
                window.title = QString::fromStdWString(w.title);
                callback(window);
            });
    }

    void stop() override { tracker_.reset(); }

private:
    std::unique_ptr<win32::ForegroundTracker> tracker_;
};

}  // namespace

std::unique_ptr<ActiveWindowSource> make_active_window_source() {
    return std::make_unique<Win32ActiveWindow>();
}

}  // namespace trelvo
