// The text of trelvo_settings.json: one JSON object whose known members are read into
// Settings and whose other members are kept as read.
//
// | member              | value                                    | default     |
// |---------------------|------------------------------------------|-------------|
// | "hide_while_aiming" | "off", "hold" or "toggle"                | "off"       |
// | "pause_key"         | a key name of the bind table but "esc",  | null        |
// |                     | or null for none                         |             |
// | "start_hidden"      | true or false                            | false       |
// | "autostart"         | true or false                            | false       |
// | "centre_on"         | "primary", "active_window" or the name   | "primary"   |
// |                     | of a screen (1 to 256 UTF-16 units)      |             |
// | "outline"           | true or false                            | false       |
// | "hide_from_capture" | true or false                            | false       |
// | "show_only_in_games"| true or false                            | false       |
// | "games"             | an array of {"match": text, "profile":   | []          |
// |                     | text}, neither empty                     |             |
// | "visibility_key"    | a key name of the bind table but "esc",  | null        |
// |                     | or null for none                         |             |
// | "offset"            | [x, y], whole numbers of device pixels   | [0, 0]      |
// |                     | from -65536 to 65536                     |             |
//
// A known member that is missing, of another kind or of a value outside its column counts as
// its default, and the others still count. A known member repeated counts by its last
// occurrence, as JSON parsers keep it. Every other member is kept with its value's text
// exactly as read, in the order read, repeated names included. An entry of "games" that is not
// such an object (or repeats "match" or "profile") names no game but is kept as read, after
// the rules; a rule's other members are kept with it.
//
// The written text: the eleven known members in the order above, then the kept members in their
// order, one member a line, indented by four spaces, with a line break at the end. Strings the
// program writes are pure ASCII (\u escapes); kept members, their names included, are written
// back byte for byte as read, so that the text never grows past what its reader takes. A
// UTF-8 byte-order mark before the object is skipped when reading and never written.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace trelvo {

/// A member the program does not know: its decoded name, and its name's and its value's text
/// as read.
struct UnknownMember {
    QString name;
    std::string value;
    std::string name_text;  ///< the string literal, quotes included
    friend bool operator==(const UnknownMember&, const UnknownMember&) = default;
};

using UnknownMembers = std::vector<UnknownMember>;

/// What a settings text holds.
struct SettingsDocument {
    Settings settings;
    UnknownMembers unknown;
    /// A line for each known member that did not count as written, and why.
    std::vector<QString> notes;
};

/// None when text is not one JSON object (whitespace around it allowed; ill-formed UTF-8 is
/// not JSON). Costs time linear in the text's size and no recursion, whatever its depth.
std::optional<SettingsDocument> settings_from_text(std::string_view text);

/// The whole file's text.
std::string settings_text(const Settings& settings, const UnknownMembers& unknown);

}  // namespace trelvo
