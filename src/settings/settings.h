// The program-wide settings: what they are, their defaults and which values each may take.
// Plain values without any file or display; settings_text.h reads and writes them as JSON and
// settings_file.h keeps them in trelvo_settings.json.
#pragma once

#include <QPoint>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

/// Whether the crosshair hides while the aim button is down.
enum class HideWhileAiming { off, hold, toggle };

/// Where the crosshair is centred: the primary screen, the client area of the active window, or
/// the screen of a given name.
struct CentreOn {
    enum Kind { primary, active_window, screen };
    Kind kind = primary;
    QString screen_name;  ///< only for screen

    static CentreOn on_screen(QString name) { return {screen, std::move(name)}; }
    friend bool operator==(const CentreOn&, const CentreOn&) = default;
};

/// Screen names longer than this (in UTF-16 code units) are not kept.
inline constexpr qsizetype max_screen_name_length = 256;

/// A game named by what the system knows of its window, and the profile it plays with.
struct GameRule {
    QString match;    ///< an executable's file name or a WM_CLASS half, compared without case
    QString profile;  ///< a profile's name, which may not exist
    /// The entry's other members, as read ("name": value, joined by ", "), kept for the file.
    std::string kept_members;
    friend bool operator==(const GameRule&, const GameRule&) = default;
};

/// Why rule cannot be held in the file: an empty match or profile name. None when it can.
std::optional<QString> game_rule_error(const GameRule& rule);

/// The settings as they apply; every member holds a value that the file can hold.
struct Settings {
    HideWhileAiming hide_while_aiming = HideWhileAiming::off;
    std::optional<QString> pause_key;  ///< a key name of the bind table; none by default
    bool start_hidden = false;
    bool autostart = false;
    CentreOn centre_on;
    bool outline = false;
    /// Keeps the crosshair out of screenshots and streams where the system can.
    bool hide_from_capture = false;
    /// Hides the crosshair while a window that no rule names is active.
    bool show_only_in_games = false;
    /// In the order of the file; the first rule that names a window counts.
    std::vector<GameRule> games;
    /// The entries of "games" that are not rules, as read; kept in the file after the rules.
    std::vector<std::string> unread_games;
    /// Flips the visibility switch wherever it is pressed; none by default.
    std::optional<QString> visibility_key;
    /// MOVE CROSSHAIR's nudge from the centre, in device pixels, as the player set it.
    QPoint offset;

    friend bool operator==(const Settings&, const Settings&) = default;
};

/// One setting, as a change names it.
enum class Setting {
    hide_while_aiming,
    pause_key,
    start_hidden,
    autostart,
    centre_on,
    outline,
    hide_from_capture,
    show_only_in_games,
    games,
    visibility_key,
    offset
};

/// The member name of a setting in the file.
std::string_view member_name(Setting setting);

/// "off", "hold" or "toggle".
std::string_view hide_while_aiming_name(HideWhileAiming value);
std::optional<HideWhileAiming> hide_while_aiming_from_name(const QString& name);

/// Why key cannot pause the crosshair: not a key of the bind table, or "esc", which clears a
/// bind and so cannot be bound to anything. None when it can.
std::optional<QString> pause_key_error(const QString& key);
/// The same for the visibility key.
std::optional<QString> visibility_key_error(const QString& key);

/// A nudge reaches at most this far from the centre in either direction: farther than any
/// desktop is wide, and small enough that no sum of places overflows.
inline constexpr int max_offset = 1 << 16;

/// Why offset cannot be held: a coordinate beyond max_offset. None when it can.
std::optional<QString> offset_error(QPoint offset);

/// Why centre cannot be held: a screen whose name is empty, too long, or that of another kind
/// ("primary", "active_window"), which would read back as that kind. None when it can.
std::optional<QString> centre_on_error(const CentreOn& centre);

}  // namespace trelvo
