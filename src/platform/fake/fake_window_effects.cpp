#include "platform/fake/fake_window_effects.h"

#include <QWidget>
#include <algorithm>

namespace trelvo {

void FakeWindowEffects::prepare_overlay(QWidget& overlay) {
    overlay.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus);
    overlay.setAttribute(Qt::WA_ShowWithoutActivating);
    calls << "prepare";
}

void FakeWindowEffects::apply_colour_key(QWidget&, const QRegion& region) {
    last_colour_key = region;
    calls << "colour_key";
}

void FakeWindowEffects::apply_click_through(QWidget& overlay) {
    calls << QStringLiteral("click_through:%1").arg(overlay.isVisible() ? "shown" : "hidden");
}

void FakeWindowEffects::place_overlay(QWidget&, const QRect& device) { last_placed = device; }

std::optional<QString> FakeWindowEffects::hide_from_capture(QWidget&, bool hide) {
    if (capture_unknown) return capture_unknown;
    if (capture_refusal) return capture_refusal;
    hidden_from_capture = hide;
    return std::nullopt;
}

void FakeWindowEffects::set_restore_handler(std::function<void()> handler) {
    restore_ = std::move(handler);
}

void FakeWindowEffects::keep_on_top(QWidget&) { calls << "keep_on_top"; }

void FakeWindowEffects::set_app_identity(const QString& id) { calls << "identity:" + id; }

void FakeWindowEffects::set_quick_frames(QWidget&, std::vector<QuickFrame> frames) {
    std::lock_guard lock(quick_mutex_);
    quick_ = std::move(frames);
}

void FakeWindowEffects::drop_quick_frames(QWidget&) {
    std::lock_guard lock(quick_mutex_);
    quick_.clear();
}

bool FakeWindowEffects::show_quick_frame(int id) {
    std::lock_guard lock(quick_mutex_);
    const bool ready =
        std::any_of(quick_.begin(), quick_.end(), [id](const QuickFrame& f) { return f.id == id; });
    if (ready) shown_.push_back(id);
    return ready;
}

std::vector<QuickFrame> FakeWindowEffects::quick_frames() const {
    std::lock_guard lock(quick_mutex_);
    return quick_;
}

std::vector<int> FakeWindowEffects::quick_shown() const {
    std::lock_guard lock(quick_mutex_);
    return shown_;
}

}  // namespace trelvo
