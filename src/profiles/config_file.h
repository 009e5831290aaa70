// The configuration file beside the executable: read once at start, written on demand.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "base/file_io.h"
#include "profiles/profile.h"

namespace trelvo {

inline const QString config_file_name = QStringLiteral("trelvo_config.json");

/// What the program starts with: a table, a current name and that profile's live state.
struct StartState {
    ProfileTable profiles;
    QString current_profile_name;
    LiveState live;
    /// An existing file was not read in full (unreadable, not JSON, not the expected object,
    /// or members beyond the two that a save writes): the save that replaces it keeps a
    /// backup of it first.
    bool unread_file = false;
};

/// Reads the file at path, if any, and picks a current profile that can be applied. A file
/// that is missing, unreadable or malformed leaves the built-in table; a malformed record is
/// kept as read but is not made current. Costs time linear in the file's size.
StartState load_start_state(const QString& path);

/// load_start_state for the file's bytes.
StartState start_state_from_text(std::string_view text);

/// The whole file's text: {"current_profile": ..., "profiles": {...}}.
std::string config_text(const ProfileTable& profiles, const QString& current_profile_name);

}  // namespace trelvo
