// Records what the program asked of the window system, for tests without one.
#pragma once

#include <QRegion>
#include <QStringList>

#include "platform/fake/fake_frame_presenter.h"
#include "platform/window_effects.h"

namespace trelvo {

class FakeWindowEffects final : public WindowEffects {
public:
    void prepare_overlay(QWidget& overlay) override;
    void apply_colour_key(QWidget& overlay, const QRegion& region) override;
    void apply_click_through(QWidget& overlay) override;
    void keep_on_top(QWidget& overlay) override;
    void place_overlay(QWidget& overlay, const QRect& device) override;
    void set_restore_handler(std::function<void()> handler) override;
    std::optional<QString> capture_hiding_unavailable() const override { return capture_unknown; }
    std::optional<QString> hide_from_capture(QWidget& overlay, bool hide) override;
    /// As the system's resume, display change or unlock would.
    void restore() {
        if (restore_) restore_();
    }
    void set_app_identity(const QString& id) override;
    FakeFramePresenter& frames() override { return frames_; }

    /// One entry per call on the UI thread, in order: "prepare", "colour_key",
    /// "click_through:<shown|hidden>", "keep_on_top", "identity:<id>".
    QStringList calls;
    QRegion last_colour_key;
    /// What capture_hiding_unavailable() says, and what hide_from_capture() answers (none: done).
    std::optional<QString> capture_unknown;
    std::optional<QString> capture_refusal;
    /// Whether the overlay is kept out of captures now.
    bool hidden_from_capture = false;
    /// The place the overlay was last put on in the system's pixels; empty before any.
    QRect last_placed;

private:
    std::function<void()> restore_;
    FakeFramePresenter frames_;
};

}  // namespace trelvo
