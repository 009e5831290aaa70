// Windowed games for "Centre on: Active window": managed windows of a connection of their own,
// focused through the window manager and moved as a game moves itself. Plain Xlib.
#pragma once

#include <QRect>

struct _XDisplay;

namespace trelvo::test {

class GameClient {
public:
    /// Connects to $DISPLAY; check connected().
    GameClient();
    ~GameClient();
    GameClient(const GameClient&) = delete;
    GameClient& operator=(const GameClient&) = delete;

    bool connected() const { return dpy_ != nullptr; }

    /// What a window tells of its program: WM_CLASS's halves, and _NET_WM_PID with
    /// WM_CLIENT_MACHINE for this process on this machine.
    struct Identity {
        const char* instance = nullptr;  ///< no WM_CLASS when null
        const char* class_name = nullptr;
        bool this_process = false;
        const char* title = "windowed game";
    };

    /// Maps a managed window at rect and waits up to 10 s for the window manager to show it;
    /// 0 when it did not.
    unsigned long open(const QRect& rect, const Identity& identity);
    unsigned long open(const QRect& rect) { return open(rect, Identity{}); }
    /// Asks the window manager to make w the active window, as a pager or the taskbar does.
    void activate(unsigned long w);
    void move_resize(unsigned long w, const QRect& rect);
    void destroy(unsigned long w);
    /// _NET_ACTIVE_WINDOW as the window manager last set it; 0 for none.
    unsigned long active() const;

private:
    _XDisplay* dpy_ = nullptr;
};

}  // namespace trelvo::test
