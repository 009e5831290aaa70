// Records what the program asked of the window system, for tests without one.
#pragma once

#include <QRegion>
#include <QStringList>
#include <mutex>
#include <vector>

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
    void set_quick_frames(QWidget& overlay, std::vector<QuickFrame> frames) override;
    void drop_quick_frames(QWidget& overlay) override;
    /// From any thread: records id as shown when it is ready.
    bool show_quick_frame(int id) override;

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

    /// The frames ready now, and the ids shown from them, in order.
    std::vector<QuickFrame> quick_frames() const;
    std::vector<int> quick_shown() const;

private:
    std::function<void()> restore_;
    mutable std::mutex quick_mutex_;
    std::vector<QuickFrame> quick_;
    std::vector<int> shown_;
};

}  // namespace trelvo
