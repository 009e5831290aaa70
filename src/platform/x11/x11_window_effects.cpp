#include "platform/x11/x11_window_effects.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#include <QSocketNotifier>
#include <QWidget>
#include <vector>

// Xlib after Qt: its macros (Status, None, ...) break Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

namespace trelvo {

namespace {

// The whole of part, at the same place in the window.
void copy_part(Display* dpy, Pixmap from, Window to, void* gc, const QRect& part) {
    XCopyArea(dpy, from, to, static_cast<GC>(gc), part.x(), part.y(),
              static_cast<unsigned>(part.width()), static_cast<unsigned>(part.height()), part.x(),
              part.y());
}

Display* qt_display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

/// Whether a 32-bit pixel of QImage::Format_RGB32 is a pixel of this visual as it stands (its
/// top byte unused).
bool takes_rgb32(const Visual* visual, int depth) {
    return visual && visual->c_class == TrueColor && depth == 24 &&
           visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
           visual->blue_mask == 0xFF;
}

}  // namespace

X11WindowEffects::X11WindowEffects() = default;

X11WindowEffects::~X11WindowEffects() {
    if (Display* dpy = qt_display()) {
        for (const unsigned long pixmap : pixmaps_.take_all()) XFreePixmap(dpy, pixmap);
        if (frame_gc_) XFreeGC(dpy, static_cast<GC>(frame_gc_));
    }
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
    Display* dpy = qt_display();
    if (!dpy) return;
    const Window w = overlay.winId();
    // Unchanged, by this way in or by a bound key's, it is not sent again.
    const X11QuickFrames::Shown now = quick_.shown();
    if (now.window == w && now.shaped && now.region == region) return;
    quick_.note_shape(w, region);
    // The bounding shape is set directly: Qt's setMask treats an empty region as "no mask",
    // which would show the whole black square when a frame has nothing to draw.
    std::vector<XRectangle> rects;
    rects.reserve(static_cast<size_t>(region.rectCount()));
    for (const QRect& r : region)
        rects.push_back({static_cast<short>(r.x()), static_cast<short>(r.y()),
                         static_cast<unsigned short>(r.width()),
                         static_cast<unsigned short>(r.height())});
    XShapeCombineRectangles(dpy, w, ShapeBounding, 0, 0, rects.data(),
                            static_cast<int>(rects.size()), ShapeSet, YXBanded);
    // No flush of its own: Xlib and Qt share one connection, and Qt's flush after the paint
    // sends this request first, so shape, size and pixels leave together.
}

bool X11WindowEffects::presents_frames() const {
    Display* dpy = qt_display();
    if (!dpy) return false;
    const int screen = DefaultScreen(dpy);
    return takes_rgb32(DefaultVisual(dpy, screen), DefaultDepth(dpy, screen));
}

bool X11WindowEffects::ready_for_frames(QWidget& overlay) {
    if (frame_gc_) return true;
    Display* dpy = qt_display();
    const Window w = overlay.winId();
    // Qt chose the window's visual; one that does not take the frame's pixels as they are
    // leaves the painting to Qt.
    XWindowAttributes a;
    if (!dpy || !XGetWindowAttributes(dpy, w, &a) || !takes_rgb32(a.visual, a.depth)) {
        overlay.setAttribute(Qt::WA_PaintOnScreen, false);
        overlay.update();
        return false;
    }
    frame_depth_ = a.depth;
    // The pixmaps hold every pixel copied, so no copy needs an exposure event.
    XGCValues values{};
    values.graphics_exposures = False;
    frame_gc_ = XCreateGC(dpy, w, GCGraphicsExposures, &values);
    return true;
}

void X11WindowEffects::present_frame(QWidget& overlay, const QImage& frame,
                                     const QRegion& region) {
    Display* dpy = qt_display();
    if (!dpy || frame.isNull() || !ready_for_frames(overlay)) return;
    const Window w = overlay.winId();
    // The window has no background: on a change of shape the server would fill the whole of
    // it with one, clipped to the shape, at a cost that grows with the square of the shape's
    // pieces (a ring of a few hundred pieces took a millisecond). Copied in, the frame costs a
    // step a piece; what the server exposes later comes back through repaint_frame().
    if (w != bare_window_) {
        XSetWindowBackgroundPixmap(dpy, w, None);
        bare_window_ = w;
    }
    // A frame with nothing to show needs no copy on the server.
    const QRect part = region.boundingRect() & frame.rect();
    const Pixmap pixmap = part.isEmpty() ? 0 : frame_pixmap(w, frame, region);
    // A bound key may have put these very pixels there already; an exposure since then comes
    // back through repaint_frame().
    const X11QuickFrames::Shown now = quick_.shown();
    if (now.window != w || now.pixmap != pixmap || now.part != part) {
        if (pixmap) copy_part(dpy, pixmap, w, frame_gc_, part);
        quick_.note_pixels(w, pixmap, part);
    }
    // One flush for the whole change: Qt's resize before it, the shape and these pixels.
    XFlush(dpy);
}

void X11WindowEffects::repaint_frame(QWidget& overlay) {
    Display* dpy = qt_display();
    const X11QuickFrames::Shown shown = quick_.shown();
    if (!dpy || !frame_gc_ || shown.window != overlay.winId() || !shown.pixmap ||
        shown.part.isEmpty())
        return;
    copy_part(dpy, shown.pixmap, overlay.winId(), frame_gc_, shown.part);
    XFlush(dpy);
}

void X11WindowEffects::set_quick_frames(QWidget& overlay, std::vector<QuickFrame> frames) {
    Display* dpy = qt_display();
    if (!dpy) return;
    std::vector<X11QuickFrames::Frame> ready;
    // Only once the window takes copies, and has no background to fill, as present_frame()
    // leaves it.
    const Window w = overlay.winId();
    if (frame_gc_ && w == bare_window_) {
        bool made_any = false;
        for (QuickFrame& f : frames) {
            if (f.frame.isNull()) continue;
            bool made = false;
            const Pixmap pixmap = frame_pixmap(w, f.frame, f.region, &made);
            made_any |= made;
            ready.push_back({.id = f.id,
                             .pixmap = pixmap,
                             .part = f.region.boundingRect() & f.frame.rect(),
                             .region = std::move(f.region),
                             .geometry = f.device_geometry});
        }
        // The other connection may use a new pixmap only once the server has made it.
        if (made_any) XSync(dpy, False);
    }
    quick_.set(DisplayString(dpy), w, std::move(ready));
}

void X11WindowEffects::drop_quick_frames(QWidget& overlay) {
    quick_.set(nullptr, overlay.winId(), {});
}

bool X11WindowEffects::show_quick_frame(int id) { return quick_.show(id); }

unsigned long X11WindowEffects::frame_pixmap(unsigned long window, const QImage& frame,
                                             const QRegion& region, bool* made) {
    Display* dpy = qt_display();
    const qint64 key = frame.cacheKey();
    if (const unsigned long held = pixmaps_.find(key)) return held;
    if (made) *made = true;
    // Premultiplied, each pixel is what Qt's source-mode paint over black would have left; the
    // frames the overlay draws are opaque RGB32 already and are sent without a copy.
    const QImage pixels = frame.format() == QImage::Format_RGB32
                              ? frame
                              : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto width = static_cast<unsigned>(pixels.width());
    const auto height = static_cast<unsigned>(pixels.height());
    const Pixmap pixmap =
        XCreatePixmap(dpy, window, width, height, static_cast<unsigned>(frame_depth_));
    XImage* image = XCreateImage(dpy, nullptr, static_cast<unsigned>(frame_depth_), ZPixmap, 0,
                                 const_cast<char*>(reinterpret_cast<const char*>(pixels.bits())),
                                 width, height, 32, static_cast<int>(pixels.bytesPerLine()));
    if (image) {
        image->byte_order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? LSBFirst : MSBFirst;
        // Only what the shape lets through is ever seen, so only that is sent: a thin
        // crosshair is a few kilobytes instead of the whole square. Past a few dozen pieces
        // the requests would cost more than the pixels they spare.
        constexpr int most_pieces = 64;
        const auto put = [&](const QRect& r) {
            if (r.isEmpty()) return;
            XPutImage(dpy, pixmap, static_cast<GC>(frame_gc_), image, r.x(), r.y(), r.x(), r.y(),
                      static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
        };
        if (region.rectCount() <= most_pieces) {
            for (const QRect& r : region) put(r.intersected(pixels.rect()));
        } else {
            put(region.boundingRect().intersected(pixels.rect()));
        }
        // The pixels are the QImage's, not Xlib's to free.
        image->data = nullptr;
        XDestroyImage(image);
    }
    const unsigned long spare =
        pixmaps_.add(key, pixmap, [&](unsigned long p) { return quick_.holds(p); });
    // holds() took the lock: no copy from the spare one on the other connection is under way.
    if (spare) XFreePixmap(dpy, spare);
    return pixmap;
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
