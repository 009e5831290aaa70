// The configuration file beside the executable: read once at start, written on demand.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "profiles/profile.h"

namespace trelvo {

inline const QString config_file_name = QStringLiteral("trelvo_config.json");

/// What the program starts with: a table, a current name and that profile's live state.
struct StartState {
    ProfileTable profiles;
    QString current_profile_name;
    LiveState live;
};

/// Reads the file at path, if any, and picks a current profile that can be applied. A file
/// that is missing, unreadable or malformed leaves the built-in table; a malformed record is
/// kept as read but is not made current.
StartState load_start_state(const QString& path);

/// The whole file's text: {"current_profile": ..., "profiles": {...}}.
std::string config_text(const ProfileTable& profiles, const QString& current_profile_name);

/// Writes text to path atomically (the old file stays whole on any failure); the failure's
/// own text on error.
std::optional<QString> write_file_atomically(const QString& path, const std::string& text);

}  // namespace trelvo
