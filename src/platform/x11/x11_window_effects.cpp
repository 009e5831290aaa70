#include "platform/x11/x11_window_effects.h"

#include <QGuiApplication>
#include <QRegion>
#include <QSocketNotifier>
#include <QWidget>

// Xlib after Qt: its macros (Status, None, ...) break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace trelvo {

namespace {

Display* qt_display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace

X11WindowEffects::X11WindowEffects() = default;

X11WindowEffects::~X11WindowEffects() {
    notifier_.reset();
    if (watch_display_) XCloseDisplay(watch_display_);
}

void X11WindowEffects::prepare_overlay(QWidget& overlay) {
    // A managed window would get a frame that takes the clicks and would sink below fullscreen
    // windows, so the window manager is bypassed altogether.
    overlay.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput);
    overlay.setAttribute(Qt::WA_ShowWithoutActivating);
    overlay.setAttribute(Qt::WA_X11DoNotAcceptFocus);
}

void X11WindowEffects::apply_colour_key(QWidget& overlay, const QRegion& region) {
    frames_.apply_shape(overlay, region);
}

void X11WindowEffects::apply_click_through(QWidget& overlay) {
    Display* dpy = qt_display();
    if (!dpy) return;
    // An empty input shape: the pointer never hits any pixel of the window.
    XShapeCombineRectangles(dpy, overlay.winId(), ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XFlush(dpy);
}

void X11WindowEffects::keep_on_top(QWidget& overlay) {
    overlay_ = &overlay;
    overlay_id_ = overlay.winId();
    if (watch_display_) return;
    Display* dpy = qt_display();
    if (!dpy) return;
    watch_display_ = XOpenDisplay(DisplayString(dpy));
    if (!watch_display_) return;
    XSelectInput(watch_display_, DefaultRootWindow(watch_display_), SubstructureNotifyMask);
    XFlush(watch_display_);
    notifier_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(watch_display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { on_root_events(); });
}

void X11WindowEffects::on_root_events() {
    bool restacked = false;
    while (XPending(watch_display_)) {
        XEvent ev;
        XNextEvent(watch_display_, &ev);
        switch (ev.type) {
            case MapNotify: restacked |= ev.xmap.window != overlay_id_; break;
            case ConfigureNotify: restacked |= ev.xconfigure.window != overlay_id_; break;
            case CirculateNotify: restacked |= ev.xcirculate.window != overlay_id_; break;
            default: break;
        }
    }
    if (restacked) raise_if_covered();
}

void X11WindowEffects::raise_if_covered() {
    if (!overlay_ || !overlay_->isVisible()) return;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(watch_display_, DefaultRootWindow(watch_display_), &root, &parent, &children,
                    &count))
        return;
    // Raising only when something lies above keeps a raise from answering the restacks that
    // raising itself causes; two programs that both insist on the top still trade places a
    // few times before they settle.
    const bool on_top = count > 0 && children[count - 1] == overlay_id_;
    if (children) XFree(children);
    if (on_top) return;
    XRaiseWindow(watch_display_, overlay_id_);
    XFlush(watch_display_);
}

// X has no per-process application identity; the window class names the program.
void X11WindowEffects::set_app_identity(const QString&) {}

// Any client may read any window's pixels (XGetImage, XComposite); a compositor or a
// recorder never asks the window first.
std::optional<QString> X11WindowEffects::capture_hiding_unavailable() const {
    return QStringLiteral("X11 offers no way to keep a window out of a capture");
}

std::unique_ptr<WindowEffects> make_window_effects() {
    return std::make_unique<X11WindowEffects>();
}

}  // namespace trelvo
