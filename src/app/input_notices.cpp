// What the system's input layer has to tell the player (Windows: keys no longer seen, a game
// run as administrator), shown under the control window's title, and the restart it offers.
#include <QSystemTrayIcon>
#include <QWidget>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "desktop/input_notice_bar.h"
#include "desktop/tray.h"
#include "platform/input_watch.h"
#include "ui/dialogs.h"

namespace trelvo {

void CrosshairApp::setup_input_notices() {
    InputWatch* watch = input_watch_of(services_.hook.get());
    if (!watch) return;
    // The listener runs on the hook's thread: it only posts.
    watch->set_listener([this](const InputNotice& notice) {
        from_hook_.post([this, notice] {
            InputNoticeBar* bar = root_.input_notices();
            switch (notice.kind) {
                case InputNotice::Kind::deaf: bar->set_deaf(true); break;
                case InputNotice::Kind::hearing: bar->set_deaf(false); break;
                case InputNotice::Kind::elevated_game:
                    bar->tell_elevated_game(QString::fromStdString(notice.game_title));
                    break;
            }
            // A control window kept in the tray shows nothing: the tray says it instead.
            if (notice.kind != InputNotice::Kind::hearing && tray_ && !root_.isVisible())
                tray_->icon()->showMessage(QStringLiteral("Trelvo Crosshair"), bar->latest(),
                                           QSystemTrayIcon::Warning);
        });
    });
}

void CrosshairApp::restart_as_administrator() {
    InputWatch* watch = input_watch_of(services_.hook.get());
    if (!watch) return;
    if (dialogs().ask_yes_no(&root_, QStringLiteral("Restart as administrator"),
                             QStringLiteral("Save all profiles before the restart? What you "
                                            "changed since the last save is lost otherwise.")) &&
        !save_all_profiles())  // the save button's own way, with its questions
        return;
    if (std::optional<std::string> failure = watch->start_elevated_copy()) {
        root_.input_notices()->tell_restart_failed(QString::fromStdString(*failure));
        return;
    }
    // The new copy runs: this one ends, the player having been asked about saving above.
    root_.end();
}

}  // namespace trelvo
