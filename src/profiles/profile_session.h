// The profiles the program works with: the table, the current profile's name and its live
// state, and the configuration file they are read from and saved to. Display-free.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "profiles/profile.h"

namespace trelvo {

enum class SessionChange {
    /// Another profile is current; its live state replaced the one before.
    profile_switched,
    /// Names came into or left the table.
    profiles_listed,
    /// A slot was added to the live state or taken out of it.
    slots_changed,
};

class ProfileSession {
public:
    using Listener = std::function<void(SessionChange)>;
    /// Runs work while the hook's thread cannot touch the keybinds.
    using Guard = std::function<void(const std::function<void()>& work)>;

    /// An empty table with "Default" current, until load().
    ProfileSession() = default;

    /// Every change to the live state's keybinds from here on runs inside guard.
    void set_keybinds_guard(Guard guard) { guard_ = std::move(guard); }
    /// Called, in order of adding, after each change.
    void add_listener(Listener listener) { listeners_.push_back(std::move(listener)); }

    /// Reads the configuration file at path, as the start does.
    void load(const QString& path);

    const QString& config_path() const { return config_path_; }
    /// False when the file at start was not read in full: the next save keeps a backup.
    bool read_in_full() const { return !unread_; }
    const ProfileTable& profiles() const { return profiles_; }
    const QString& current_name() const { return current_name_; }
    const LiveState& live() const { return live_; }
    /// The map that the bind table guards and the hook's thread writes during a capture.
    decltype(LiveState::keybinds)& keybinds() { return live_.keybinds; }

    /// Runs edit on the live state inside the keybinds' guard; what it returns comes back.
    template <class F>
    auto edit_live(F&& edit) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, LiveState&>>) {
            guarded([&] { edit(live_); });
        } else {
            std::optional<std::invoke_result_t<F&, LiveState&>> out;
            guarded([&] { out.emplace(edit(live_)); });
            return std::move(*out);
        }
    }

    /// edit_live for an edit that adds or removes slots; the listeners are told once it is done.
    template <class F>
    auto edit_slots(F&& edit) {
        struct TellAfter {
            const ProfileSession& session;
            ~TellAfter() { session.notify(SessionChange::slots_changed); }
        } tell{*this};
        return edit_live(std::forward<F>(edit));
    }

    /// The global colour as its text, "#rrggbb".
    void set_colour(const QString& colour) { live_.color = colour; }
    /// image becomes slot's custom picture, written as it is on the next save.
    void set_custom_image(SlotNumber slot, const QImage& image);

    /// Writes the live state back into the current profile's record; refused, the text says
    /// why and the table stays as it was.
    std::optional<QString> store_live();
    /// The one way a profile becomes current: the live state is written back first, then
    /// profile_name's record (or decoded, its live state already decoded) replaces it. On
    /// failure the text comes back and the profile that was current stays so, with its state.
    std::optional<QString> switch_to(const QString& profile_name,
                                     std::optional<LiveState> decoded = {});
    /// Adds record under name and switches to it; a refused switch takes it out again.
    std::optional<QString> add_and_switch(const QString& name, Profile record, LiveState decoded);

    /// Whether an entry stands where the configuration file goes.
    bool file_exists() const;
    /// Where the file in place is kept before the next save replaces it: it was not read in
    /// full. Empty when the save keeps nothing.
    QString backup_due() const;
    /// Writes the live state back and the whole table to the configuration file, keeping the
    /// backup that backup_due() names first.
    std::optional<QString> save();

    /// Whether a save now would write another text than the last save wrote, or than a save
    /// just after load() would have: what is compared is the file's content (the table, and
    /// the current name on its own), so an edit undone by hand is no change. A live state that
    /// cannot be written back counts as one.
    bool has_unsaved_changes() const;
    /// The current profile was made current by a game's rule, which makes it current again at
    /// the next start: while it stays current, which one is current is no change; what was
    /// done to the profiles still is.
    void mark_current_by_rule();

    // The player's profile actions. Each takes its name through unused_profile_name and gives
    // back the name it used, or the failure's text with nothing changed.

    /// A new profile with the built-in "Default" record, made current.
    Result<QString> create_profile(const QString& wanted);
    /// A copy of the current profile as it stands now, made current; taken names get " (Copy)".
    Result<QString> duplicate_current(const QString& wanted);
    /// The current profile under another name, in its place in the table; the same name
    /// changes nothing.
    Result<QString> rename_current(const QString& wanted);
    /// Whether another profile remains once the current one is deleted.
    bool can_delete_current() const;
    /// Deletes the current profile; the first other one that can be applied becomes current.
    /// Refused for the last profile, and when no other applies.
    Result<QString> delete_current();
    /// The renames since the last load or save, oldest first, as (old name, new name): what
    /// the file does not know yet.
    const std::vector<std::pair<QString, QString>>& renames_since_save() const { return renames_; }

private:
    void guarded(const std::function<void()>& work) const {
        if (guard_) {
            guard_(work);
        } else {
            work();
        }
    }
    std::optional<QString> apply(const QString& profile_name, std::optional<LiveState> decoded);
    void notify(SessionChange change) const;
    /// The table as a save would write it now, without the current name; none when the live
    /// state cannot be written back.
    std::optional<std::string> text_to_save() const;
    /// Marks text as what the file holds.
    void mark_saved(const std::optional<std::string>& text);

    ProfileTable profiles_;
    QString current_name_ = default_profile_name;
    LiveState live_;
    QString config_path_;
    bool unread_ = false;
    Guard guard_;
    std::vector<Listener> listeners_;
    /// A digest of the text last read or saved; none when it could not be made.
    std::optional<QByteArray> saved_digest_;
    QString saved_current_;
    std::optional<QString> ruled_current_;
    std::vector<std::pair<QString, QString>> renames_;
};

}  // namespace trelvo
