// A button that takes a key for a setting the way a slot's bind button takes one: click, then
// press a key anywhere; Esc clears it, a second click gives up and keeps the key.
#pragma once

#include <QPushButton>
#include <functional>
#include <optional>

namespace trelvo {

/// How a key is captured for a setting: start() asks for the next key pressed anywhere and
/// calls done on the UI thread with its name, or ended when the capture stops without a key
/// (given up, or taken over by another capture); cancel() gives up a waiting capture.
struct KeyCapture {
    std::function<void(std::function<void(const QString& key)> done, std::function<void()> ended)>
        start;
    std::function<void()> cancel;
};

class KeySettingButton final : public QPushButton {
    Q_OBJECT
public:
    /// take is called with the key pressed, or none for Esc.
    KeySettingButton(const QString& name, KeyCapture capture,
                     std::function<void(std::optional<QString> key)> take,
                     QWidget* parent = nullptr);
    /// Gives up a waiting capture.
    ~KeySettingButton() override;

    /// Shows key in brackets, or "[NONE]"; "..." while a capture waits.
    void show_key(const std::optional<QString>& key);
    bool capturing() const { return capturing_; }

private:
    void clicked_now();
    void look();

    const KeyCapture capture_;
    const std::function<void(std::optional<QString>)> take_;
    std::optional<QString> key_;
    bool capturing_ = false;
    /// Tells a late answer to an earlier capture from one to the waiting capture.
    int capture_id_ = 0;
};

}  // namespace trelvo
