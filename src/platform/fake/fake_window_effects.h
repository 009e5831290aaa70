// Records what the program asked of the window system, for tests without one.
#pragma once

#include <QRegion>
#include <QStringList>

#include "platform/window_effects.h"

namespace trelvo {

class FakeWindowEffects final : public WindowEffects {
public:
    void prepare_overlay(QWidget& overlay) override;
    void apply_colour_key(QWidget& overlay, const QRegion& region) override;
    void apply_click_through(QWidget& overlay) override;
    void keep_on_top(QWidget& overlay) override;
    void set_app_identity(const QString& id) override;

    /// One entry per call, in order: "prepare", "colour_key", "click_through:<shown|hidden>",
    /// "keep_on_top", "identity:<id>".
    QStringList calls;
    QRegion last_colour_key;
};

}  // namespace trelvo
