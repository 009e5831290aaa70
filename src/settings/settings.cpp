/*
 * Names settings and their values as the file writes them, and checks the values a setting may
 * take. Each *_error function gives a message for a person, or none when the value can be held.
 * The two key checks share key_setting_error, and centre_on_error refuses the names that the other
 * kinds of CentreOn own.
 */
#include "settings/settings.h"

#include "platform/key_names.h"

namespace trelvo {
namespace {

// Esc clears a bind while one is captured (slots/bind_table.h), so it can never be bound.
const QString reserved_key = QStringLiteral("esc");

// A screen given either of these names would read back as that kind and not as a screen.
const QString primary_name = QStringLiteral("primary");
const QString active_window_name = QStringLiteral("active_window");

}  // namespace

// The switch covers every Setting; the empty view after it is only reached by a value outside the
// enum.
std::string_view member_name(Setting setting) {
    switch (setting) {
        case Setting::hide_while_aiming: return "hide_while_aiming";
        case Setting::pause_key: return "pause_key";
        case Setting::start_hidden: return "start_hidden";
        case Setting::autostart: return "autostart";
        case Setting::centre_on: return "centre_on";
        case Setting::outline: return "outline";
        case Setting::hide_from_capture: return "hide_from_capture";
        case Setting::show_only_in_games: return "show_only_in_games";
        case Setting::games: return "games";
        case Setting::visibility_key: return "visibility_key";
        case Setting::offset: return "offset";
    }
    return {};
}

std::string_view hide_while_aiming_name(HideWhileAiming value) {
    switch (value) {
        case HideWhileAiming::off: return "off";
        case HideWhileAiming::hold: return "hold";
        case HideWhileAiming::toggle: return "toggle";
    }
    // A value outside the enum writes as "off", the default.
    return "off";
}

// The comparison is exact: "hold" gives HideWhileAiming::hold, while "Hold" or " hold" gives none.
std::optional<HideWhileAiming> hide_while_aiming_from_name(const QString& name) {
    for (HideWhileAiming value :
         {HideWhileAiming::off, HideWhileAiming::hold, HideWhileAiming::toggle}) {
        if (name == QLatin1String(hide_while_aiming_name(value))) return value;
    }
    return std::nullopt;
}

namespace {

// "esc" is tested before is_key_name, so it gets its own message whether or not the key table
// lists it. what completes that message, as in "cannot pause the crosshair".
std::optional<QString> key_setting_error(const QString& key, const char* what) {
    if (key == reserved_key) {
        return QStringLiteral("\"esc\" clears a bind and cannot %1").arg(QLatin1String(what));
    }
    if (!is_key_name(key.toStdString())) {
        // Only the start of a long text: the message is for a person to read.
        return QStringLiteral("\"%1\" is not a key name").arg(key.left(40));
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> pause_key_error(const QString& key) {
    return key_setting_error(key, "pause the crosshair");
}

std::optional<QString> visibility_key_error(const QString& key) {
    return key_setting_error(key, "show or hide the crosshair");
}

std::optional<QString> game_rule_error(const GameRule& rule) {
    if (rule.match.isEmpty()) return QStringLiteral("A game's match cannot be empty");
    if (rule.profile.isEmpty()) return QStringLiteral("A game's profile name cannot be empty");
    return std::nullopt;
}

std::optional<QString> offset_error(QPoint offset) {
    // Both ends are allowed: with max_offset 65536, a coordinate of -65536 passes and 65537 is
    // refused.
    const auto beyond = [](int v) { return v < -max_offset || v > max_offset; };
    if (beyond(offset.x()) || beyond(offset.y()))
        return QStringLiteral("An offset reaches at most %1 pixels from the center")
            .arg(max_offset);
    return std::nullopt;
}

std::optional<QString> centre_on_error(const CentreOn& centre) {
    // Only a named screen is checked; for primary and active_window, screen_name is never looked
    // at.
    if (centre.kind != CentreOn::screen) return std::nullopt;
    const QString& name = centre.screen_name;
    if (name.isEmpty()) return QStringLiteral("A screen name cannot be empty");
    // size() counts UTF-16 code units, so a 256-unit name passes and one of 257 is refused.
    if (name.size() > max_screen_name_length) {
        return QStringLiteral("A screen name is at most %1 characters long")
            .arg(max_screen_name_length);
    }
    if (name == primary_name || name == active_window_name) {
        return QStringLiteral("\"%1\" names a choice of its own, not a screen").arg(name);
    }
    return std::nullopt;
}

}  // namespace trelvo
