// Exporting the current profile to an exchange file and importing one as a new profile.
#include <memory>

#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "profiles/exchange_file.h"
#include "profiles/profile_session.h"
#include "ui/dialogs.h"
#include "ui/off_ui_thread.h"

namespace trelvo {

void CrosshairApp::export_profile_file() {
    // Every export failure goes through this one box, prefixed "Failed to export: ".
    const auto failed = [this](const QString& failure) {
        dialogs().show_error(&root_, QStringLiteral("Error"),
                             QStringLiteral("Failed to export: ") + failure);
    };
    // Written back before anything is asked, so the file holds the profile as it is now.
    if (std::optional<QString> failure = save_live_state_to_dict()) return failed(*failure);
    // The proposed file name is derived from the current profile's name.
    const std::optional<QString> path =
        dialogs().save_file(&root_, proposed_file_name(session_->current_name()),
                            exchange_file_filter, exchange_file_extension);
    // A cancelled save dialog ends the export with nothing written.
    if (!path) return;
    // Writes, under the current name, the stored record that save_live_state_to_dict has just
    // brought up to date.
    if (std::optional<QString> failure = write_exchange_file(
            *path, session_->current_name(), *session_->profiles().find(session_->current_name())))
        return failed(*failure);
    dialogs().show_info(&root_, QStringLiteral("Export Success"),
                        QStringLiteral("Profile exported! Send this .trv file to your friends."));
}

namespace {

// Gives both failure points of finish_import, and the one in add_profile_and_switch's caller, the
// same "Failed to import: " prefix.
void show_import_failure(Dialogs& dialogs, QWidget* parent, const QString& failure) {
    dialogs.show_error(parent, QStringLiteral("Error"),
                       QStringLiteral("Failed to import: ") + failure);
}

}  // namespace

void CrosshairApp::import_profile_file() {
    const std::optional<QString> path = dialogs().open_file(&root_, exchange_file_filter);
    if (!path) return;
    // The importing indicator stays on until finish_import turns it off as its first step, whether
    // the read worked or not.
    root_.show_importing(true);
    // The whole file is read, checked and its pictures decoded before the player is asked for
    // a name, off the UI thread.
    run_off_ui_thread(*this, [this, path = *path](const PostToUi& post) {
        // The Result sits behind a shared_ptr that the posted callback captures; finish_import
        // moves it out on the UI thread.
        auto file = std::make_shared<Result<ExchangeFile>>(read_exchange_file(path));
        post([this, file] { finish_import(std::move(*file)); });
    });
}

void CrosshairApp::finish_import(Result<ExchangeFile> file) {
    root_.show_importing(false);
    // A file that cannot be read is reported, and no name is asked.
    if (!file) return show_import_failure(dialogs(), &root_, file.error());
    const std::optional<QString> name =
        dialogs().ask_text(&root_, QStringLiteral("Import Profile"),
                           QStringLiteral("Name this profile:"), file.value().profile_name);
    if (!name || name->isEmpty()) return;
    // The added name is derived by unused_import_name from the answer, the profiles and the
    // current name, and it is that name the success message shows.
    const QString added = unused_import_name(*name, session_->profiles(), session_->current_name());
    if (std::optional<QString> failure = add_profile_and_switch(added, std::move(file.value().data),
                                                                std::move(file.value().live)))
        return show_import_failure(dialogs(), &root_, *failure);
    dialogs().show_info(&root_, QStringLiteral("Import Success"),
                        QStringLiteral("Profile '%1' imported and equipped!").arg(added));
}

// Returns nullopt on success, after follow_switch; on failure returns the session's text and does
// not call follow_switch.
std::optional<QString> CrosshairApp::add_profile_and_switch(const QString& name, Profile record,
                                                            LiveState decoded) {
    end_bind_capture();
    if (std::optional<QString> failure =
            session_->add_and_switch(name, std::move(record), std::move(decoded)))
        return failure;
    follow_switch();
    return std::nullopt;
}

}  // namespace trelvo
