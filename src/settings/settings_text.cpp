/*
 * Turns the settings file's text into Settings plus the members it does not know, and back.
 * settings_from_text splits one JSON object into members and keeps the last value of each known
 * one and, in order, every other member with its raw text. It then hands each known value to
 * read_member, which writes into the Settings only a value it accepts and otherwise leaves the
 * default and returns a note. settings_text writes the known members through append_known in
 * all_settings order, then the unknown members byte for byte, one member a line. all_settings must
 * follow the enumeration's order, because a setting's number indexes the arrays in
 * settings_from_text.
 */
#include "settings/settings_text.h"

#include <QStringList>
#include <array>
#include <charconv>
#include <variant>

#include "base/file_io.h"
#include "base/json_scan.h"

namespace trelvo {
namespace {

// In the order of the enumeration, so that a setting indexes it, and of the written file.
constexpr std::array all_settings{Setting::hide_while_aiming,
                                  Setting::pause_key,
                                  Setting::start_hidden,
                                  Setting::autostart,
                                  Setting::centre_on,
                                  Setting::outline,
                                  Setting::hide_from_capture,
                                  Setting::show_only_in_games,
                                  Setting::games,
                                  Setting::visibility_key,
                                  Setting::offset};

// A linear search comparing the decoded name with each member_name, case included. A name that
// matches none, "Outline" say, gives none, and the caller keeps it as an unknown member.
std::optional<Setting> known_setting(const QString& name) {
    for (Setting setting : all_settings) {
        if (name == QLatin1String(member_name(setting))) return setting;
    }
    return std::nullopt;
}

// text is the value's raw JSON text, so only the bare literals count: "\"true\"", 1 or null give
// none, and the caller notes the default false.
std::optional<bool> bool_value(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

// The two choices by their names; any other name is a screen's.
CentreOn centre_from_name(const QString& name) {
    if (name == QLatin1String("primary")) return {};
    if (name == QLatin1String("active_window")) return {CentreOn::active_window};
    // Any other name, the empty one included, is taken as a screen's; centre_on_error then decides
    // whether the file may hold it.
    return CentreOn::on_screen(name);
}

// For example, for outline this gives "\"outline\" is not true or false: false is used".
QString note(Setting setting, const char* why, const char* used) {
    return QStringLiteral("\"%1\" %2: %3 is used")
        .arg(QLatin1String(member_name(setting)), QLatin1String(why), QLatin1String(used));
}

// One entry of "games": a rule, or the reason it is none.
std::variant<GameRule, QString> read_game(std::string_view text) {
    // One reason serves every shape failure; only game_rule_error gives reasons of its own.
    const QString not_a_rule =
        QStringLiteral("is not an object with a \"match\" and a \"profile\" string");
    const std::optional<std::vector<JsonMember>> members = json_object_members(text);
    if (!members) return not_a_rule;
    GameRule rule;
    int matches = 0, profiles = 0;
    for (const JsonMember& member : *members) {
        const bool is_match = member.name == QLatin1String("match");
        // Both names must hold strings: a number or null under "match" makes the whole entry no
        // rule.
        if (is_match || member.name == QLatin1String("profile")) {
            const std::optional<QString> value = json_string_value(member.value);
            if (!value) return not_a_rule;
            (is_match ? rule.match : rule.profile) = *value;
            ++(is_match ? matches : profiles);
            continue;
        }
        // Any other member is kept as its name literal, a colon and its raw value, joined by ", ";
        // {"match": "a", "profile": "b", "x": 1} keeps "x": 1, written back after match and
        // profile.
        if (!rule.kept_members.empty()) rule.kept_members += ", ";
        rule.kept_members.append(member.name_text);
        rule.kept_members += ": ";
        rule.kept_members.append(member.value);
    }
    // A repeated name would read back differently once the others are written after it.
    if (matches != 1 || profiles != 1) return not_a_rule;
    // The names are right but their values may still be refused, an empty "match" for instance.
    if (std::optional<QString> error = game_rule_error(rule)) return *error;
    return rule;
}

// Appends each rule to settings.games and each non-rule's raw text to settings.unread_games, in
// array order, and gathers a line per problem into one note. A value that is no array leaves games
// as it was and notes that no game is used.
std::optional<QString> read_games(std::string_view value, Settings& settings) {
    const std::optional<std::vector<std::string_view>> entries = json_array_elements(value);
    if (!entries) return note(Setting::games, "is not an array", "no game");
    QStringList why;
    for (size_t i = 0; i < entries->size(); ++i) {
        std::variant<GameRule, QString> entry = read_game((*entries)[i]);
        if (auto* rule = std::get_if<GameRule>(&entry)) {
            for (const GameRule& earlier : settings.games) {
                // Matches collide case-insensitively, so "Game.exe" after "game.exe" is noted as
                // entry 2; the note numbers entries from 1 and cuts the match to 40 units.
                if (earlier.match.compare(rule->match, Qt::CaseInsensitive) == 0) {
                    why << QStringLiteral(
                               "\"games\": entry %1 matches \"%2\" as an earlier "
                               "one does: the first counts")
                               .arg(i + 1)
                               .arg(rule->match.left(40));
                    break;
                }
            }
            // A colliding rule is still kept, so that writing the file back loses nothing; only
            // the first is meant to count.
            settings.games.push_back(std::move(*rule));
        } else {
            why << QStringLiteral(
                       "\"games\": entry %1 %2: it is kept as written and names "
                       "no game")
                       .arg(i + 1)
                       .arg(std::get<QString>(entry));
            // Kept as its raw text and written after all the rules, so [bad, rule] is written back
            // as [rule, bad].
            settings.unread_games.emplace_back((*entries)[i]);
        }
    }
    if (why.isEmpty()) return std::nullopt;
    return why.join(QLatin1Char('\n'));
}

// A whole number as JSON writes one: no fraction and no exponent.
std::optional<int> whole_number(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

// Only an array of exactly two whole numbers counts; [3] or [1, 2, 3] leave [0, 0]. offset_error
// then judges the range, and settings.offset changes only when both checks pass.
std::optional<QString> read_offset(std::string_view value, Settings& settings) {
    const std::optional<std::vector<std::string_view>> pair = json_array_elements(value);
    const QString none = note(Setting::offset, "is not [x, y] in whole pixels", "[0, 0]");
    if (!pair || pair->size() != 2) return none;
    const std::optional<int> x = whole_number((*pair)[0]), y = whole_number((*pair)[1]);
    if (!x || !y) return none;
    if (const std::optional<QString> error = offset_error({*x, *y}))
        return QStringLiteral("\"offset\": %1: [0, 0] is used").arg(*error);
    settings.offset = {*x, *y};
    return std::nullopt;
}

// Reads one known member's value into settings; a note when it does not count.
std::optional<QString> read_member(Setting setting, std::string_view value, Settings& settings) {
    switch (setting) {
        case Setting::hide_while_aiming: {
            const std::optional<QString> name = json_string_value(value);
            // A value that is no string, or a name hide_while_aiming_from_name does not know,
            // leaves the mode at its default.
            const auto mode = name ? hide_while_aiming_from_name(*name) : std::nullopt;
            if (!mode) return note(setting, "is not \"off\", \"hold\" or \"toggle\"", "\"off\"");
            settings.hide_while_aiming = *mode;
            return std::nullopt;
        }
        case Setting::pause_key:
        case Setting::visibility_key: {
            // An explicit null is a valid "none": the key stays unset and no note is made.
            if (value == "null") return std::nullopt;
            const std::optional<QString> key = json_string_value(value);
            if (!key) return note(setting, "is not a key name or null", "none");
            // The two keys share the reading; only the check differs, pause_key_error or
            // visibility_key_error.
            const bool pause = setting == Setting::pause_key;
            if (const std::optional<QString> error =
                    pause ? pause_key_error(*key) : visibility_key_error(*key)) {
                return QStringLiteral("\"%1\": %2: none is used")
                    .arg(QLatin1String(member_name(setting)), *error);
            }
            (pause ? settings.pause_key : settings.visibility_key) = *key;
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
        case Setting::games: return read_games(value, settings);
        case Setting::offset: return read_offset(value, settings);
        case Setting::start_hidden:
        case Setting::autostart:
        case Setting::outline:
        case Setting::hide_from_capture:
        case Setting::show_only_in_games: {
            const std::optional<bool> flag = bool_value(value);
            if (!flag) return note(setting, "is not true or false", "false");
            // The chain picks the flag this case is for; its last branch can only be
            // show_only_in_games, the one case left of the five.
            bool& member = setting == Setting::start_hidden        ? settings.start_hidden
                           : setting == Setting::autostart         ? settings.autostart
                           : setting == Setting::outline           ? settings.outline
                           : setting == Setting::hide_from_capture ? settings.hide_from_capture
                                                                   : settings.show_only_in_games;
            member = *flag;
            return std::nullopt;
        }
    }
    // Reached only by a setting value outside the enumeration's named cases, which changes
    // nothing.
    return std::nullopt;
}

// One member a line; the known ones always come first, so only the first line has no comma.
void start_member(std::string& out) { out += out.size() == 1 ? "\n    " : ",\n    "; }

void append_member_name(std::string& out, const QString& name) {
    start_member(out);
    append_json_string(out, name);
    out += ": ";
}

// Appends one known member's line from settings, with its name written by append_member_name.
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
        case Setting::visibility_key: {
            const std::optional<QString>& key =
                setting == Setting::pause_key ? settings.pause_key : settings.visibility_key;
            if (key) {
                append_json_string(out, *key);
            } else {
                out += "null";
            }
            return;
        }
        case Setting::centre_on:
            // A screen's name is written as the string itself, so it reads back through
            // centre_from_name; a name equal to "primary" or "active_window" would read back as
            // that choice instead.
            switch (settings.centre_on.kind) {
                case CentreOn::primary: out += "\"primary\""; return;
                case CentreOn::active_window: out += "\"active_window\""; return;
                case CentreOn::screen:
                    append_json_string(out, settings.centre_on.screen_name);
                    return;
            }
            // Reached only by a kind outside the three named ones, which leaves the value empty.
            return;
        case Setting::start_hidden: flag(settings.start_hidden); return;
        case Setting::autostart: flag(settings.autostart); return;
        case Setting::outline: flag(settings.outline); return;
        case Setting::hide_from_capture: flag(settings.hide_from_capture); return;
        case Setting::show_only_in_games: flag(settings.show_only_in_games); return;
        case Setting::offset:
            out += '[';
            out += std::to_string(settings.offset.x());
            out += ", ";
            out += std::to_string(settings.offset.y());
            out += ']';
            return;
        case Setting::games: {
            out += '[';
            // Puts ", " before every element but the first, across both loops below, so the whole
            // array stays on the member's one line.
            auto next = [&out, first = true]() mutable {
                if (!first) out += ", ";
                first = false;
            };
            for (const GameRule& rule : settings.games) {
                next();
                out += "{\"match\": ";
                append_json_string(out, rule.match);
                out += ", \"profile\": ";
                append_json_string(out, rule.profile);
                if (!rule.kept_members.empty()) {
                    out += ", ";
                    out += rule.kept_members;
                }
                out += '}';
            }
            // Entries that were no rules go after the rules, each exactly as it was read.
            for (const std::string& entry : settings.unread_games) {
                next();
                out += entry;
            }
            out += ']';
            return;
        }
    }
}

}  // namespace

// Reads the known members in all_settings order after every member is sorted, so only one value
// per setting is read and the notes come in that order.
std::optional<SettingsDocument> settings_from_text(std::string_view text) {
    const std::optional<std::vector<JsonMember>> members =
        json_object_members(without_byte_order_mark(text));
    // Text that is no single JSON object gives none, not a document of defaults.
    if (!members) return std::nullopt;
    SettingsDocument document;
    // The last occurrence of each known member counts.
    std::array<std::optional<std::string_view>, all_settings.size()> values;
    std::array<int, all_settings.size()> occurrences{};
    for (const JsonMember& member : *members) {
        if (const std::optional<Setting> setting = known_setting(member.name)) {
            // A later occurrence overwrites an earlier one: "outline" written false and then true
            // counts as true, and the loop below notes that it appears 2 times.
            values[size_t(*setting)] = member.value;
            ++occurrences[size_t(*setting)];
        } else {
            // The decoded name, the raw value and the raw name literal are all kept, so the member
            // is written back byte for byte.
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
        // A missing member keeps its default and gets no note.
        if (!values[i]) continue;
        if (std::optional<QString> why = read_member(setting, *values[i], document.settings)) {
            document.notes.push_back(std::move(*why));
        }
    }
    return document;
}

// Opens the object, adds every known member, then the unknown ones, and closes with a line break.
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
