/*
 * Keeps the ready quick frames and the shown ids under one mutex, so show_quick_frame can run on
 * the hook's thread while the UI thread replaces or drops the frames.
 */
#include "platform/fake/fake_frame_presenter.h"

#include <algorithm>

namespace trelvo {

void FakeFramePresenter::set_quick_frames(QWidget&, std::vector<QuickFrame> frames) {
    std::lock_guard lock(quick_mutex_);
    quick_ = std::move(frames);
}

void FakeFramePresenter::drop_quick_frames(QWidget&) {
    std::lock_guard lock(quick_mutex_);
    quick_.clear();
}

bool FakeFramePresenter::show_quick_frame(int id) {
    std::lock_guard lock(quick_mutex_);
    const bool ready =
        std::any_of(quick_.begin(), quick_.end(), [id](const QuickFrame& f) { return f.id == id; });
    // Only ids among the ready frames are recorded; an unknown id returns false and leaves shown_
    // as it was.
    if (ready) shown_.push_back(id);
    return ready;
}

std::vector<QuickFrame> FakeFramePresenter::quick_frames() const {
    std::lock_guard lock(quick_mutex_);
    return quick_;
}

std::vector<int> FakeFramePresenter::quick_shown() const {
    std::lock_guard lock(quick_mutex_);
    return shown_;
}

}  // namespace trelvo
