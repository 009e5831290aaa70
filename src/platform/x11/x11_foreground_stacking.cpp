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
// Set while the window's modal state is lifted for the tie.
const char* const modal_lifted = "trelvo_modal_lifted";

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

bool has_state(Display* dpy, Window w, Atom state) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* states = reinterpret_cast<const Atom*>(data);
        found = std::find(states, states + count, state) != states + count;
    }
    if (data) XFree(data);
    return found;
}

// A mapped window's state is changed by asking the window manager.
void ask_state(Display* dpy, Window w, Atom state, bool on) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = on ? 1 : 0;  // add or remove
    ev.xclient.data.l[1] = static_cast<long>(state);
    ev.xclient.data.l[3] = 1;  // from an application
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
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
    // A modal transient would take the focus whenever the game is given it (the player back
    // from another program): the window manager sends it to the modal window instead, which
    // waits for a click. The program's own modality is Qt's and stays.
    const Atom modal = XInternAtom(dpy, "_NET_WM_STATE_MODAL", False);
    if (has_state(dpy, mine, modal)) {
        ask_state(dpy, mine, modal, false);
        window.setProperty(modal_lifted, true);
    }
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
    if (window.property(modal_lifted).isValid()) {
        window.setProperty(modal_lifted, QVariant());
        ask_state(dpy, mine, XInternAtom(dpy, "_NET_WM_STATE_MODAL", False), true);
    }
    XFlush(dpy);
}

}  // namespace trelvo
