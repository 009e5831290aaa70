// Exporting the current profile to an exchange file and importing one as a new profile.
#include <QComboBox>

#include "app/crosshair_app.h"
#include "app/dialogs.h"
#include "profiles/exchange_file.h"

namespace trelvo {

void CrosshairApp::export_profile_file() {
    const auto failed = [this](const QString& failure) {
        dialogs().show_error(&root, QStringLiteral("Error"),
                             QStringLiteral("Failed to export: ") + failure);
    };
    // Written back before anything is asked, so the file holds the profile as it is now.
    if (std::optional<QString> failure = save_live_state_to_dict()) return failed(*failure);
    const std::optional<QString> path =
        dialogs().save_file(&root, proposed_file_name(current_profile_name), exchange_file_filter,
                            exchange_file_extension);
    if (!path) return;
    if (std::optional<QString> failure =
            write_exchange_file(*path, current_profile_name, *profiles.find(current_profile_name)))
        return failed(*failure);
    dialogs().show_info(&root, QStringLiteral("Export Success"),
                        QStringLiteral("Profile exported! Send this .trv file to your friends."));
}

void CrosshairApp::import_profile_file() {
    const auto failed = [this](const QString& failure) {
        dialogs().show_error(&root, QStringLiteral("Error"),
                             QStringLiteral("Failed to import: ") + failure);
    };
    const std::optional<QString> path = dialogs().open_file(&root, exchange_file_filter);
    if (!path) return;
    // The whole file is checked before the player is asked for a name.
    Result<ExchangeFile> file = read_exchange_file(*path);
    if (!file) return failed(file.error());
    const std::optional<QString> name =
        dialogs().ask_text(&root, QStringLiteral("Import Profile"),
                           QStringLiteral("Name this profile:"), file.value().profile_name);
    if (!name || name->isEmpty()) return;
    const QString added = unused_import_name(*name, profiles, current_profile_name);
    if (std::optional<QString> failure =
            add_profile_and_switch(added, std::move(file.value().data)))
        return failed(*failure);
    dialogs().show_info(&root, QStringLiteral("Import Success"),
                        QStringLiteral("Profile '%1' imported and equipped!").arg(added));
}

std::optional<QString> CrosshairApp::add_profile_and_switch(const QString& name, Profile record) {
    // A current profile that the table lacks takes its place before the new one.
    std::optional<QString> failure = save_live_state_to_dict();
    if (failure) return failure;
    profiles.set(name, std::move(record));
    failure = switch_profile(name);
    if (failure) profiles.erase(name);
    fill_profile_menu();
    return failure;
}

}  // namespace trelvo
