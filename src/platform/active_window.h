// The window that has the focus, for centring the crosshair on a windowed game.
#pragma once

#include <QRect>
#include <functional>
#include <memory>
#include <optional>

namespace trelvo {

/// Reports the client area of the active window while started; event-driven, no polling.
class ActiveWindowSource {
public:
    /// The active window's client area in the screens' own pixels, in the virtual desktop's
    /// coordinates; none when no window of another program is active (the program's own
    /// windows, the desktop and the panels do not count) or the area cannot be read.
    using Callback = std::function<void(const std::optional<QRect>& client_area)>;

    virtual ~ActiveWindowSource() = default;

    /// Calls back with the window active now before it returns, then on the UI thread each
    /// time another window becomes active or the active one moves or changes size, until
    /// stop(). Starting a started source replaces its callback.
    virtual void start(Callback callback) = 0;

    /// No callback runs after it returns; a stopped source costs nothing.
    virtual void stop() = 0;
};

/// The source of the system the program was built for. It holds no connection until started.
std::unique_ptr<ActiveWindowSource> make_active_window_source();

}  // namespace trelvo
