#include "platform/fake/fake_window_effects.h"

#include <QWidget>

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

void FakeWindowEffects::keep_on_top(QWidget&) { calls << "keep_on_top"; }

void FakeWindowEffects::set_app_identity(const QString& id) { calls << "identity:" + id; }

}  // namespace trelvo
