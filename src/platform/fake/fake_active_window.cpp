/*
 * Keeps one window set by tests and reports it on start and on each change while a callback is
 * set; starts counts calls to start.
 */
#include "platform/fake/fake_active_window.h"

namespace trelvo {

void FakeActiveWindow::start(Callback callback) {
    ++starts;
    callback_ = std::move(callback);
    if (callback_) callback_(window_);
}

// Only the callback is dropped; the window stays for the next start.
void FakeActiveWindow::stop() { callback_ = nullptr; }

void FakeActiveWindow::set_window(std::optional<QRect> area) {
    ActiveWindow window;
    if (area) {
        window.kind = ActiveWindow::other;
        window.client_area = area;
    }
    set_active(std::move(window));
}

void FakeActiveWindow::set_active(ActiveWindow window) {
    window_ = std::move(window);
    if (callback_) callback_(window_);
}

}  // namespace trelvo
