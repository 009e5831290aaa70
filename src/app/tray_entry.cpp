// The tray icon's menu: the control window, the visibility switch and the profiles.
#include <QCoreApplication>
#include <QIcon>
#include <QSignalBlocker>
#include <QWidget>

#include "app/crosshair_app.h"
#include "desktop/tray.h"
#include "settings/settings_file.h"
#include "settings/settings_window.h"
#include "ui/switch_button.h"

namespace trelvo {

void CrosshairApp::setup_tray() {
    if (!Tray::available()) return;
    tray_ = std::make_unique<Tray>(root.windowIcon(),
                                   TrayActions{
                                       .control_window_shown = [this] { return root.isVisible(); },
                                       .show_control_window =
                                           [this](bool show) {
                                               if (!show) {
                                                   // The "Settings" window goes with it.
                                                   if (settings_window) settings_window->close();
                                                   root.hide();
                                                   return;
                                               }
                                               root.show();
                                               root.raise();
                                               root.activateWindow();
                                           },
                                       .profile_names =
                                           [this] {
                                               QStringList names;
                                               for (const auto& [name, record] : profiles)
                                                   names << name;
                                               if (!names.contains(current_profile_name))
                                                   names.prepend(current_profile_name);
                                               return names;
                                           },
                                       .current_profile = [this] { return current_profile_name; },
                                       .pick_profile =
                                           [this](const QString& name) {
                                               if (name == current_profile_name) return;
                                               pick_profile(name);
                                               fill_profile_menu();
                                           },
                                       // The same way out as closing the window by hand.
                                       .quit = [this] { root.close(); },
                                   });
    // One switch, two faces: whichever is used, the other follows.
    QAction* visible = tray_->crosshair_visible();
    visible->setChecked(visibility_switch->isChecked());
    connect(visibility_switch, &SwitchButton::toggled, visible, [visible](bool on) {
        const QSignalBlocker quiet(visible);
        visible->setChecked(on);
    });
    connect(visible, &QAction::toggled, this,
            [this](bool on) { visibility_switch->setChecked(on); });
}

bool CrosshairApp::starts_hidden() const { return tray_ && settings_->settings().start_hidden; }

}  // namespace trelvo
