// The "Settings" window: standard controls over the settings file, each named by its label.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace trelvo {

class SettingsFile;

/// How the window captures a key for the pause key, as a bind button does: start() asks for
/// the next key pressed anywhere and calls back on the UI thread with its name (false when a
/// capture already waits); cancel() gives up a waiting capture.
struct KeyCapture {
    std::function<bool(std::function<void(const QString& key)> done)> start;
    std::function<void()> cancel;
};

/// What the window asks of the program beyond the file.
struct SettingsActions {
    KeyCapture capture;
    /// Makes the system start the program at login, or not; the failure's text.
    std::function<std::optional<QString>(bool on)> set_autostart;
    /// Why the system skips the program's entry at login although it is there; none when not.
    std::function<std::optional<QString>()> autostart_held_off;
    /// Keeps the crosshair out of screen captures, or not; the system's refusal.
    std::function<std::optional<QString>(bool on)> set_hide_from_capture;
    /// Why the system cannot keep the crosshair out of captures; none when it may.
    std::function<std::optional<QString>()> capture_unavailable;
    /// Whether the desktop shows the program's tray icon.
    bool tray_available = false;
};

class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    /// A window over parent that deletes itself when closed; file outlives it.
    SettingsWindow(QWidget* parent, SettingsFile& file, SettingsActions actions);
    ~SettingsWindow() override;

    QComboBox* hide_while_aiming() const { return aiming_; }
    /// "Primary screen", each screen by its name, "Active window".
    QComboBox* centre_on() const { return centre_; }
    QPushButton* pause_key() const { return pause_; }
    QCheckBox* outline() const { return outline_; }
    QCheckBox* autostart() const { return autostart_; }
    /// Why "Start when I log in" shows off although the setting is on; hidden when it is not.
    QLabel* autostart_note() const { return autostart_note_; }
    QCheckBox* hide_from_capture() const { return hide_capture_; }
    /// Why "Hide from screen capture" is unavailable; hidden while it is available.
    QLabel* capture_note() const { return capture_note_; }
    QCheckBox* start_hidden() const { return start_hidden_; }
    /// Says that no tray is there, when none is.
    QLabel* tray_note() const { return tray_note_; }
    /// The last failure to write the file, or what the start found wrong in it; empty when
    /// all is well.
    QLabel* status() const { return status_; }

    /// Puts a section of another subsystem's controls at the end of the window, above the
    /// status line.
    void add_section(QWidget* section);
    /// Shows a change's failure to reach the file in the status line, or clears it.
    void show_result(const std::optional<QString>& failure);

private:
    void show_settings();
    /// Lists the screens there are now, and the one the setting names when it is not there.
    void fill_centre_choices();
    void choose_centre(int index);
    void capture_pause_key();
    void take_pause_key(const QString& key);
    void change_autostart(bool on);
    void change_capture_hiding(bool on);
    QCheckBox* add_check(const QString& label, const QString& tip);

    SettingsFile& file_;
    const SettingsActions actions_;
    bool capturing_ = false;
    QComboBox* aiming_ = nullptr;
    QComboBox* centre_ = nullptr;
    QPushButton* pause_ = nullptr;
    QCheckBox* outline_ = nullptr;
    QCheckBox* autostart_ = nullptr;
    QLabel* autostart_note_ = nullptr;
    QCheckBox* hide_capture_ = nullptr;
    QLabel* capture_note_ = nullptr;
    QCheckBox* start_hidden_ = nullptr;
    QLabel* tray_note_ = nullptr;
    QLabel* status_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

}  // namespace trelvo
