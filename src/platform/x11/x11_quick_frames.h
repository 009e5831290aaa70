// The overlay's slot frames made ready to be put on the screen from the keyboard hook's
// thread, through a connection of their own, so that a bound key does not wait for the UI
// thread to wake.
#pragma once

#include <QRect>
#include <QRegion>
#include <mutex>
#include <vector>

struct _XDisplay;

namespace trelvo {

class X11QuickFrames {
public:
    /// A frame already on the server: its pixmap, the part of it worth copying, what the colour
    /// key lets through, and where the window goes for it.
    struct Frame {
        int id = 0;
        unsigned long pixmap = 0;
        QRect part;
        QRegion region;
        QRect geometry;
    };
    /// What the window shows now, by either way in: the shape last set, and the pixmap the
    /// pixels were copied from with the part copied.
    struct Shown {
        unsigned long window = 0;
        bool shaped = false;
        QRegion region;
        unsigned long pixmap = 0;
        QRect part;
    };

    X11QuickFrames();
    ~X11QuickFrames();
    X11QuickFrames(const X11QuickFrames&) = delete;
    X11QuickFrames& operator=(const X11QuickFrames&) = delete;

    /// Replaces the ready frames of window. Returns once the server has taken every show so
    /// far, so that what the caller sends next on another connection (a new place, a pixmap
    /// freed) comes after them. The pixmaps must be known to the server already. UI thread.
    void set(const char* display_name, unsigned long window, std::vector<Frame> frames);

    /// Any thread: sends the ready frame id's place, shape and pixels in one flush, and
    /// returns once the server has taken them.
    bool show(int id);

    /// What the UI thread put on the window itself, on its own connection.
    void note_shape(unsigned long window, const QRegion& region);
    void note_pixels(unsigned long window, unsigned long pixmap, const QRect& part);
    /// What the window shows now, put there by either.
    Shown shown() const;

    /// Whether pixmap may still be copied from: ready, or what the window shows.
    bool holds(unsigned long pixmap) const;

private:
    struct Ready;
    mutable std::mutex mutex_;
    // Used under mutex_ only, from whichever thread holds it.
    _XDisplay* display_ = nullptr;
    void* gc_ = nullptr;
    unsigned long window_ = 0;
    std::vector<Ready> ready_;
    Shown shown_;
};

}  // namespace trelvo
