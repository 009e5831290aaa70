// The active window on X11: _NET_ACTIVE_WINDOW on the root, and the configure events of that
// window and of the frames it sits in, on a connection of its own read from Qt's event loop.
// Its WM_CLASS, title and _NET_WM_PID are read once each time another window becomes active.
#pragma once

#include <memory>
#include <vector>

#include "platform/active_window.h"

class QSocketNotifier;
struct _XDisplay;

namespace trelvo {

class X11ActiveWindow final : public ActiveWindowSource {
public:
    X11ActiveWindow();
    ~X11ActiveWindow() override;

    void start(Callback callback) override;
    void stop() override;

private:
    bool connect_to_server();
    /// Takes every queued event and acts on it, until none is left: requests made on the way
    /// may queue events behind their replies, which the socket would not signal again.
    void take_events();
    unsigned long read_active() const;
    /// Watches window and the frames it sits in, and stops watching the previous ones.
    void follow(unsigned long window);
    ActiveWindow::Kind kind_of(unsigned long window) const;
    /// What the window's properties tell of the program behind it.
    void read_identity(unsigned long window);
    std::optional<QRect> client_area() const;
    /// Calls back when the window or its area differs from the last one reported.
    void report();

    _XDisplay* dpy_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    Callback callback_;
    unsigned long root_ = 0;
    unsigned long active_atom_ = 0, type_atom_ = 0, dock_atom_ = 0, desktop_atom_ = 0;
    unsigned long pid_atom_ = 0, name_atom_ = 0, utf8_atom_ = 0;
    unsigned long named_ = 0;             ///< _NET_ACTIVE_WINDOW as last read
    unsigned long active_ = 0;            ///< named_, when it is a window of another program
    std::vector<unsigned long> watched_;  ///< active_ and its ancestors below the root
    ActiveWindow named_window_;           ///< what is known of named_, its area aside
    bool reported_once_ = false;
    ActiveWindow reported_;
};

}  // namespace trelvo
