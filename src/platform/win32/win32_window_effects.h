// Windows: the Qt adapter that hands the overlay's native window to the Win32 core.
#pragma once

#include <memory>

#include "platform/window_effects.h"

namespace trelvo {

namespace win32 {
class TopmostKeeper;
}

class Win32WindowEffects final : public WindowEffects {
public:
    Win32WindowEffects();
    ~Win32WindowEffects() override;

    void prepare_overlay(QWidget& overlay) override;
    void apply_colour_key(QWidget& overlay, const QRegion& region) override;
    /// Qt paints the frames here: no bound key shows one from the hook's thread.
    FramePresenter& frames() override { return painted_; }
    void apply_click_through(QWidget& overlay) override;
    void keep_on_top(QWidget& overlay) override;
    void place_overlay(QWidget& overlay, const QRect& device) override;
    void set_restore_handler(std::function<void()> handler) override;
    void set_app_identity(const QString& id) override;
    std::optional<QString> capture_hiding_unavailable() const override;
    std::optional<QString> hide_from_capture(QWidget& overlay, bool hide) override;

private:
    std::unique_ptr<win32::TopmostKeeper> keeper_;
    std::function<void()> restore_;
    ToolkitPaintedFrames painted_;
};

}  // namespace trelvo
