// trelvo_settings.json beside the executable: read once at start, written whole on each
// change. The profiles' trelvo_config.json is a file of its own and is never touched here.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "settings/settings.h"
#include "settings/settings_text.h"

namespace trelvo {

inline const QString settings_file_name = QStringLiteral("trelvo_settings.json");

/// Files larger than this are not read: a settings file of the program's own is a few hundred
/// bytes, and members kept for other versions have room to spare.
inline constexpr qint64 max_settings_file_bytes = 1 << 20;

/// What the start found in the file.
struct SettingsLoadReport {
    enum FileState {
        missing,     ///< no file: the defaults apply
        read,        ///< a JSON object: its members count, see notes
        unreadable,  ///< anything else: the defaults apply and the file is kept as a backup
                     ///< before it is first replaced
    };
    FileState file = missing;
    QString reason;              ///< why the file is unreadable
    std::vector<QString> notes;  ///< the known members that did not count, and why

    /// A sentence for the user when the file could not be used as written; none otherwise.
    std::optional<QString> message() const;
};

/// The settings of one folder's trelvo_settings.json. Nothing is written until a setting
/// changes; then the whole file is written atomically, and a file that was unreadable at the
/// start is first kept as a backup (backup_path_for), so that it is never lost.
///
/// A change holds for this run even when the write fails: the failure's text is returned,
/// unsaved() is true, and the next write carries it.
class SettingsFile {
public:
    using Listener = std::function<void(Setting changed, const Settings& now)>;
    using ListenerId = int;

    /// Reads dir's trelvo_settings.json through the bounded reader, without waiting on a FIFO.
    static SettingsFile load(const QString& dir);

    const QString& path() const { return path_; }
    const Settings& settings() const { return settings_; }
    const UnknownMembers& unknown_members() const { return unknown_; }
    const SettingsLoadReport& load_report() const { return report_; }
    /// Where the unreadable file was kept, once it was; empty before.
    const QString& backup_path() const { return backup_path_; }
    /// A change that did not reach the file.
    bool unsaved() const { return unsaved_; }

    /// Each setter refuses a value the file cannot hold (the text says why) and leaves the
    /// setting as it was; a value equal to the current one changes and writes nothing.
    /// Otherwise the listeners hear of the change and the file is written; the write's failure
    /// text on error.
    std::optional<QString> set_hide_while_aiming(HideWhileAiming value);
    std::optional<QString> set_pause_key(std::optional<QString> key);
    std::optional<QString> set_visibility_key(std::optional<QString> key);
    std::optional<QString> set_start_hidden(bool value);
    std::optional<QString> set_autostart(bool value);
    std::optional<QString> set_centre_on(CentreOn value);
    std::optional<QString> set_outline(bool value);
    std::optional<QString> set_hide_from_capture(bool value);
    std::optional<QString> set_show_only_in_games(bool value);
    /// The nudge from the centre, in device pixels.
    std::optional<QString> set_offset(QPoint value);
    /// The rules; the entries that are no rules stay as they were.
    std::optional<QString> set_games(std::vector<GameRule> rules);
    /// Several settings at once, with one write; refused whole if any value is.
    std::optional<QString> set_all(const Settings& value);

    /// Writes the whole file now, whether or not anything changed.
    std::optional<QString> save();

    /// From now on every write fails with why (the folder is not safe to write in, say);
    /// changes still hold for the run.
    void refuse_writes(QString why) { refusal_ = std::move(why); }

    /// Called after each change, in the order added, with the setting that changed.
    ListenerId add_listener(Listener listener);
    void remove_listener(ListenerId id);

private:
    explicit SettingsFile(QString path) : path_(std::move(path)) {}
    std::optional<QString> change(const Settings& value);
    /// change() with one member of the current settings replaced.
    template <class T>
    std::optional<QString> change_member(T Settings::*member, T value) {
        Settings next = settings_;
        next.*member = std::move(value);
        return change(next);
    }

    QString path_;
    Settings settings_;
    UnknownMembers unknown_;
    SettingsLoadReport report_;
    bool keep_before_write_ = false;
    QString backup_path_;
    QString refusal_;
    bool unsaved_ = false;
    std::vector<std::pair<ListenerId, Listener>> listeners_;
    ListenerId next_id_ = 1;
};

}  // namespace trelvo
