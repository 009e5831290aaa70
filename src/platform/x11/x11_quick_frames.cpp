#include "platform/x11/x11_quick_frames.h"

#include <algorithm>

#include "platform/latency_trace.h"

// Xlib after Qt: its macros (Status, None, ...) break Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace trelvo {

struct X11QuickFrames::Ready {
    Frame frame;
    std::vector<XRectangle> rects;
};

X11QuickFrames::X11QuickFrames() = default;

X11QuickFrames::~X11QuickFrames() {
    std::lock_guard lock(mutex_);
    if (!display_) return;
    if (gc_) XFreeGC(display_, static_cast<GC>(gc_));
    XCloseDisplay(display_);
}

void X11QuickFrames::set(const char* display_name, unsigned long window,
                         std::vector<Frame> frames) {
    std::vector<Ready> ready;
    ready.reserve(frames.size());
    for (Frame& f : frames) {
        Ready r{std::move(f), {}};
        r.rects.reserve(static_cast<size_t>(r.frame.region.rectCount()));
        for (const QRect& q : r.frame.region)
            r.rects.push_back({static_cast<short>(q.x()), static_cast<short>(q.y()),
                               static_cast<unsigned short>(q.width()),
                               static_cast<unsigned short>(q.height())});
        ready.push_back(std::move(r));
    }
    std::lock_guard lock(mutex_);
    if (!ready.empty() && !display_) {
        display_ = XOpenDisplay(display_name);
        // Without a connection of its own every press takes the UI thread's way.
        if (!display_) ready.clear();
    }
    window_ = window;
    ready_ = std::move(ready);
}

bool X11QuickFrames::show(int id) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(ready_.begin(), ready_.end(),
                           [id](const Ready& r) { return r.frame.id == id; });
    if (it == ready_.end()) return false;
    const Frame& f = it->frame;
    if (!gc_) {
        // The pixmaps hold every pixel copied, so no copy needs an exposure event.
        XGCValues values{};
        values.graphics_exposures = False;
        gc_ = XCreateGC(display_, f.pixmap, GCGraphicsExposures, &values);
    }
    XMoveResizeWindow(display_, window_, f.geometry.x(), f.geometry.y(),
                      static_cast<unsigned>(f.geometry.width()),
                      static_cast<unsigned>(f.geometry.height()));
    XShapeCombineRectangles(display_, window_, ShapeBounding, 0, 0,
                            const_cast<XRectangle*>(it->rects.data()),
                            static_cast<int>(it->rects.size()), ShapeSet, YXBanded);
    if (!f.part.isEmpty())
        XCopyArea(display_, f.pixmap, window_, static_cast<GC>(gc_), f.part.x(), f.part.y(),
                  static_cast<unsigned>(f.part.width()), static_cast<unsigned>(f.part.height()),
                  f.part.x(), f.part.y());
    XFlush(display_);
    trace::mark(trace::Point::quick_shown);
    shown_ = {window_, true, f.region, f.pixmap, f.part};
    // The pixels are on their way. Until the server has taken them, the lock keeps the UI
    // thread from freeing the pixmap or moving the window on its own connection, where the
    // server might take that first; and the UI thread's post, which follows this, then finds
    // the server done with the frame.
    XSync(display_, False);
    return true;
}

void X11QuickFrames::note_shape(unsigned long window, const QRegion& region) {
    std::lock_guard lock(mutex_);
    if (shown_.window != window) shown_ = {.window = window};
    shown_.shaped = true;
    shown_.region = region;
}

void X11QuickFrames::note_pixels(unsigned long window, unsigned long pixmap, const QRect& part) {
    std::lock_guard lock(mutex_);
    if (shown_.window != window) shown_ = {.window = window};
    shown_.pixmap = pixmap;
    shown_.part = part;
}

X11QuickFrames::Shown X11QuickFrames::shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

bool X11QuickFrames::holds(unsigned long pixmap) const {
    std::lock_guard lock(mutex_);
    if (shown_.pixmap == pixmap) return true;
    return std::any_of(ready_.begin(), ready_.end(),
                       [pixmap](const Ready& r) { return r.frame.pixmap == pixmap; });
}

}  // namespace trelvo
