// The tray icon's menu: the control window, the visibility switch, the profiles and their
// actions.
#include <QCoreApplication>
#include <QIcon>
#include <QSignalBlocker>
#include <QWidget>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "desktop/tray.h"
#include "profiles/profile_session.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "ui/switch_button.h"

namespace trelvo {

// Without a system tray nothing is built and tray_ stays null, which starts_hidden reads as false.
void CrosshairApp::setup_tray() {
    if (!Tray::available()) return;
    tray_ = std::make_unique<Tray>(
        root_.windowIcon(), TrayActions{
                                .control_window_shown = [this] { return root_.isVisible(); },
                                .show_control_window =
                                    [this](bool show) {
                                        // Hiding closes the settings window first, then the
                                        // control window.
                                        if (!show) {
                                            // The "Settings" window goes with it.
                                            if (settings_window_) settings_window_->close();
                                            root_.hide();
                                            return;
                                        }
                                        // Show, raise, then activate: the window comes forward and
                                        // takes the focus.
                                        root_.show();
                                        root_.raise();
                                        root_.activateWindow();
                                    },
                                .profile_names =
                                    [this] {
                                        QStringList names;
                                        for (const auto& [name, record] : session_->profiles())
                                            names << name;
                                        const QString& current = session_->current_name();
                                        // The current profile is put first when the session's list
                                        // does not hold it, so the tray menu always shows it.
                                        if (!names.contains(current)) names.prepend(current);
                                        return names;
                                    },
                                .current_profile = [this] { return session_->current_name(); },
                                .pick_profile =
                                    [this](const QString& name) {
                                        // Picking the profile that is already current makes no
                                        // switch.
                                        if (name == session_->current_name()) return;
                                        pick_profile(name);
                                    },
                                .profile_actions = root_.profile_actions(),
                                // The same way out as closing the window by hand.
                                .quit = [this] { root_.close(); },
                            });
    // One switch, two faces: whichever is used, the other follows.
    QAction* visible = tray_->crosshair_visible();
    SwitchButton* visibility_switch = root_.visibility_switch();
    // The tray action starts in the switch's state before either connection exists.
    visible->setChecked(visibility_switch->isChecked());
    connect(visibility_switch, &SwitchButton::toggled, visible, [visible](bool on) {
        // The blocker keeps the action's toggled signal quiet while it copies the switch, so the
        // second connection does not set the switch again in a loop.
        const QSignalBlocker quiet(visible);
        visible->setChecked(on);
    });
    // From the action, the switch is set; its toggled signal then sets the action back under the
    // blocker, and nothing further fires.
    connect(visible, &QAction::toggled, this,
            [visibility_switch](bool on) { visibility_switch->setChecked(on); });
}

// Starts hidden only when there is a tray to bring the window back from and the setting asks for
// it.
bool CrosshairApp::starts_hidden() const { return tray_ && settings_->settings().start_hidden; }

}  // namespace trelvo
