// Window properties that the widget toolkit cannot give portably.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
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

/// Native effects on the overlay and the process, one implementation per system.
class WindowEffects {
public:
    virtual ~WindowEffects() = default;

    /// Window flags the overlay needs before it is first shown (stacking, no focus, no frame).
    virtual void prepare_overlay(QWidget& overlay) = 0;

    /// Shows only the pixels inside region (the frame's non-black pixels, in the screen's own
    /// pixels, whatever the desktop's scale); an empty region shows nothing at all.
    virtual void apply_colour_key(QWidget& overlay, const QRegion& region) = 0;

    /// Whether present_frame() puts the overlay's pixels on the screen itself, so that the
    /// toolkit never paints the overlay; decided before the overlay is created.
    virtual bool presents_frames() const { return false; }

    /// Shows frame (the screen's own pixels, one for one) as the realised overlay's content;
    /// region is what the colour key lets through, the only pixels that are ever seen.
    virtual void present_frame(QWidget& /*overlay*/, const QImage& /*frame*/,
                               const QRegion& /*region*/) {}

    /// Puts back what the overlay showed last, by either way in, once the window was mapped or
    /// exposed.
    virtual void repaint_frame(QWidget& /*overlay*/) {}

    /// Makes frames ready for show_quick_frame(), in place of any made ready before. Called
    /// from the UI thread.
    virtual void set_quick_frames(QWidget& /*overlay*/, std::vector<QuickFrame> /*frames*/) {}

    /// Makes none ready, and returns once every frame shown so far has reached the window, so
    /// that what the caller sends next (a new place) comes after them. UI thread.
    virtual void drop_quick_frames(QWidget& /*overlay*/) {}

    /// From any thread and at once, without the toolkit: puts the ready frame id on the
    /// screen, its place, shape and pixels. False when none with that id is ready.
    virtual bool show_quick_frame(int /*id*/) { return false; }

    /// Puts the realised overlay exactly on device, in the system's pixels, once the toolkit has
    /// placed it as near as its whole logical numbers reach (every other pixel at 150 %).
    virtual void place_overlay(QWidget& /*overlay*/, const QRect& /*device*/) {}

    /// handler runs on the UI thread whenever the system may have lost the overlay's place or
    /// stacking: after a resume, a display change or a session unlock (the overlay has been
    /// raised again by then).
    virtual void set_restore_handler(std::function<void()> /*handler*/) {}

    /// Makes every pixel of the realised overlay pass mouse input to the window beneath.
    virtual void apply_click_through(QWidget& overlay) = 0;

    /// Keeps the overlay above windows that are mapped or raised later; event-driven.
    virtual void keep_on_top(QWidget& overlay) = 0;

    /// Why the overlay cannot be kept out of screenshots and streams on this system, known
    /// before trying; none where it may be.
    virtual std::optional<QString> capture_hiding_unavailable() const {
        return QStringLiteral("this system offers no way to keep a window out of a capture");
    }

    /// Keeps the realised overlay out of screenshots and streams, or lets them show it again;
    /// the reason when the system refused, and then nothing was set.
    virtual std::optional<QString> hide_from_capture(QWidget& /*overlay*/, bool /*hide*/) {
        return capture_hiding_unavailable();
    }

    /// Gives the process its application identity where the system has one; a failure is
    /// ignored.
    virtual void set_app_identity(const QString& id) = 0;
};

/// The implementation for the system the program was built for.
std::unique_ptr<WindowEffects> make_window_effects();

}  // namespace trelvo
