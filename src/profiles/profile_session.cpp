#include "profiles/profile_session.h"

#include "base/file_io.h"
#include "profiles/config_file.h"

namespace trelvo {

void ProfileSession::load(const QString& path) {
    config_path_ = path;
    StartState start = load_start_state(path);
    profiles_ = std::move(start.profiles);
    current_name_ = std::move(start.current_profile_name);
    guarded([&] { live_ = std::move(start.live); });
    unread_ = start.unread_file;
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
    profiles_.set(current_name_, std::move(record->value()));
    return std::nullopt;
}

std::optional<QString> ProfileSession::apply(const QString& profile_name,
                                             std::optional<LiveState> decoded) {
    const Profile* record = profiles_.find(profile_name);
    if (!record) return std::nullopt;
    Result<LiveState> state =
        decoded ? Result<LiveState>(std::move(*decoded)) : live_state_from_record(*record);
    if (!state) return state.error();
    guarded([&] { live_ = std::move(state.value()); });
    return std::nullopt;
}

std::optional<QString> ProfileSession::switch_to(const QString& profile_name,
                                                 std::optional<LiveState> decoded) {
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
    if (failure) profiles_.erase(name);
    notify(SessionChange::profiles_listed);
    return failure;
}

bool ProfileSession::file_exists() const { return entry_exists(config_path_); }

QString ProfileSession::backup_due() const {
    return unread_ && entry_exists(config_path_) ? backup_path_for(config_path_) : QString();
}

std::optional<QString> ProfileSession::save() {
    const QString backup = backup_due();
    std::optional<QString> failure = store_live();
    if (!failure && !backup.isEmpty()) {
        failure = keep_backup(config_path_, backup, max_backup_copy_bytes);
        if (!failure) unread_ = false;
    }
    if (!failure)
        failure = write_file_atomically(config_path_, config_text(profiles_, current_name_));
    return failure;
}

void ProfileSession::notify(SessionChange change) const {
    for (const Listener& listener : listeners_) listener(change);
}

}  // namespace trelvo
