// X11: override-redirect overlay, empty input shape, raised again when others restack.
#pragma once

#include <QPointer>
#include <memory>

#include "platform/window_effects.h"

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
    void apply_click_through(QWidget& overlay) override;
    void keep_on_top(QWidget& overlay) override;
    void set_app_identity(const QString& id) override;

private:
    void on_root_events();
    void raise_if_covered();

    // A connection of our own, so that selecting root events leaves Qt's event masks alone.
    _XDisplay* watch_display_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    QPointer<QWidget> overlay_;
    unsigned long overlay_id_ = 0;
    // The graphics context for the overlay's depth, made with its first frame.
    void* frame_gc_ = nullptr;
    int frame_depth_ = 0;
};

}  // namespace trelvo
