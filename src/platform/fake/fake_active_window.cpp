#include "platform/fake/fake_active_window.h"

namespace trelvo {

void FakeActiveWindow::start(Callback callback) {
    ++starts;
    callback_ = std::move(callback);
    if (callback_) callback_(window_);
}

void FakeActiveWindow::stop() { callback_ = nullptr; }

void FakeActiveWindow::set_window(std::optional<QRect> area) {
    window_ = area;
    if (callback_) callback_(window_);
}

}  // namespace trelvo
