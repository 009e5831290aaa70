// Making, copying, renaming and deleting profiles: the names asked here, the rules in the
// session, the game rules following a rename.
#include "app/control_window.h"
#include "app/crosshair_app.h"
#include "games/game_rules.h"
#include "profiles/profile_session.h"
#include "settings/settings_file.h"
#include "ui/dialogs.h"

namespace trelvo {

namespace {

// The one title shared by the error boxes of follow_profile_action and delete_profile.
const QString profile_error = QStringLiteral("Profile Error");

}  // namespace

void CrosshairApp::new_profile() {
    // The proposed name comes from unused_profile_name, based on "New Profile" and checked against
    // the existing profiles and the current name.
    const std::optional<QString> name = dialogs().ask_text(
        &root_, QStringLiteral("New Profile"), QStringLiteral("Name the new profile:"),
        unused_profile_name(QStringLiteral("New Profile"), session_->profiles(),
                            session_->current_name()));
    if (!name || name->isEmpty()) return;
    // Bind capture ends only once a name is accepted, so a cancelled dialog leaves any capture
    // running.
    end_bind_capture();
    follow_profile_action(session_->create_profile(*name), QStringLiteral("make the profile"));
}

void CrosshairApp::duplicate_profile() {
    const QString& current = session_->current_name();
    const std::optional<QString> name = dialogs().ask_text(
        &root_, QStringLiteral("Duplicate Profile"), QStringLiteral("Name the copy:"),
        unused_profile_name(current, session_->profiles(), current, QStringLiteral("Copy")));
    if (!name || name->isEmpty()) return;
    end_bind_capture();
    follow_profile_action(session_->duplicate_current(*name),
                          QStringLiteral("duplicate the profile"));
}

void CrosshairApp::rename_profile() {
    const QString old_name = session_->current_name();
    const std::optional<QString> name =
        dialogs().ask_text(&root_, QStringLiteral("Rename Profile"),
                           QStringLiteral("New name for \"%1\":").arg(old_name), old_name);
    if (!name || name->isEmpty()) return;
    const Result<QString> renamed = session_->rename_current(*name);
    // The name compared is the one rename_current returns, not the typed one. Game rules are
    // rewritten only on success with a changed name, so renaming "A" to "A" leaves them alone.
    if (renamed && renamed.value() != old_name) rename_in_game_rules(old_name, renamed.value());
    return_focus();
}

void CrosshairApp::delete_profile() {
    const QString name = session_->current_name();
    // Checked before the confirmation, so the player is never asked about a deletion that cannot
    // happen.
    if (!session_->can_delete_current()) {
        dialogs().show_error(&root_, profile_error,
                             QStringLiteral("The last profile cannot be deleted."));
        return;
    }
    if (!dialogs().ask_yes_no(&root_, QStringLiteral("Delete Profile"),
                              QStringLiteral("Delete the profile \"%1\"?\n\nThe file keeps it "
                                             "until you save all profiles.")
                                  .arg(name)))
        return;
    end_bind_capture();
    follow_profile_action(session_->delete_current(), QStringLiteral("delete the profile"));
}

// On failure shows "Failed to <what>: <error>", for example what "delete the profile" gives
// "Failed to delete the profile: ..."; on success calls follow_switch.
void CrosshairApp::follow_profile_action(const Result<QString>& made, const QString& what) {
    if (!made) {
        dialogs().show_error(&root_, profile_error,
                             QStringLiteral("Failed to %1: %2").arg(what, made.error()));
        return;
    }
    follow_switch();
}

void CrosshairApp::rename_in_game_rules(const QString& from, const QString& to) {
    const std::vector<GameRule>& rules = settings_->settings().games;
    std::vector<GameRule> renamed = with_profile_renamed(rules, from, to);
    // Skips the settings write when no rule named the old profile.
    if (renamed == rules) return;
    if (std::optional<QString> failure = settings_->set_games(std::move(renamed)))
        dialogs().show_error(&root_, QStringLiteral("Settings Error"),
                             QStringLiteral("The game rules could not be saved: ") + *failure);
}

void CrosshairApp::undo_unsaved_renames_in_game_rules() {
    const auto& renames = session_->renames_since_save();
    if (renames.empty()) return;
    std::vector<GameRule> rules = settings_->settings().games;
    // Renames are undone newest first, each mapping its second name back to its first: with (A, B)
    // then (B, C) recorded, C becomes B, then B becomes A.
    for (auto it = renames.rbegin(); it != renames.rend(); ++it)
        rules = with_profile_renamed(std::move(rules), it->second, it->first);
    // Written now or never: the program is ending.
    if (rules != settings_->settings().games) (void)settings_->set_games(std::move(rules));
}

}  // namespace trelvo
