/*
 * Stands in for other programs' top-level windows through a display connection of its own: it
 * creates and maps them, has the window manager activate them, moves and destroys them, and reads
 * the root's _NET_ACTIVE_WINDOW. open returns the window once its MapNotify arrives, or destroys
 * it and returns 0 after 10 s. The other methods take such an id and end in XSync, so the server
 * has the request before the caller checks.
 */
#include "game_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace trelvo::test {

GameClient::GameClient() : dpy_(XOpenDisplay(nullptr)) {}

GameClient::~GameClient() {
    if (dpy_) XCloseDisplay(dpy_);
}

unsigned long GameClient::open(const QRect& rect, const Identity& identity) {
    const int screen = DefaultScreen(dpy_);
    const Window w = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen), rect.x(), rect.y(),
                                         unsigned(rect.width()), unsigned(rect.height()), 0,
                                         BlackPixel(dpy_, screen), WhitePixel(dpy_, screen));
    XSizeHints hints{};
    // User-specified position and size ask the window manager to keep rect rather than choose a
    // place of its own.
    hints.flags = USPosition | USSize;
    hints.x = rect.x();
    hints.y = rect.y();
    hints.width = rect.width();
    hints.height = rect.height();
    XSetWMNormalHints(dpy_, w, &hints);
    XStoreName(dpy_, w, identity.title);
    if (identity.instance) {
        // The class half falls back to "" when only the instance is given.
        XClassHint hint{const_cast<char*>(identity.instance),
                        const_cast<char*>(identity.class_name ? identity.class_name : "")};
        XSetClassHint(dpy_, w, &hint);
    }
    if (identity.this_process) {
        // Format-32 property data is passed as an array of long, hence long even where that is 64
        // bits.
        const long pid = long(getpid());
        XChangeProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        char host[256] = {};
        // The zeroed buffer and size - 1 keep the name terminated even when it is cut short.
        gethostname(host, sizeof(host) - 1);
        XChangeProperty(dpy_, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host), int(strlen(host)));
    }
    // Selected before the map, so the MapNotify cannot arrive unseen.
    XSelectInput(dpy_, w, StructureNotifyMask);
    XMapWindow(dpy_, w);
    XFlush(dpy_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Unlike FocusedWindow, the map is requested only once; other events are dropped while it
    // polls in 50 ms slices.
    while (std::chrono::steady_clock::now() < deadline) {
        if (!XPending(dpy_)) {
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            poll(&p, 1, 50);
            continue;
        }
        XEvent ev;
        XNextEvent(dpy_, &ev);
        if (ev.type == MapNotify && ev.xmap.window == w) return w;
    }
    // A window that was never shown is removed, so a failed open leaves nothing on the server.
    XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
    return 0;
}

void GameClient::activate(unsigned long w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;  // from a pager: no focus-stealing prevention applies
    ev.xclient.data.l[1] = CurrentTime;
    // Sent to the root with the substructure masks, where the window manager receives such
    // requests.
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(dpy_, False);
}

void GameClient::move_resize(unsigned long w, const QRect& rect) {
    XMoveResizeWindow(dpy_, w, rect.x(), rect.y(), unsigned(rect.width()), unsigned(rect.height()));
    XSync(dpy_, False);
}

void GameClient::destroy(unsigned long w) {
    XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
}

unsigned long GameClient::active() const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long window = 0;
    // One long of type WINDOW is read; anything else, missing or empty leaves 0, and data is freed
    // in every case.
    if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_),
                           XInternAtom(dpy_, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && count == 1 && data)
        window = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return window;
}

}  // namespace trelvo::test
