// An active window that tests set, reported as a platform source would.
#pragma once

#include "platform/active_window.h"

namespace trelvo {

class FakeActiveWindow final : public ActiveWindowSource {
public:
    void start(Callback callback) override;
    void stop() override;

    bool started() const { return static_cast<bool>(callback_); }
    /// Makes another program's window of client area active (none: no window is), and
    /// reports it when started.
    void set_window(std::optional<QRect> area);
    /// Makes window the active one, and reports it when started.
    void set_active(ActiveWindow window);

    /// How often start() was called.
    int starts = 0;

private:
    Callback callback_;
    ActiveWindow window_;
};

}  // namespace trelvo
