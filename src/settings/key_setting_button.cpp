#include "settings/key_setting_button.h"

#include <QPointer>

#include "ui/theme.h"
#include "ui/window_polish.h"

namespace trelvo {

KeySettingButton::KeySettingButton(const QString& name, KeyCapture capture,
                                   std::function<void(std::optional<QString> key)> take,
                                   QWidget* parent)
    : QPushButton(parent), capture_(std::move(capture)), take_(std::move(take)) {
    setAccessibleName(name);
    setFixedHeight(theme::default_widget_height);
    connect(this, &QPushButton::clicked, this, [this] { clicked_now(); });
    look();
}

KeySettingButton::~KeySettingButton() {
    if (!capturing_) return;
    // Nothing may reach this button once it is gone.
    capturing_ = false;
    ++capture_id_;
    if (capture_.cancel) capture_.cancel();
}

void KeySettingButton::show_key(const std::optional<QString>& key) {
    key_ = key;
    look();
}

void KeySettingButton::clicked_now() {
    // A second click gives up the capture and keeps the key.
    if (capturing_) {
        capturing_ = false;
        ++capture_id_;
        if (capture_.cancel) capture_.cancel();
        look();
        return;
    }
    if (!capture_.start) return;
    const int id = ++capture_id_;
    capturing_ = true;
    look();
    // The answers may come after the button is gone.
    QPointer<KeySettingButton> self(this);
    capture_.start(
        [self, id](const QString& key) {
            if (!self || !self->capturing_ || self->capture_id_ != id) return;
            self->capturing_ = false;
            self->look();
            self->take_(key == QLatin1String("esc") ? std::nullopt : std::optional<QString>(key));
        },
        [self, id] {
            if (!self || self->capture_id_ != id) return;
            self->capturing_ = false;
            self->look();
        });
}

void KeySettingButton::look() {
    const QString caption = capturing_ ? QStringLiteral("...")
                            : key_     ? QStringLiteral("[%1]").arg(key_->toUpper())
                                       : QStringLiteral("[NONE]");
    setText(caption);
    setAccessibleDescription(caption);
    // The same colours as a slot's bind button, at rest and while it listens.
    setStyleSheet(button_style(capturing_ ? key_button_listening_look() : key_button_look()) +
                  button_focus_rule());
}

}  // namespace trelvo
