#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/foreground_stacking.h"

// Xlib after Qt: its macros (Status, None, ...) break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace trelvo {

namespace {

// WM_TRANSIENT_FOR as Qt left it, kept on the widget until the tie ends (0: none).
const char* const transient_before = "trelvo_transient_before";

Display* qt_display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Window window_property(Display* dpy, Window w, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window value = 0;
    if (XGetWindowProperty(dpy, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        value = *reinterpret_cast<const Window*>(data);
    if (data) XFree(data);
    return value;
}

bool is_ours(Window w) {
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [w](const QWindow* mine) { return mine->handle() && mine->winId() == w; });
}

}  // namespace

// A focused full-screen window lies in a layer of its own, above every window kept on top, so
// raising cannot bring ours over it; a window transient for it is stacked above it in that
// layer, and the window manager still leaves the keyboard where it is (the window's input hint
// says no). Set once shown: Qt clears WM_TRANSIENT_FOR of a plain window as it shows it.
void show_above_active_window(QWidget& window) {
    window.show();
    Display* dpy = qt_display();
    if (!dpy || !window.windowHandle() || window.property(transient_before).isValid()) return;
    const Window mine = window.winId();
    const Window active =
        window_property(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False));
    if (!active || is_ours(active)) return;
    window.setProperty(transient_before, QVariant::fromValue<qulonglong>(
                                             window_property(dpy, mine, XA_WM_TRANSIENT_FOR)));
    XSetTransientForHint(dpy, mine, active);
    XFlush(dpy);
}

void allow_activation(QWidget&) {}

void end_stacking_above_active_window(QWidget& window) {
    const QVariant before = window.property(transient_before);
    if (!before.isValid()) return;
    window.setProperty(transient_before, QVariant());
    Display* dpy = qt_display();
    if (!dpy || !window.windowHandle()) return;
    const Window mine = window.winId();
    if (const auto parent = static_cast<Window>(before.toULongLong()))
        XSetTransientForHint(dpy, mine, parent);
    else
        XDeleteProperty(dpy, mine, XA_WM_TRANSIENT_FOR);
    XFlush(dpy);
}

}  // namespace trelvo
