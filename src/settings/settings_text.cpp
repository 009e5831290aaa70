#include "settings/settings_text.h"

#include <array>

#include "base/file_io.h"
#include "base/json_scan.h"

namespace trelvo {
namespace {

// In the order of the enumeration, so that a setting indexes it, and of the written file.
constexpr std::array all_settings{Setting::hide_while_aiming, Setting::pause_key,
                                  Setting::start_hidden,      Setting::autostart,
                                  Setting::centre_on,         Setting::outline,
                                  Setting::hide_from_capture};

std::optional<Setting> known_setting(const QString& name) {
    for (Setting setting : all_settings) {
        if (name == QLatin1String(member_name(setting))) return setting;
    }
    return std::nullopt;
}

std::optional<bool> bool_value(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// The two choices by their names; any other name is a screen's.
CentreOn centre_from_name(const QString& name) {
    if (name == QLatin1String("primary")) return {};
    if (name == QLatin1String("active_window")) return {CentreOn::active_window};
    return CentreOn::on_screen(name);
}

QString note(Setting setting, const char* why, const char* used) {
    return QStringLiteral("\"%1\" %2: %3 is used")
        .arg(QLatin1String(member_name(setting)), QLatin1String(why), QLatin1String(used));
}

// Reads one known member's value into settings; a note when it does not count.
std::optional<QString> read_member(Setting setting, std::string_view value, Settings& settings) {
    switch (setting) {
        case Setting::hide_while_aiming: {
            const std::optional<QString> name = json_string_value(value);
            const auto mode = name ? hide_while_aiming_from_name(*name) : std::nullopt;
            if (!mode) return note(setting, "is not \"off\", \"hold\" or \"toggle\"", "\"off\"");
            settings.hide_while_aiming = *mode;
            return std::nullopt;
        }
        case Setting::pause_key: {
            if (value == "null") return std::nullopt;
            const std::optional<QString> key = json_string_value(value);
            if (!key) return note(setting, "is not a key name or null", "none");
            if (const std::optional<QString> error = pause_key_error(*key)) {
                return QStringLiteral("\"pause_key\": %1: none is used").arg(*error);
            }
            settings.pause_key = *key;
            return std::nullopt;
        }
        case Setting::centre_on: {
            const std::optional<QString> name = json_string_value(value);
            if (!name) return note(setting, "is not a string", "\"primary\"");
            CentreOn centre = centre_from_name(*name);
            if (const std::optional<QString> error = centre_on_error(centre)) {
                return QStringLiteral("\"centre_on\": %1: \"primary\" is used").arg(*error);
            }
            settings.centre_on = std::move(centre);
            return std::nullopt;
        }
        case Setting::start_hidden:
        case Setting::autostart:
        case Setting::outline:
        case Setting::hide_from_capture: {
            const std::optional<bool> flag = bool_value(value);
            if (!flag) return note(setting, "is not true or false", "false");
            bool& member = setting == Setting::start_hidden ? settings.start_hidden
                           : setting == Setting::autostart  ? settings.autostart
                           : setting == Setting::outline    ? settings.outline
                                                            : settings.hide_from_capture;
            member = *flag;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// One member a line; the known ones always come first, so only the first line has no comma.
void start_member(std::string& out) { out += out.size() == 1 ? "\n    " : ",\n    "; }

void append_member_name(std::string& out, const QString& name) {
    start_member(out);
    append_json_string(out, name);
    out += ": ";
}

void append_known(std::string& out, Setting setting, const Settings& settings) {
    append_member_name(out, QLatin1String(member_name(setting)));
    const auto flag = [&](bool value) { out += value ? "true" : "false"; };
    switch (setting) {
        case Setting::hide_while_aiming:
            out += '"';
            out += hide_while_aiming_name(settings.hide_while_aiming);
            out += '"';
            return;
        case Setting::pause_key:
            if (settings.pause_key) {
                append_json_string(out, *settings.pause_key);
            } else {
                out += "null";
            }
            return;
        case Setting::centre_on:
            switch (settings.centre_on.kind) {
                case CentreOn::primary: out += "\"primary\""; return;
                case CentreOn::active_window: out += "\"active_window\""; return;
                case CentreOn::screen:
                    append_json_string(out, settings.centre_on.screen_name);
                    return;
            }
            return;
        case Setting::start_hidden: flag(settings.start_hidden); return;
        case Setting::autostart: flag(settings.autostart); return;
        case Setting::outline: flag(settings.outline); return;
        case Setting::hide_from_capture: flag(settings.hide_from_capture); return;
    }
}

}  // namespace

std::optional<SettingsDocument> settings_from_text(std::string_view text) {
    const std::optional<std::vector<JsonMember>> members =
        json_object_members(without_byte_order_mark(text));
    if (!members) return std::nullopt;
    SettingsDocument document;
    // The last occurrence of each known member counts.
    std::array<std::optional<std::string_view>, all_settings.size()> values;
    std::array<int, all_settings.size()> occurrences{};
    for (const JsonMember& member : *members) {
        if (const std::optional<Setting> setting = known_setting(member.name)) {
            values[size_t(*setting)] = member.value;
            ++occurrences[size_t(*setting)];
        } else {
            document.unknown.push_back(
                {member.name, std::string(member.value), std::string(member.name_text)});
        }
    }
    for (Setting setting : all_settings) {
        const size_t i = size_t(setting);
        if (occurrences[i] > 1) {
            document.notes.push_back(QStringLiteral("\"%1\" appears %2 times: the last counts")
                                         .arg(QLatin1String(member_name(setting)))
                                         .arg(occurrences[i]));
        }
        if (!values[i]) continue;
        if (std::optional<QString> why = read_member(setting, *values[i], document.settings)) {
            document.notes.push_back(std::move(*why));
        }
    }
    return document;
}

std::string settings_text(const Settings& settings, const UnknownMembers& unknown) {
    std::string out = "{";
    for (Setting setting : all_settings) append_known(out, setting, settings);
    for (const UnknownMember& member : unknown) {
        start_member(out);
        out += member.name_text;
        out += ": ";
        out += member.value;
    }
    out += "\n}\n";
    return out;
}

}  // namespace trelvo
