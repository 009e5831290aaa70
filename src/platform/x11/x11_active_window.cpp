#include "platform/x11/x11_active_window.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>
#include <algorithm>
#include <array>

// Xlib after Qt: its macros (Status, None, ...) break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>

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

// A property's bytes, or none when the window has no such property of that type and format.
std::optional<QByteArray> property_bytes(Display* dpy, Window window, Atom property, Atom type,
                                         int format) {
    Atom got_type = 0;
    int got_format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<QByteArray> bytes;
    // 64 KiB of a title or a class name is more than any shows; the rest is left unread.
    if (XGetWindowProperty(dpy, window, property, 0, 16384, False, type, &got_type, &got_format,
                           &count, &after, &data) == Success &&
        got_type == type && got_format == format && data) {
        const qsizetype size = format == 8 ? qsizetype(count) : qsizetype(count * sizeof(long));
        bytes = QByteArray(reinterpret_cast<const char*>(data), size);
    }
    if (data) XFree(data);
    return bytes;
}

// The file name of the executable a local process runs; empty when it cannot be read (a
// process of another user, one that has ended).
QString executable_of(unsigned long pid) {
    if (pid == 0) return {};
    const QByteArray link = "/proc/" + QByteArray::number(qulonglong(pid)) + "/exe";
    std::array<char, 4096> target{};
    const ssize_t n = readlink(link.constData(), target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size()) return {};
    QByteArray path(target.data(), n);
    // A replaced executable reads as "/path/name (deleted)".
    if (path.endsWith(" (deleted)")) path.chop(10);
    return QString::fromLocal8Bit(path.mid(path.lastIndexOf('/') + 1));
}

QString host_name() {
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0) return {};
    return QString::fromLocal8Bit(name.data());
}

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
    pid_atom_ = XInternAtom(dpy_, "_NET_WM_PID", False);
    name_atom_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
    utf8_atom_ = XInternAtom(dpy_, "UTF8_STRING", False);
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
    named_window_ = {};
    reported_once_ = false;
    reported_ = {};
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

ActiveWindow::Kind X11ActiveWindow::kind_of(unsigned long window) const {
    if (!window) return ActiveWindow::none;
    for (QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == window) return ActiveWindow::own;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool shell = false;
    if (XGetWindowProperty(dpy_, window, type_atom_, 0, 16, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const auto* types = reinterpret_cast<const unsigned long*>(data);
        shell = std::any_of(types, types + count,
                            [&](unsigned long t) { return t == dock_atom_ || t == desktop_atom_; });
    }
    if (data) XFree(data);
    return shell ? ActiveWindow::shell : ActiveWindow::other;
}

void X11ActiveWindow::read_identity(unsigned long window) {
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(dpy_, window, &hint)) {
        named_window_.instance = QString::fromLocal8Bit(hint.res_name);
        named_window_.class_name = QString::fromLocal8Bit(hint.res_class);
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    if (auto title = property_bytes(dpy_, window, name_atom_, utf8_atom_, 8)) {
        named_window_.title = QString::fromUtf8(*title);
    } else if (auto old = property_bytes(dpy_, window, XA_WM_NAME, XA_STRING, 8)) {
        named_window_.title = QString::fromLatin1(*old);
    }
    // A pid means this machine's process only where the client runs here.
    const auto machine = property_bytes(dpy_, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8);
    if (machine && QString::fromLatin1(*machine) != host_name()) return;
    const auto pid = property_bytes(dpy_, window, pid_atom_, XA_CARDINAL, 32);
    if (pid && pid->size() >= qsizetype(sizeof(long)))
        named_window_.executable =
            executable_of(*reinterpret_cast<const unsigned long*>(pid->constData()));
}

void X11ActiveWindow::follow(unsigned long window) {
    for (unsigned long w : watched_) XSelectInput(dpy_, w, NoEventMask);
    watched_.clear();
    named_ = window;
    named_window_ = {};
    named_window_.kind = kind_of(window);
    if (named_window_.kind == ActiveWindow::other || named_window_.kind == ActiveWindow::shell)
        read_identity(window);
    active_ = named_window_.kind == ActiveWindow::other ? window : 0;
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
    ActiveWindow now = named_window_;
    now.client_area = client_area();
    if (reported_once_ && now == reported_) return;
    reported_once_ = true;
    reported_ = now;
    if (callback_) callback_(now);
}

std::unique_ptr<ActiveWindowSource> make_active_window_source() {
    return std::make_unique<X11ActiveWindow>();
}

}  // namespace trelvo
