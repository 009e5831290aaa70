// X11: the overlay's frames copied from the server's own copies, from the UI thread or, for a
// bound key, from the hook's thread on a connection of their own.
#pragma once

#include <QRegion>
#include <vector>

#include "platform/frame_presenter.h"
#include "platform/x11/x11_quick_frames.h"
#include "platform/x11/x11_server_frames.h"

namespace trelvo {

class X11FramePresenter final : public FramePresenter {
public:
    X11FramePresenter();
    ~X11FramePresenter() override;

    /// Sets the window's bounding shape to region, unless it has that shape already, by
    /// this way in or by a bound key's.
    void apply_shape(QWidget& overlay, const QRegion& region);

    bool presents_frames() const override;
    void present_frame(QWidget& overlay, const QImage& frame, const QRegion& region) override;
    void repaint_frame(QWidget& overlay) override;
    void set_quick_frames(QWidget& overlay, std::vector<QuickFrame> frames) override;
    void drop_quick_frames(QWidget& overlay) override;
    bool show_quick_frame(int id) override;

private:
    /// The server's copy of frame, made now unless one of the last few frames shown was it;
    /// made tells which.
    unsigned long frame_pixmap(unsigned long window, const QImage& frame, const QRegion& region,
                               bool* made = nullptr);
    /// Whether the window takes copies of frames, found out with the first one.
    bool ready_for_frames(QWidget& overlay);

    // The graphics context for the overlay's depth, made once the window takes frames.
    void* frame_gc_ = nullptr;
    int frame_depth_ = 0;
    X11ServerFrames pixmaps_;
    // The window whose background is taken away.
    unsigned long bare_window_ = 0;
    // The frames a bound key shows from the hook's thread, and what the window shows now.
    X11QuickFrames quick_;
};

}  // namespace trelvo
