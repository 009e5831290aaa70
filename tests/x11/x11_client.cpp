/*
 * Gives the tests a second X connection that acts as another program, beside the program's own
 * connections in this process. The constructor installs a process-wide Xlib error handler and
 * opens the display; a file-local pointer to that display lets the handler count only the errors
 * of the program's connections. Requests that change windows are flushed or synced at once, and
 * queries read attributes, properties and the window tree back from the server. Input goes through
 * XTest and is synced, so the server has it when a call returns. Pixels are converted through the
 * default visual's channel masks, both when reading the screen and when filling a window.
 */
#include "x11_client.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

// Xlib after Qt: its macros (Status, None, ...) break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace trelvo::test {

namespace {

// The display this client opened: set by the constructor, cleared by the destructor, and compared
// by the error handler to leave this connection's errors uncounted.
Display* own_display = nullptr;
// Atomic because the handler runs on whichever thread makes the failing Xlib request.
std::atomic<int> program_error_count{0};

// Windows of the program under test can vanish between two of our requests; such a request
// then answers "not there" instead of ending the process, as Xlib's default handler would.
// Errors of the program's own requests are counted, so that a test can see them.
int on_x_error(Display* dpy, XErrorEvent*) {
    // Returning 0 lets Xlib carry on, so the failing call just returns its failure value.
    if (dpy != own_display) ++program_error_count;
    return 0;
}

// done is checked before the deadline, so it is always checked at least once and a condition that
// already holds returns true even with a zero timeout.
bool poll_until(const std::function<bool()>& done, int timeout_ms,
                const std::function<void()>& between) {
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        between();
    }
    return true;
}

unsigned channel_from_pixel(unsigned long pixel, unsigned long mask) {
    // max is the channel's largest value, and the channel is scaled from 0..max to 0..255. For a
    // 5-bit red mask 0xF800: countr_zero is 11, so max is 31, and a field of 16 gives 16*255/31 =
    // 131.
    const unsigned long max = mask >> std::countr_zero(mask);
    return static_cast<unsigned>(((pixel & mask) >> std::countr_zero(mask)) * 255 / max);
}

unsigned long channel_to_pixel(unsigned value, unsigned long mask) {
    const unsigned long max = mask >> std::countr_zero(mask);
    // Scales to 0..max with rounding, then shifts into place. For an 8-bit mask max is 255, and
    // (v*255+127)/255 is v. For a 5-bit mask, 200 gives (6200+127)/255 = 24.
    return ((value * max + 127) / 255) << std::countr_zero(mask);
}

}  // namespace

bool wait_until(const std::function<bool()>& done, int timeout_ms) {
    // qWait runs Qt's event loop, so the program under test in this process can react while the
    // test waits.
    return poll_until(done, timeout_ms, [] { QTest::qWait(2); });
}

bool wait_without_events(const std::function<bool()>& done, int timeout_ms) {
    return poll_until(done, timeout_ms,
                      [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
}

// Hidden and System bring in dot files and special files, and subdirectories are walked. Paths are
// the keys, so two snapshots compare with == to show any added, removed or rewritten file.
std::map<QString, std::pair<qint64, QDateTime>> files_of(const QString& folder) {
    std::map<QString, std::pair<qint64, QDateTime>> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files[info.filePath()] = {info.size(), info.lastModified()};
    }
    return files;
}

X11Client::X11Client() {
    // The handler applies to every Xlib connection in the process, which is how the program's
    // errors reach it; it is installed before the connection opens.
    XSetErrorHandler(on_x_error);
    dpy_ = XOpenDisplay(nullptr);
    own_display = dpy_;
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // A server lacking either XTest or the shape extension leaves dpy_ null, so connected() is
    // false; the bases and version are not kept.
    if (dpy_ && (!XTestQueryExtension(dpy_, &event_base, &error_base, &major, &minor) ||
                 !XShapeQueryExtension(dpy_, &event_base, &error_base))) {
        XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }
}

X11Client::~X11Client() {
    // Closing the connection destroys every window it made.
    if (dpy_) XCloseDisplay(dpy_);
    // Cleared so the handler counts every later error as the program's.
    own_display = nullptr;
}

int X11Client::program_errors() { return program_error_count; }

QSize X11Client::screen_size() const {
    const int screen = DefaultScreen(dpy_);
    return {DisplayWidth(dpy_, screen), DisplayHeight(dpy_, screen)};
}

XWindow X11Client::create_window(Kind kind, const QRect& rect, QRgb colour) {
    // Zero-initialised; only the fields named in the value mask below are read.
    XSetWindowAttributes attributes{};
    attributes.background_pixel = pixel_value(colour);
    // Selected here so that take_button_press finds presses on this connection's queue.
    attributes.event_mask = ButtonPressMask;
    attributes.override_redirect = kind == Kind::override_redirect;
    const Window w = XCreateWindow(
        dpy_, DefaultRootWindow(dpy_), rect.x(), rect.y(), static_cast<unsigned>(rect.width()),
        static_cast<unsigned>(rect.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWBackPixel | CWEventMask | CWOverrideRedirect, &attributes);
    // A position the user asked for is one the window manager keeps.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = rect.x();
    hints.y = rect.y();
    hints.width = rect.width();
    hints.height = rect.height();
    XSetWMNormalHints(dpy_, w, &hints);
    XStoreName(dpy_, w, "other program");
    // Flush sends the requests without waiting, so any error reaches the handler later.
    XFlush(dpy_);
    return w;
}

void X11Client::map(XWindow w) {
    XMapWindow(dpy_, w);
    XFlush(dpy_);
}

void X11Client::raise(XWindow w) {
    XRaiseWindow(dpy_, w);
    XFlush(dpy_);
}

// The window manager owns the state of a mapped window; it is asked through the root.
void X11Client::ask_window_manager(XWindow w, const char* message, long l0, long l1) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = atom(message);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[3] = 1;  // from an application (the source field of _NET_WM_STATE)
    // Propagate is False and the event goes to the root with the substructure masks, which is
    // where a window manager selects for client requests.
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy_);
}

void X11Client::request_fullscreen(XWindow w) {
    ask_window_manager(w, "_NET_WM_STATE", 1 /* add */,
                       static_cast<long>(atom("_NET_WM_STATE_FULLSCREEN")));
}

void X11Client::request_close(XWindow w) {
    ask_window_manager(w, "_NET_CLOSE_WINDOW", CurrentTime, 1 /* from an application */);
}

std::optional<XWindow> X11Client::find_named(const char* title) const {
    // Depth first with an explicit stack. Children are pushed bottom to top, so the topmost
    // child's branch is searched first and "first" means first in that order. The root itself is
    // checked too.
    std::vector<XWindow> pending{DefaultRootWindow(dpy_)};
    while (!pending.empty()) {
        const XWindow w = pending.back();
        pending.pop_back();
        char* name = nullptr;
        // XFetchName can succeed and still leave name null when the window has no WM_NAME.
        const bool match = XFetchName(dpy_, w, &name) && name && std::strcmp(name, title) == 0;
        if (name) XFree(name);
        if (match) return w;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // A window that vanished mid-walk fails here and is skipped, thanks to the quiet error
        // handler.
        if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) continue;
        pending.insert(pending.end(), children, children + count);
        if (children) XFree(children);
    }
    return std::nullopt;
}

std::vector<XWindow> X11Client::find_all_named(const char* title) const {
    std::vector<XWindow> found, pending{DefaultRootWindow(dpy_)};
    while (!pending.empty()) {
        const XWindow w = pending.back();
        pending.pop_back();
        char* name = nullptr;
        // Unlike find_named, this keeps every match and still descends into the children of
        // matches.
        if (XFetchName(dpy_, w, &name) && name && std::strcmp(name, title) == 0) found.push_back(w);
        if (name) XFree(name);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) continue;
        pending.insert(pending.end(), children, children + count);
        if (children) XFree(children);
    }
    return found;
}

bool X11Client::has_property(XWindow w, const char* property) const {
    // Passing True asks only for an existing atom: if the name was never interned, no window can
    // have the property, and asking creates no atom.
    const Atom atom = XInternAtom(dpy_, property, True);
    if (atom == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads at most one 32-bit unit; after Success, a type of None means the property is absent.
    const int status = XGetWindowProperty(dpy_, w, atom, 0, 1, False, AnyPropertyType, &type,
                                          &format, &items, &after, &data);
    if (data) XFree(data);
    return status == Success && type != None;
}

void X11Client::destroy(XWindow w) {
    XDestroyWindow(dpy_, w);
    // Syncing waits until the server has processed the destroy, so the next query sees the window
    // gone.
    XSync(dpy_, False);
}

std::optional<QRect> X11Client::geometry(XWindow w) const {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, w, &a)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // Translating the origin to the root gives root coordinates even inside a frame: a window at
    // (5, 20) in a frame at (100, 100) reports (105, 120).
    if (!XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child))
        return std::nullopt;
    return QRect(x, y, a.width, a.height);
}

std::optional<QRect> X11Client::frame_geometry(XWindow w) const {
    // Zero when the window no longer exists.
    const XWindow top = top_level(w);
    if (!top) return std::nullopt;
    return geometry(top);
}

bool X11Client::is_viewable(XWindow w) const {
    XWindowAttributes a{};
    return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
}

bool X11Client::shows_centred(XWindow w, int side, QRgb colour) const {
    const QSize screen = screen_size();
    // For a 1920×1080 screen and side 50 the rect is (935, 515, 50, 50). Its center() is (959,
    // 539), so the pixel checked is (960, 540).
    const QRect expected(screen.width() / 2 - side / 2, screen.height() / 2 - side / 2, side, side);
    return is_viewable(w) && geometry(w) == expected &&
           pixel(expected.center() + QPoint(1, 1)) == colour;
}

bool X11Client::is_iconic(XWindow w) const {
    const Atom wm_state = atom("WM_STATE");
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // WM_STATE is read typed as itself; its first 32-bit item is the state, held as a long by
    // Xlib.
    if (XGetWindowProperty(dpy_, w, wm_state, 0, 2, False, wm_state, &type, &format, &count,
                           &remaining, &data) != Success)
        return false;
    const bool iconic =
        data && format == 32 && count >= 1 && reinterpret_cast<const long*>(data)[0] == IconicState;
    if (data) XFree(data);
    return iconic;
}

bool X11Client::is_fullscreen(XWindow w) const { return has_state(w, "_NET_WM_STATE_FULLSCREEN"); }

XWindow X11Client::transient_for(XWindow w) const {
    Window parent = 0;
    return XGetTransientForHint(dpy_, w, &parent) ? parent : 0;
}

bool X11Client::has_state(XWindow w, const char* state) const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads up to 64 atoms; a state listed later than that is not seen.
    if (XGetWindowProperty(dpy_, w, atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format,
                           &count, &remaining, &data) != Success)
        return false;
    const auto* states = reinterpret_cast<const Atom*>(data);
    const bool found =
        data && format == 32 && std::find(states, states + count, atom(state)) != states + count;
    if (data) XFree(data);
    return found;
}

QImage X11Client::grab(const QRect& rect) const {
    // Reading from the root gives what the screen shows over any window; a rect off screen makes
    // the request fail and image null.
    XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), rect.x(), rect.y(),
                              static_cast<unsigned>(rect.width()),
                              static_cast<unsigned>(rect.height()), AllPlanes, ZPixmap);
    if (!image) return {};
    const Visual* v = DefaultVisual(dpy_, DefaultScreen(dpy_));
    QImage shot(rect.size(), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            const unsigned long value = XGetPixel(image, x, y);
            shot.setPixel(x, y,
                          qRgb(static_cast<int>(channel_from_pixel(value, v->red_mask)),
                               static_cast<int>(channel_from_pixel(value, v->green_mask)),
                               static_cast<int>(channel_from_pixel(value, v->blue_mask))));
        }
    }
    XDestroyImage(image);
    return shot;
}

std::optional<QRgb> X11Client::pixel(QPoint p) const {
    const QImage shot = grab(QRect(p, QSize(1, 1)));
    if (shot.isNull()) return std::nullopt;
    // RGB32 sets alpha to 0xFF; it is masked off so results compare with plain 0xRRGGBB constants.
    return shot.pixel(0, 0) & 0xFFFFFFu;
}

bool X11Client::is_above(XWindow upper, XWindow lower) const {
    const std::vector<XWindow> order = stacking();
    // Managed windows are stacked through their frames, so both sides become top-level windows
    // first. A later position in the root's child list is higher.
    const auto u = std::find(order.begin(), order.end(), top_level(upper));
    const auto l = std::find(order.begin(), order.end(), top_level(lower));
    return u != order.end() && l != order.end() && u > l;
}

bool X11Client::is_topmost(XWindow w) const {
    const std::vector<XWindow> order = stacking();
    return !order.empty() && order.back() == top_level(w);
}

QRegion X11Client::shape(XWindow w, int kind) const {
    int count = 0, ordering = 0;
    // On failure count stays 0 and the region is empty.
    XRectangle* rects = XShapeGetRectangles(dpy_, w, kind, &count, &ordering);
    QRegion region;
    for (int i = 0; i < count; ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects) XFree(rects);
    return region;
}

XWindow X11Client::focus() const {
    Window w = 0;
    int revert = 0;
    // The revert mode is not used; w can also be one of X's special focus values rather than a
    // window.
    XGetInputFocus(dpy_, &w, &revert);
    return w;
}

XWindow X11Client::active_window() const {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), atom("_NET_ACTIVE_WINDOW"), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &remaining, &data) != Success)
        return 0;
    // Only a single 32-bit window id is taken; anything else reads as no active window.
    const XWindow w = data && format == 32 && count == 1 ? *reinterpret_cast<Window*>(data) : 0;
    if (data) XFree(data);
    return w;
}

void X11Client::press_key(const char* keysym, bool shift) {
    const KeyCode key = XKeysymToKeycode(dpy_, XStringToKeysym(keysym));
    const KeyCode shift_key = XKeysymToKeycode(dpy_, XK_Shift_L);
    // Shift goes down before the key and comes up after it, so the key reads as shifted.
    if (shift) XTestFakeKeyEvent(dpy_, shift_key, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, key, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, key, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(dpy_, shift_key, False, CurrentTime);
    // Syncing makes sure the server has the events before the call returns.
    XSync(dpy_, False);
}

void X11Client::point_at(QPoint p) {
    // Screen -1 means the pointer's current screen.
    XTestFakeMotionEvent(dpy_, -1, p.x(), p.y(), CurrentTime);
    XSync(dpy_, False);
}

void X11Client::click(QPoint p, unsigned number) {
    XTestFakeMotionEvent(dpy_, -1, p.x(), p.y(), CurrentTime);
    XTestFakeButtonEvent(dpy_, number, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, number, False, CurrentTime);
    XSync(dpy_, False);
}

void X11Client::button(unsigned number, bool pressed) {
    XTestFakeButtonEvent(dpy_, number, pressed ? True : False, CurrentTime);
    XSync(dpy_, False);
}

bool X11Client::take_button_press(XWindow w) {
    XEvent ev;
    // Does not block and removes only one matching press, so each waiting press needs its own
    // call.
    return XCheckTypedWindowEvent(dpy_, w, ButtonPress, &ev);
}

XWindow X11Client::top_level(XWindow w) const {
    const Window root_window = DefaultRootWindow(dpy_);
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        // A parent of 0 means w is the root itself; it is returned as its own top level.
        if (parent == root_window || parent == 0) return w;
        w = parent;
    }
}

std::vector<XWindow> X11Client::stacking() const {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) return {};
    // XQueryTree lists the children bottom to top, which is the order is_above and is_topmost rely
    // on.
    std::vector<XWindow> order(children, children + count);
    if (children) XFree(children);
    return order;
}

// Passing False creates the atom when it does not exist yet.
unsigned long X11Client::atom(const char* name) const { return XInternAtom(dpy_, name, False); }

unsigned long X11Client::pixel_value(QRgb colour) const {
    const Visual* v = DefaultVisual(dpy_, DefaultScreen(dpy_));
    // The scaled channels are ORed into one pixel; for white on a 24-bit visual this is 0xff0000 |
    // 0x00ff00 | 0x0000ff.
    return channel_to_pixel(static_cast<unsigned>(qRed(colour)), v->red_mask) |
           channel_to_pixel(static_cast<unsigned>(qGreen(colour)), v->green_mask) |
           channel_to_pixel(static_cast<unsigned>(qBlue(colour)), v->blue_mask);
}

}  // namespace trelvo::test
