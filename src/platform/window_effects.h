// Window properties that the widget toolkit cannot give portably.
#pragma once

#include <QRect>
#include <QRegion>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/frame_presenter.h"

class QWidget;

namespace trelvo {

/// Native properties of the overlay's window and of the process, one implementation per
/// system; the frames it shows are presented through frames().
class WindowEffects {
public:
    virtual ~WindowEffects() = default;

    /// Window flags the overlay needs before it is first shown (stacking, no focus, no frame).
    virtual void prepare_overlay(QWidget& overlay) = 0;

    /// Shows only the pixels inside region (the frame's non-black pixels, in the screen's own
    /// pixels, whatever the desktop's scale); an empty region shows nothing at all.
    virtual void apply_colour_key(QWidget& overlay, const QRegion& region) = 0;

    /// How the overlay's frames reach the screen on this system; it lives as long as this.
    virtual FramePresenter& frames() = 0;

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
