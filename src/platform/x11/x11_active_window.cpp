#include "platform/x11/x11_active_window.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>
#include <algorithm>

// Xlib after Qt: its macros (Status, None, ...) break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace trelvo {

namespace {

Display* qt_display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The windows followed belong to other programs and vanish whenever they like; a request on
// one that is gone fails and says so through its result. Dropped on this connection alone,
// such errors never reach the process-wide handler, whose default ends the process.
Bool drop_error(Display*, XErrorEvent*, xError*) { return False; }

}  // namespace

X11ActiveWindow::X11ActiveWindow() = default;

X11ActiveWindow::~X11ActiveWindow() { stop(); }

bool X11ActiveWindow::connect_to_server() {
    Display* qt = qt_display();
    if (!qt) return false;
    dpy_ = XOpenDisplay(DisplayString(qt));
    if (!dpy_) return false;
    for (int code : {BadWindow, BadDrawable}) XESetWireToError(dpy_, code, drop_error);
    root_ = DefaultRootWindow(dpy_);
    active_atom_ = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
    type_atom_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False);
    dock_atom_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    desktop_atom_ = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XSelectInput(dpy_, root_, PropertyChangeMask);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(dpy_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { take_events(); });
    return true;
}

void X11ActiveWindow::start(Callback callback) {
    callback_ = std::move(callback);
    reported_once_ = false;
    if (!dpy_ && !connect_to_server()) {
        // Not on X11 (Qt's offscreen platform, Wayland): there is never a window to follow.
        report();
        return;
    }
    follow(read_active());
    report();
    take_events();
}

void X11ActiveWindow::stop() {
    callback_ = nullptr;
    notifier_.reset();
    // Closing the connection drops every selection it made.
    if (dpy_) XCloseDisplay(dpy_);
    dpy_ = nullptr;
    named_ = active_ = 0;
    watched_.clear();
    reported_once_ = false;
    reported_.reset();
}

void X11ActiveWindow::take_events() {
    while (dpy_ && XPending(dpy_)) {
        bool renamed = false, refollow = false, moved = false;
        while (XPending(dpy_)) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            switch (ev.type) {
                // The root's other properties change too, and are none of this.
                case PropertyNotify: renamed |= ev.xproperty.atom == active_atom_; break;
                // A window manager that reparents moves the frame, not the window inside it;
                // the window's place on the root is asked anew either way.
                case ConfigureNotify: moved = true; break;
                case ReparentNotify:
                case DestroyNotify: refollow = true; break;
                default: break;
            }
        }
        if (renamed) {
            const unsigned long named = read_active();
            refollow |= named != named_;
            named_ = named;
        }
        if (refollow) follow(named_);
        if (refollow || moved) report();
    }
}

unsigned long X11ActiveWindow::read_active() const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long window = 0;
    if (XGetWindowProperty(dpy_, root_, active_atom_, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        window = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return window;
}

bool X11ActiveWindow::counts(unsigned long window) const {
    if (!window) return false;
    // The program's own windows: the crosshair stays where the game had it.
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == window) return false;
    // Nor do the desktop and the panels, which a click on them may activate.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool game = true;
    if (XGetWindowProperty(dpy_, window, type_atom_, 0, 16, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const auto* types = reinterpret_cast<const unsigned long*>(data);
        game = std::none_of(types, types + count,
                            [&](unsigned long t) { return t == dock_atom_ || t == desktop_atom_; });
    }
    if (data) XFree(data);
    return game;
}

void X11ActiveWindow::follow(unsigned long window) {
    for (unsigned long w : watched_) XSelectInput(dpy_, w, NoEventMask);
    watched_.clear();
    named_ = window;
    active_ = counts(window) ? window : 0;
    // Each ancestor is watched before its parent is asked for, so that no move slips between.
    for (unsigned long w = active_; w && w != root_;) {
        XSelectInput(dpy_, w, StructureNotifyMask);
        watched_.push_back(w);
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        const bool known = XQueryTree(dpy_, w, &root, &parent, &children, &n);
        if (children) XFree(children);
        if (!known) break;
        w = parent;
    }
}

std::optional<QRect> X11ActiveWindow::client_area() const {
    if (!dpy_ || !active_) return std::nullopt;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy_, active_, &root, &x, &y, &width, &height, &border, &depth))
        return std::nullopt;
    if (!XTranslateCoordinates(dpy_, active_, root_, 0, 0, &x, &y, &child)) return std::nullopt;
    return QRect(x, y, int(width), int(height));
}

void X11ActiveWindow::report() {
    const std::optional<QRect> area = client_area();
    if (reported_once_ && area == reported_) return;
    reported_once_ = true;
    reported_ = area;
    if (callback_) callback_(area);
}

std::unique_ptr<ActiveWindowSource> make_active_window_source() {
    return std::make_unique<X11ActiveWindow>();
}

}  // namespace trelvo
