// X11: override-redirect overlay, empty input shape, raised again when others restack.
#pragma once

#include <QPointer>
#include <QRegion>
#include <memory>

#include "platform/window_effects.h"
#include "platform/x11/x11_frame_presenter.h"

class QSocketNotifier;
struct _XDisplay;

namespace trelvo {

class X11WindowEffects final : public WindowEffects {
public:
    X11WindowEffects();
    ~X11WindowEffects() override;

    void prepare_overlay(QWidget& overlay) override;
    void apply_colour_key(QWidget& overlay, const QRegion& region) override;
    FramePresenter& frames() override { return frames_; }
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
    // The shape is part of what a bound key changes from the hook's thread, so the presenter
    // keeps it with the frames.
    X11FramePresenter frames_;
};

}  // namespace trelvo
