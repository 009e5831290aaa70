/*
 * Reads the settings file in a folder, applies checked changes to it and writes it back. load()
 * records in a report whether the file was missing, unreadable or read. A file that was there but
 * could not be used is marked to be kept as a backup before the first write replaces it. change()
 * checks a whole Settings, saves it, then tells the listeners once for each setting that differs.
 */
#include "settings/settings_file.h"

#include <QDir>
#include <QStringList>

#include "base/file_io.h"
#include "base/json_scan.h"

namespace trelvo {
namespace {

// Used when settings_from_text gave no document: canonical_json tells text that is JSON of another
// shape from text that is not JSON at all.
QString why_not_an_object(std::string_view text) {
    return canonical_json(text) ? QStringLiteral("it holds JSON, but not one object")
                                : QStringLiteral("it is not JSON text");
}

// The settings whose values differ, in the order of the file.
std::vector<Setting> changed_settings(const Settings& a, const Settings& b) {
    // Settings are pushed in enum order, so listeners hear them in the file's order. unread_games
    // counts as part of games.
    std::vector<Setting> changed;
    if (a.hide_while_aiming != b.hide_while_aiming) changed.push_back(Setting::hide_while_aiming);
    if (a.pause_key != b.pause_key) changed.push_back(Setting::pause_key);
    if (a.start_hidden != b.start_hidden) changed.push_back(Setting::start_hidden);
    if (a.autostart != b.autostart) changed.push_back(Setting::autostart);
    if (a.centre_on != b.centre_on) changed.push_back(Setting::centre_on);
    if (a.outline != b.outline) changed.push_back(Setting::outline);
    if (a.hide_from_capture != b.hide_from_capture) changed.push_back(Setting::hide_from_capture);
    if (a.show_only_in_games != b.show_only_in_games)
        changed.push_back(Setting::show_only_in_games);
    if (a.games != b.games || a.unread_games != b.unread_games) changed.push_back(Setting::games);
    if (a.visibility_key != b.visibility_key) changed.push_back(Setting::visibility_key);
    if (a.offset != b.offset) changed.push_back(Setting::offset);
    return changed;
}

}  // namespace

// A missing file gives no message, so a first start without one is silent. A file that was read
// only speaks when some of its settings did not count.
std::optional<QString> SettingsLoadReport::message() const {
    switch (file) {
        case missing: return std::nullopt;
        case unreadable:
            return QStringLiteral(
                       "The settings file %1 could not be read: %2. The default settings "
                       "apply; the file is kept as a backup when a setting is next saved.")
                .arg(settings_file_name, reason);
        case read: {
            if (notes.empty()) return std::nullopt;
            QStringList lines{
                QStringLiteral("Some settings in %1 did not count:").arg(settings_file_name)};
            for (const QString& note : notes) lines << note;
            return lines.join(QLatin1Char('\n'));
        }
    }
    // Reached only by a value outside the enum.
    return std::nullopt;
}

// Here the report and keep_before_write_ are set to "unreadable" before the text is parsed, so
// each early return leaves that state. Only a document that parses resets both flags and replaces
// the defaults.
SettingsFile SettingsFile::load(const QString& dir) {
    SettingsFile file(QDir(dir).filePath(settings_file_name));
    const FileRead read = read_regular_file(file.path_, max_settings_file_bytes);
    if (read.status == FileRead::missing) return file;
    file.report_.file = SettingsLoadReport::unreadable;
    file.keep_before_write_ = true;
    if (read.status == FileRead::unreadable) {
        file.report_.reason = read.error;
        return file;
    }
    // A view over the bytes that were read; nothing is copied before parsing.
    const std::string_view text(read.bytes.constData(), size_t(read.bytes.size()));
    std::optional<SettingsDocument> document = settings_from_text(text);
    if (!document) {
        file.report_.reason = why_not_an_object(text);
        return file;
    }
    file.report_.file = SettingsLoadReport::read;
    file.keep_before_write_ = false;
    file.settings_ = std::move(document->settings);
    file.unknown_ = std::move(document->unknown);
    file.report_.notes = std::move(document->notes);
    return file;
}

std::optional<QString> SettingsFile::set_hide_while_aiming(HideWhileAiming value) {
    return change_member(&Settings::hide_while_aiming, std::move(value));
}

std::optional<QString> SettingsFile::set_pause_key(std::optional<QString> key) {
    return change_member(&Settings::pause_key, std::move(key));
}

std::optional<QString> SettingsFile::set_visibility_key(std::optional<QString> key) {
    return change_member(&Settings::visibility_key, std::move(key));
}

std::optional<QString> SettingsFile::set_start_hidden(bool value) {
    return change_member(&Settings::start_hidden, std::move(value));
}

std::optional<QString> SettingsFile::set_autostart(bool value) {
    return change_member(&Settings::autostart, std::move(value));
}

std::optional<QString> SettingsFile::set_centre_on(CentreOn value) {
    return change_member(&Settings::centre_on, std::move(value));
}

std::optional<QString> SettingsFile::set_outline(bool value) {
    return change_member(&Settings::outline, std::move(value));
}

std::optional<QString> SettingsFile::set_hide_from_capture(bool value) {
    return change_member(&Settings::hide_from_capture, std::move(value));
}

std::optional<QString> SettingsFile::set_show_only_in_games(bool value) {
    return change_member(&Settings::show_only_in_games, std::move(value));
}

std::optional<QString> SettingsFile::set_games(std::vector<GameRule> rules) {
    return change_member(&Settings::games, std::move(rules));
}

std::optional<QString> SettingsFile::set_offset(QPoint value) {
    return change_member(&Settings::offset, std::move(value));
}

// A whole Settings is checked member by member in change(), so one bad member refuses the lot.
std::optional<QString> SettingsFile::set_all(const Settings& value) { return change(value); }

// Every check runs before settings_ is touched. A refused value, such as an offset of (70000, 0),
// therefore returns its message with nothing saved and no listener called.
std::optional<QString> SettingsFile::change(const Settings& value) {
    if (value.pause_key) {
        if (std::optional<QString> error = pause_key_error(*value.pause_key)) return error;
    }
    if (value.visibility_key) {
        if (std::optional<QString> error = visibility_key_error(*value.visibility_key))
            return error;
    }
    if (std::optional<QString> error = centre_on_error(value.centre_on)) return error;
    if (std::optional<QString> error = offset_error(value.offset)) return error;
    for (const GameRule& rule : value.games)
        if (std::optional<QString> error = game_rule_error(rule)) return error;
    const std::vector<Setting> changed = changed_settings(settings_, value);
    // An equal value is neither saved nor announced.
    if (changed.empty()) return std::nullopt;
    settings_ = value;
    unsaved_ = true;
    // A failed save is returned only after the new value has been applied and announced. settings_
    // keeps the change and unsaved_ stays true.
    std::optional<QString> failure = save();
    // A copy: a listener may add or remove listeners.
    const auto listeners = listeners_;
    // Listeners are called once per changed setting, in the order they were added. For example,
    // two changed settings and three listeners make six calls, each given the full new settings.
    for (Setting setting : changed) {
        for (const auto& entry : listeners) entry.second(setting, settings_);
    }
    return failure;
}

std::optional<QString> SettingsFile::save() {
    // A refusal, once set, stops every write and comes back as the reason.
    if (!refusal_.isEmpty()) return refusal_;
    // A backup is kept only if something still stands at the path. If the copy fails, nothing is
    // written, so the unreadable file is never overwritten unkept.
    if (keep_before_write_ && entry_exists(path_)) {
        const QString backup = backup_path_for(path_);
        if (std::optional<QString> failure = keep_backup(path_, backup, max_settings_file_bytes)) {
            return QStringLiteral("The unreadable settings file could not be kept as %1: %2")
                .arg(QDir::toNativeSeparators(backup), *failure);
        }
        // The backup is kept only once; later saves write over the file directly.
        backup_path_ = backup;
        keep_before_write_ = false;
    }
    // Members the program does not know are written back as they were read.
    const std::string text = settings_text(settings_, unknown_);
    // The next start must read what this one writes.
    if (qint64(text.size()) > max_settings_file_bytes) {
        return QStringLiteral(
                   "The settings file is not replaced: with the members of %1 that this "
                   "version does not know, kept as they were written, it would be larger "
                   "than %2 bytes, more than the program reads. The change holds until the "
                   "program ends.")
            .arg(settings_file_name)
            .arg(max_settings_file_bytes);
    }
    // A failed write leaves unsaved_ true and returns the failure text.
    if (std::optional<QString> failure = write_file_atomically(path_, text)) return failure;
    // Only once the program's own file is there: until then, whatever appears at the path
    // (the folder was away, say) is still the unreadable file's place.
    keep_before_write_ = false;
    // Cleared only after a successful write, so it means the file matches settings_.
    unsaved_ = false;
    return std::nullopt;
}

SettingsFile::ListenerId SettingsFile::add_listener(Listener listener) {
    // Ids come from a counter that only grows, so removing one listener never affects another's
    // id.
    const ListenerId id = next_id_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void SettingsFile::remove_listener(ListenerId id) {
    // An id that is not registered, or was already removed, removes nothing.
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace trelvo
