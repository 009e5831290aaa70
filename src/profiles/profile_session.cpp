/*
 * Holds the table of profile records, the current profile's name and its live state, and keeps
 * them consistent across loading, switching, creating, copying, renaming, deleting and saving.
 * Before a switch, a copy or a save, the live state is turned into a record stored under the
 * current name, and a record is fully decoded before it replaces the live state, so a refused
 * operation leaves the current profile as it was. Unsaved changes are judged by a SHA-256 digest
 * of the text a save would write, taken at load and after each save, plus whether the current name
 * moved. Listeners are told when the list or the current profile changes.
 */
#include "profiles/profile_session.h"

#include <QCryptographicHash>

#include "base/file_io.h"
#include "profiles/config_file.h"

namespace trelvo {

namespace {

QByteArray digest_of(const std::string& text) {
    return QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                    QCryptographicHash::Sha256);
}

}  // namespace

void ProfileSession::load(const QString& path) {
    config_path_ = path;
    StartState start = load_start_state(path);
    profiles_ = std::move(start.profiles);
    current_name_ = std::move(start.current_profile_name);
    guarded([&] { live_ = std::move(start.live); });
    // Kept so that the first save copies the file that could not be read to a backup before
    // overwriting it.
    unread_ = start.unread_file;
    // What the player does from here on is a change; what the start made of the file is not.
    mark_saved(text_to_save());
    notify(SessionChange::profiles_listed);
    notify(SessionChange::profile_switched);
}

void ProfileSession::set_custom_image(SlotNumber slot, const QImage& image) {
    live_.custom_raw_images.set(slot, image);
    // The text held for the picture it replaces would be written back in its place.
    live_.custom_image_text.erase(slot);
    live_.custom_photos.set(slot, make_display_image(image));
}

std::optional<QString> ProfileSession::store_live() {
    std::optional<Result<Profile>> record;
    guarded([&] { record.emplace(record_from_live_state(live_)); });
    if (!*record) return record->error();
    // Replaces the current profile's record in its place, or appends it when the table lacks the
    // current name.
    profiles_.set(current_name_, std::move(record->value()));
    return std::nullopt;
}

std::optional<QString> ProfileSession::apply(const QString& profile_name,
                                             std::optional<LiveState> decoded) {
    const Profile* record = profiles_.find(profile_name);
    // A name missing from the table changes nothing and is not reported as a failure.
    if (!record) return std::nullopt;
    Result<LiveState> state =
        decoded ? Result<LiveState>(std::move(*decoded)) : live_state_from_record(*record);
    if (!state) return state.error();
    guarded([&] { live_ = std::move(state.value()); });
    return std::nullopt;
}

std::optional<QString> ProfileSession::switch_to(const QString& profile_name,
                                                 std::optional<LiveState> decoded) {
    // The outgoing profile's edits are stored first; if they cannot be encoded, nothing switches.
    if (std::optional<QString> failure = store_live()) return failure;
    // Applying checks the whole record before it changes anything, so a refused switch
    // leaves the current profile and its live state exactly as they were.
    const QString previous = current_name_;
    current_name_ = profile_name;
    if (std::optional<QString> failure = apply(profile_name, std::move(decoded))) {
        current_name_ = previous;
        return failure;
    }
    notify(SessionChange::profile_switched);
    return std::nullopt;
}

std::optional<QString> ProfileSession::add_and_switch(const QString& name, Profile record,
                                                      LiveState decoded) {
    // A current profile that the table lacks takes its place before the new one.
    if (std::optional<QString> failure = store_live()) return failure;
    profiles_.set(name, std::move(record));
    std::optional<QString> failure = switch_to(name, std::move(decoded));
    // On a refused switch the added entry is taken out again, leaving the table as store_live left
    // it.
    if (failure) profiles_.erase(name);
    notify(SessionChange::profiles_listed);
    return failure;
}

bool ProfileSession::file_exists() const { return entry_exists(config_path_); }

QString ProfileSession::backup_due() const {
    // Due only while the loaded file was unread and something still exists at the path;
    // backup_path_for picks the first of .bak, .bak2, ... not yet taken.
    return unread_ && entry_exists(config_path_) ? backup_path_for(config_path_) : QString();
}

std::optional<QString> ProfileSession::save() {
    const QString backup = backup_due();
    std::optional<QString> failure = store_live();
    if (!failure && !backup.isEmpty()) {
        failure = keep_backup(config_path_, backup, max_backup_copy_bytes);
        // Cleared once the backup exists, so later saves make no further copy.
        if (!failure) unread_ = false;
    }
    if (failure) return failure;
    if ((failure = write_file_atomically(config_path_, config_text(profiles_, current_name_))))
        return failure;
    // The digest is of the text with no current name, as text_to_save builds it, so a switch alone
    // is judged against saved_current_ instead.
    mark_saved(config_text(profiles_, QString()));
    return std::nullopt;
}

std::optional<std::string> ProfileSession::text_to_save() const {
    std::optional<Result<Profile>> record;
    guarded([&] { record.emplace(record_from_live_state(live_)); });
    if (!*record) return std::nullopt;
    ProfileTable table = profiles_;
    table.set(current_name_, std::move(record->value()));
    // The current name is compared on its own: a game rule's switch is no change of the
    // player's.
    return config_text(table, QString());
}

void ProfileSession::mark_saved(const std::optional<std::string>& text) {
    saved_digest_ = text ? std::optional<QByteArray>(digest_of(*text)) : std::nullopt;
    saved_current_ = current_name_;
    ruled_current_.reset();
    renames_.clear();
}

void ProfileSession::mark_current_by_rule() { ruled_current_ = current_name_; }

bool ProfileSession::has_unsaved_changes() const {
    const std::optional<std::string> text = text_to_save();
    // Example: the player switching from "A" to "B" makes switched true; a game rule's switch to
    // "B" sets ruled_current_ to "B" and counts as no change. A live state that cannot be encoded,
    // or no saved digest, always counts as unsaved.
    const bool switched = current_name_ != saved_current_ && current_name_ != ruled_current_;
    return switched || !text || !saved_digest_ || digest_of(*text) != *saved_digest_;
}

Result<QString> ProfileSession::create_profile(const QString& wanted) {
    // The current name counts as taken, so the new profile never collides with it.
    const QString name = unused_profile_name(wanted, profiles_, current_name_);
    Profile record = default_profile();
    Result<LiveState> state = live_state_from_record(record);
    if (!state) return Failure{state.error()};
    if (std::optional<QString> failure =
            add_and_switch(name, std::move(record), std::move(state.value())))
        return Failure{*failure};
    return name;
}

Result<QString> ProfileSession::duplicate_current(const QString& wanted) {
    // The copy is of the profile as the player sees it, not as last saved.
    if (std::optional<QString> failure = store_live()) return Failure{*failure};
    const QString name =
        unused_profile_name(wanted, profiles_, current_name_, QStringLiteral("Copy"));
    LiveState copy;
    guarded([&] { copy = live_; });
    // store_live has just set the current name in the table, so this find succeeds.
    Profile record = *profiles_.find(current_name_);
    if (std::optional<QString> failure = add_and_switch(name, std::move(record), std::move(copy)))
        return Failure{*failure};
    return name;
}

Result<QString> ProfileSession::rename_current(const QString& wanted) {
    // Renaming to the current name changes nothing; any other wanted name, even a taken one, goes
    // through unused_profile_name.
    if (wanted == current_name_) return current_name_;
    const QString old_name = current_name_;
    const QString name = unused_profile_name(wanted, profiles_, current_name_);
    // A current name that the table lacks yet (a fresh "Default") is renamed all the same.
    profiles_.rename(old_name, name);
    current_name_ = name;
    // Renames since the last save are kept in order; mark_saved clears them.
    renames_.emplace_back(old_name, name);
    notify(SessionChange::profiles_listed);
    return name;
}

bool ProfileSession::can_delete_current() const {
    for (const auto& [name, record] : profiles_)
        if (name != current_name_) return true;
    return false;
}

Result<QString> ProfileSession::delete_current() {
    if (!can_delete_current())
        return Failure{QStringLiteral("The last profile cannot be deleted.")};
    std::optional<QString> refused;
    // Other profiles are tried in table order and the first that decodes becomes current; only the
    // first refusal is kept for the message.
    for (const auto& [name, record] : profiles_) {
        if (name == current_name_) continue;
        Result<LiveState> state = live_state_from_record(record);
        if (!state) {
            if (!refused) refused = name + QStringLiteral(": ") + state.error();
            continue;
        }
        // Copied before the erase moves the entries.
        const QString next = name;
        const QString gone = current_name_;
        guarded([&] { live_ = std::move(state.value()); });
        current_name_ = next;
        profiles_.erase(gone);
        notify(SessionChange::profiles_listed);
        notify(SessionChange::profile_switched);
        return next;
    }
    // Reached only when every other profile failed to decode, and can_delete_current guarantees at
    // least one did, so refused holds a message.
    return Failure{QStringLiteral("No other profile can be made current: ") + *refused};
}

void ProfileSession::notify(SessionChange change) const {
    // Listeners are called in the order they were added, each with the same change.
    for (const Listener& listener : listeners_) listener(change);
}

}  // namespace trelvo
