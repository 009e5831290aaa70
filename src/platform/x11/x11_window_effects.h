// X11: override-redirect overlay, empty input shape, raised again when others restack.
#pragma once

#include <QPointer>
#include <QRegion>
#include <memory>
#include <vector>

#include "platform/window_effects.h"
#include "platform/x11/x11_quick_frames.h"
#include "platform/x11/x11_server_frames.h"

class QSocketNotifier;
struct _XDisplay;

namespace trelvo {

class X11WindowEffects final : public WindowEffects {
public:
    X11WindowEffects();
    ~X11WindowEffects() override;

    void prepare_overlay(QWidget& overlay) override;
    void apply_colour_key(QWidget& overlay, const QRegion& region) override;
    bool presents_frames() const override;
    void present_frame(QWidget& overlay, const QImage& frame, const QRegion& region) override;
    void repaint_frame(QWidget& overlay) override;
    void set_quick_frames(QWidget& overlay, std::vector<QuickFrame> frames) override;
    void drop_quick_frames(QWidget& overlay) override;
    bool show_quick_frame(int id) override;
    void apply_click_through(QWidget& overlay) override;
    void keep_on_top(QWidget& overlay) override;
    void set_app_identity(const QString& id) override;
    std::optional<QString> capture_hiding_unavailable() const override;

private:
    void on_root_events();
    void raise_if_covered();

    // A connection of our own, so that selecting root events leaves Qt's event masks alone.
    _XDisplay* watch_display_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    QPointer<QWidget> overlay_;
    unsigned long overlay_id_ = 0;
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
