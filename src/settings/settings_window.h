// The "Settings" window: standard controls over the settings file, each named by its label.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "settings/key_setting_button.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace trelvo {

class SettingsFile;

/// What the window asks of the program beyond the file.
struct SettingsActions {
    /// For the pause and visibility keys, as a bind button captures a key.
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
    /// "Reset to Centre": takes MOVE CROSSHAIR's nudge away, in the file too.
    std::function<void()> reset_to_centre;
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
    QPushButton* visibility_key() const { return visibility_; }
    /// MOVE CROSSHAIR's nudge as the file keeps it, in words.
    QLabel* offset() const { return offset_; }
    QPushButton* reset_to_centre() const { return reset_; }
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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void show_settings();
    /// Lists the screens there are now, and the one the setting names when it is not there.
    void fill_centre_choices();
    void choose_centre(int index);
    using KeySetter =
        std::function<std::optional<QString>(SettingsFile& file, std::optional<QString> key)>;
    KeySettingButton* add_key_button(const QString& name, const QString& tip, KeySetter set);
    void change_autostart(bool on);
    void change_capture_hiding(bool on);
    QCheckBox* add_check(const QString& label, const QString& tip);

    SettingsFile& file_;
    const SettingsActions actions_;
    /// Since a key of this window was last cleared: the Esc that clears a key reaches the
    /// window too, and must not close it as well.
    QElapsedTimer since_capture_;
    QComboBox* aiming_ = nullptr;
    QComboBox* centre_ = nullptr;
    KeySettingButton* pause_ = nullptr;
    KeySettingButton* visibility_ = nullptr;
    QLabel* offset_ = nullptr;
    QPushButton* reset_ = nullptr;
    int listener_ = 0;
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
