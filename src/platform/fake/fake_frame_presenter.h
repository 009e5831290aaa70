// Records the frames made ready for the hook's thread and those shown from them, for tests
// without a window system; the toolkit paints every frame.
#pragma once

#include <mutex>
#include <vector>

#include "platform/frame_presenter.h"

namespace trelvo {

class FakeFramePresenter final : public FramePresenter {
public:
    bool presents_frames() const override { return false; }
    void present_frame(QWidget&, const QImage&, const QRegion&) override {}
    void repaint_frame(QWidget&) override {}
    void set_quick_frames(QWidget& overlay, std::vector<QuickFrame> frames) override;
    void drop_quick_frames(QWidget& overlay) override;
    /// From any thread: records id as shown when it is ready.
    bool show_quick_frame(int id) override;

    /// The frames ready now, and the ids shown from them, in order.
    std::vector<QuickFrame> quick_frames() const;
    std::vector<int> quick_shown() const;

private:
    mutable std::mutex quick_mutex_;
    std::vector<QuickFrame> quick_;
    std::vector<int> shown_;
};

}  // namespace trelvo
