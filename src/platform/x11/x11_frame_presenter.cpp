#include "platform/x11/x11_frame_presenter.h"

#include <QGuiApplication>
#include <QImage>
#include <QWidget>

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
    return visual && visual->c_class == TrueColor && depth == 24 && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

}  // namespace

X11FramePresenter::X11FramePresenter() = default;

X11FramePresenter::~X11FramePresenter() {
    if (Display* dpy = qt_display()) {
        for (const unsigned long pixmap : pixmaps_.take_all()) XFreePixmap(dpy, pixmap);
        if (frame_gc_) XFreeGC(dpy, static_cast<GC>(frame_gc_));
    }
}

void X11FramePresenter::apply_shape(QWidget& overlay, const QRegion& region) {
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

bool X11FramePresenter::presents_frames() const {
    Display* dpy = qt_display();
    if (!dpy) return false;
    const int screen = DefaultScreen(dpy);
    return takes_rgb32(DefaultVisual(dpy, screen), DefaultDepth(dpy, screen));
}

bool X11FramePresenter::ready_for_frames(QWidget& overlay) {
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

void X11FramePresenter::present_frame(QWidget& overlay, const QImage& frame,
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

void X11FramePresenter::repaint_frame(QWidget& overlay) {
    Display* dpy = qt_display();
    const X11QuickFrames::Shown shown = quick_.shown();
    if (!dpy || !frame_gc_ || shown.window != overlay.winId() || !shown.pixmap ||
        shown.part.isEmpty())
        return;
    copy_part(dpy, shown.pixmap, overlay.winId(), frame_gc_, shown.part);
    XFlush(dpy);
}

void X11FramePresenter::set_quick_frames(QWidget& overlay, std::vector<QuickFrame> frames) {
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

void X11FramePresenter::drop_quick_frames(QWidget& overlay) {
    quick_.set(nullptr, overlay.winId(), {});
}

bool X11FramePresenter::show_quick_frame(int id) { return quick_.show(id); }

unsigned long X11FramePresenter::frame_pixmap(unsigned long window, const QImage& frame,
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

}  // namespace trelvo
