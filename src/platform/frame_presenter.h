// How the overlay's frames reach the screen: painted by the toolkit, or put there by the
// system's own code, from the hook's thread too.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <vector>

class QWidget;

namespace trelvo {

/// A frame the overlay can be switched to from any thread: its pixels (the screen's own), what
/// the colour key lets through, and where the window goes for it, in the screen's own pixels.
struct QuickFrame {
    int id = 0;
    QImage frame;
    QRegion region;
    QRect device_geometry;
};

class FramePresenter {
public:
    virtual ~FramePresenter() = default;

    /// Whether present_frame() puts the overlay's pixels on the screen itself, so that the
    /// toolkit never paints the overlay; decided before the overlay is created.
    virtual bool presents_frames() const = 0;

    /// Shows frame (the screen's own pixels, one for one) as the realised overlay's content;
    /// region is what the colour key lets through, the only pixels that are ever seen.
    virtual void present_frame(QWidget& overlay, const QImage& frame, const QRegion& region) = 0;

    /// Puts back what the overlay showed last, by either way in, once the window was mapped or
    /// exposed.
    virtual void repaint_frame(QWidget& overlay) = 0;

    /// Makes frames ready for show_quick_frame(), in place of any made ready before. Called
    /// from the UI thread.
    virtual void set_quick_frames(QWidget& overlay, std::vector<QuickFrame> frames) = 0;

    /// Makes none ready, and returns once every frame shown so far has reached the window, so
    /// that what the caller sends next (a new place) comes after them. UI thread.
    virtual void drop_quick_frames(QWidget& overlay) = 0;

    /// From any thread and at once, without the toolkit: puts the ready frame id on the
    /// screen, its place, shape and pixels. False when none with that id is ready.
    virtual bool show_quick_frame(int id) = 0;
};

/// The toolkit paints every frame, and none is ready for the hook's thread: each press takes
/// the UI thread's way.
class ToolkitPaintedFrames final : public FramePresenter {
public:
    bool presents_frames() const override { return false; }
    void present_frame(QWidget&, const QImage&, const QRegion&) override {}
    void repaint_frame(QWidget&) override {}
    void set_quick_frames(QWidget&, std::vector<QuickFrame>) override {}
    void drop_quick_frames(QWidget&) override {}
    bool show_quick_frame(int) override { return false; }
};

}  // namespace trelvo
