// The "Settings" window: standard controls over the settings file, each named by its label.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace trelvo {

class SettingsFile;

/// How the window captures a key for the pause key, as a bind button does: start() asks for
/// the next key pressed anywhere and calls back on the UI thread with its name (false when a
/// capture already waits); cancel() gives up a waiting capture.
struct KeyCapture {
    std::function<bool(std::function<void(const QString& key)> done)> start;
    std::function<void()> cancel;
};

class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    /// A window over parent that deletes itself when closed; file outlives it.
    SettingsWindow(QWidget* parent, SettingsFile& file, KeyCapture capture);
    ~SettingsWindow() override;

    QComboBox* hide_while_aiming() const { return aiming_; }
    QPushButton* pause_key() const { return pause_; }
    /// The last failure to write the file, or what the start found wrong in it; empty when
    /// all is well.
    QLabel* status() const { return status_; }

private:
    void show_settings();
    void capture_pause_key();
    void take_pause_key(const QString& key);
    void show_result(const std::optional<QString>& failure);

    SettingsFile& file_;
    const KeyCapture capture_;
    bool capturing_ = false;
    QComboBox* aiming_ = nullptr;
    QPushButton* pause_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace trelvo
