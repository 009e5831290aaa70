/*
 * Records window effects for tests. Most calls append an entry to calls in order, while placement,
 * colour key and capture hiding keep their last value in public fields.
 */
#include "platform/fake/fake_window_effects.h"

#include <QWidget>

namespace trelvo {

void FakeWindowEffects::prepare_overlay(QWidget& overlay) {
    // The flags go on the widget itself, so it shows as a frameless tool window, kept on top, that
    // takes no focus.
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
    // The entry records whether the overlay was already visible, so tests can check the order of
    // this call against showing it.
    calls << QStringLiteral("click_through:%1").arg(overlay.isVisible() ? "shown" : "hidden");
}

void FakeWindowEffects::place_overlay(QWidget&, const QRect& device) { last_placed = device; }

std::optional<QString> FakeWindowEffects::hide_from_capture(QWidget&, bool hide) {
    // capture_unknown is checked before capture_refusal; either one leaves hidden_from_capture
    // unchanged.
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

}  // namespace trelvo
