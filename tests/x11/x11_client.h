// A second X connection that plays "another program": it makes its own windows, reads the
// screen back from the root window and sends real pointer and key input through XTest.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <functional>
#include <map>
#include <optional>
#include <vector>

struct _XDisplay;

namespace trelvo::test {

using XWindow = unsigned long;

/// Pumps Qt's events until done() holds; false when it still does not after timeout_ms.
bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000);

/// Like wait_until, but leaves Qt's events alone, so that this process reacts to nothing.
bool wait_without_events(const std::function<bool()>& done, int timeout_ms = 5000);

/// Each file under folder with its size and time of change: what any write shows in.
std::map<QString, std::pair<qint64, QDateTime>> files_of(const QString& folder);

class X11Client {
public:
    X11Client();  // connects to $DISPLAY; check connected()
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    /// Connected to a server with the XTest and shape extensions.
    bool connected() const { return dpy_ != nullptr; }

    /// X errors reported through Xlib on the other connections of this process, the
    /// program's own (Qt's connection reports its errors as warnings instead).
    static int program_errors();
    QSize screen_size() const;

    enum class Kind {
        managed,           // an ordinary window that the window manager frames and stacks
        override_redirect  // placed and stacked by the X server alone, as menus and some games
    };

    /// A window at rect, filled with colour and listening for button presses; not mapped yet.
    XWindow create_window(Kind kind, const QRect& rect, QRgb colour);
    void map(XWindow w);
    void raise(XWindow w);
    void request_fullscreen(XWindow w);
    /// Asks the window manager to close w, as its close button does.
    void request_close(XWindow w);
    /// The first window, at any depth, whose title is title.
    std::optional<XWindow> find_named(const char* title) const;
    /// Every window, at any depth, whose title is title.
    std::vector<XWindow> find_all_named(const char* title) const;
    /// Whether w carries the property named property (as _NET_WM_ICON for an icon).
    bool has_property(XWindow w, const char* property) const;
    void destroy(XWindow w);

    /// The window's own area in root coordinates; nothing when the window is gone.
    std::optional<QRect> geometry(XWindow w) const;
    /// The area of w's top-level window, the window manager's frame when it has one.
    std::optional<QRect> frame_geometry(XWindow w) const;
    bool is_viewable(XWindow w) const;
    /// w is viewable, side × side around the screen's centre, and the screen's pixel just past
    /// the centre is colour: an overlay showing a skin of that size.
    bool shows_centred(XWindow w, int side, QRgb colour) const;
    bool is_iconic(XWindow w) const;
    bool is_fullscreen(XWindow w) const;
    /// The window w is transient for (WM_TRANSIENT_FOR); 0 for none.
    XWindow transient_for(XWindow w) const;
    /// Whether the window manager holds w in that state ("_NET_WM_STATE_MODAL", ...).
    bool has_state(XWindow w, const char* state) const;

    /// The screen's pixels in rect as RGB32, read from the root window; a null image when rect
    /// is not wholly on screen.
    QImage grab(const QRect& rect) const;
    /// The screen's pixel at p as 0xRRGGBB; nothing off screen.
    std::optional<QRgb> pixel(QPoint p) const;

    /// Whether upper's top-level window is stacked above lower's.
    bool is_above(XWindow upper, XWindow lower) const;
    bool is_topmost(XWindow w) const;

    /// The window's shape of the given kind (ShapeBounding or ShapeInput) in its own
    /// coordinates, as the X server holds it.
    QRegion shape(XWindow w, int kind) const;

    /// The window that has the keyboard focus.
    XWindow focus() const;
    /// _NET_ACTIVE_WINDOW as the window manager last set it; 0 for none.
    XWindow active_window() const;
    /// Presses and releases the key of the named keysym ("Left", ...), Shift held if asked.
    void press_key(const char* keysym, bool shift);

    /// Moves the real pointer to p.
    void point_at(QPoint p);
    /// Moves the real pointer to p and clicks the left button there (or the button of that
    /// number: 3 is the right one).
    void click(QPoint p, unsigned number = 1);
    /// Presses or releases the real pointer's button (1 left, 3 right, 8 back, 9 forward)
    /// where the pointer is.
    void button(unsigned number, bool pressed);
    /// Takes a button press that reached w, if one is waiting.
    bool take_button_press(XWindow w);

private:
    XWindow top_level(XWindow w) const;
    void ask_window_manager(XWindow w, const char* message, long l0, long l1);
    std::vector<XWindow> stacking() const;  // the root's children, bottom to top
    unsigned long atom(const char* name) const;
    unsigned long pixel_value(QRgb colour) const;

    _XDisplay* dpy_ = nullptr;
};

}  // namespace trelvo::test
