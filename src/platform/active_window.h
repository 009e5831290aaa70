// The window that has the focus: for centring the crosshair on a windowed game, and for
// telling which game, if any, the player is in.
#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace trelvo {

/// What the system tells of the active window.
struct ActiveWindow {
    enum Kind {
        none,   ///< no window is active
        own,    ///< one of the program's own windows
        shell,  ///< the desktop or a panel, which a click on them may activate
        other,  ///< a window of another program
    };
    Kind kind = none;
    /// Only for other: its client area in the screens' own pixels, in the virtual desktop's
    /// coordinates; none when it cannot be read.
    std::optional<QRect> client_area;
    /// Only for other and shell; each empty where the system does not tell it. The file name
    /// of the process's executable, without its folder.
    QString executable;
    /// The two halves of X11's WM_CLASS; empty elsewhere.
    QString instance;
    QString class_name;
    QString title;

    friend bool operator==(const ActiveWindow&, const ActiveWindow&) = default;
};

/// Reports the active window while started; event-driven, no polling.
class ActiveWindowSource {
public:
    using Callback = std::function<void(const ActiveWindow& window)>;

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

/// One source shared by several users: each tap is a source of its own to its user, and the
/// shared one runs only while at least one tap is started.
class ActiveWindowFeed {
public:
    explicit ActiveWindowFeed(ActiveWindowSource& source);
    ~ActiveWindowFeed();
    ActiveWindowFeed(const ActiveWindowFeed&) = delete;
    ActiveWindowFeed& operator=(const ActiveWindowFeed&) = delete;

    /// A new tap; it must not outlive the feed. A tap started while others run hears the last
    /// report at once, as a started source would.
    std::unique_ptr<ActiveWindowSource> tap();

    bool running() const { return running_; }

private:
    class Tap;
    void start_tap(Tap* tap, ActiveWindowSource::Callback callback);
    void stop_tap(Tap* tap);
    void deliver(const ActiveWindow& window);

    ActiveWindowSource& source_;
    std::vector<std::pair<Tap*, std::shared_ptr<ActiveWindowSource::Callback>>> started_;
    bool running_ = false;
    std::optional<ActiveWindow> last_;
};

}  // namespace trelvo
