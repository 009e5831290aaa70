// An active window that tests set, reported as a platform source would.
#pragma once

#include "platform/active_window.h"

namespace trelvo {

class FakeActiveWindow final : public ActiveWindowSource {
public:
    void start(Callback callback) override;
    void stop() override;

    bool started() const { return static_cast<bool>(callback_); }
    /// Makes area the active window's client area (none: no window of another program), and
    /// reports it when started.
    void set_window(std::optional<QRect> area);

    /// How often start() was called.
    int starts = 0;

private:
    Callback callback_;
    std::optional<QRect> window_;
};

}  // namespace trelvo
