#include "profiles/config_file.h"

#include "base/json_scan.h"

// What the program starts with, by what the file holds:
//
// | file                                                  | table              | current   |
// |-------------------------------------------------------|--------------------|-----------|
// | missing, unreadable, not JSON, top level not an       | built-in           | "Default" |
// | object, no `profiles`, or `profiles` not an object    |                    |           |
// | `profiles` an object (empty included)                 | its members in     | see below |
// |                                                       | file order, each   |           |
// |                                                       | record as read     |           |
//
// The wanted name is `current_profile` when that is a string naming a table entry, otherwise
// "Default" (a missing member, a number, null, an array or an object count alike).
//
// | wanted name                  | starts with                                               |
// |------------------------------|-----------------------------------------------------------|
// | not in the table             | "Default" with the empty live state; the first write-back |
// |                              | adds it at the end                                        |
// | in the table, record applies | the wanted name and its live state                        |
// | in the table, refused        | the first that applies of "Default", then the other names |
// |                              | in table order                                            |
// | every record refused         | "Default" with the empty live state if the table lacks    |
// |                              | "Default", else the first free "Default (2)", "Default    |
// |                              | (3)", ..., so no write-back replaces a record it could    |
// |                              | not read                                                  |
//
// Refused records stay in the table exactly as read and are saved back unchanged.

namespace trelvo {
namespace {

constexpr qint64 start_pixel_budget = 4 * max_record_pixels;

// The empty live state: no slots, no binds, the default colour.
StartState empty_start(ProfileTable table, const QString& name) {
    return StartState{std::move(table), name, LiveState{}};
}

StartState builtin_start() {
    ProfileTable table = builtin_profile_table();
    LiveState live = live_state_from_record(*table.find(default_profile_name)).value();
    return StartState{std::move(table), default_profile_name, std::move(live)};
}

StartState unread_builtin_start() {
    StartState start = builtin_start();
    start.unread_file = true;
    return start;
}

const QString current_member = QStringLiteral("current_profile");
const QString profiles_member = QStringLiteral("profiles");

// The two members a save writes, as a parser keeps repeated names: the last one counts. Any
// other member, or a repetition, would be lost by a save.
struct FileMembers {
    std::string_view current, profiles;
    bool all_kept = true;
};

FileMembers file_members(const std::vector<JsonMember>& members) {
    FileMembers found;
    for (const JsonMember& member : members) {
        std::string_view* slot = member.name == current_member    ? &found.current
                                 : member.name == profiles_member ? &found.profiles
                                                                  : nullptr;
        if (!slot || !slot->empty()) found.all_kept = false;
        if (slot) *slot = member.value;
    }
    return found;
}

// Every member is kept as read; a record that is no JSON cannot occur, the whole text being
// JSON already.
ProfileTable table_from_members(const std::vector<JsonMember>& members) {
    ProfileTable table;
    for (const JsonMember& member : members) {
        table.set(member.name, *Profile::from_json_text(member.value));
    }
    return table;
}

QString wanted_name(std::string_view current, const ProfileTable& table) {
    const std::optional<QString> name = json_string_value(current);
    return name && table.contains(*name) ? *name : default_profile_name;
}

// The wanted record first; if it is refused, "Default", then the rest in table order.
std::vector<QString> try_order(const ProfileTable& table, const QString& wanted) {
    std::vector<QString> names{wanted};
    if (wanted != default_profile_name && table.contains(default_profile_name)) {
        names.push_back(default_profile_name);
    }
    for (const auto& entry : table) {
        if (entry.first != wanted && entry.first != default_profile_name) {
            names.push_back(entry.first);
        }
    }
    return names;
}

QString unused_default_name(const ProfileTable& table) {
    if (!table.contains(default_profile_name)) return default_profile_name;
    for (int n = 2;; ++n) {
        const QString name = QStringLiteral("%1 (%2)").arg(default_profile_name).arg(n);
        if (!table.contains(name)) return name;
    }
}

StartState start_from_table(ProfileTable table, const QString& wanted) {
    if (!table.contains(wanted)) return empty_start(std::move(table), wanted);
    // One pixel budget for every record tried, so that records whose pictures decode and are
    // then refused cannot make the start cost more than a few applied records would.
    qint64 pixel_budget = start_pixel_budget;
    for (const QString& name : try_order(table, wanted)) {
        Result<LiveState> live = live_state_from_record(*table.find(name), pixel_budget);
        if (live) return StartState{std::move(table), name, std::move(live.value())};
    }
    const QString name = unused_default_name(table);
    return empty_start(std::move(table), name);
}

}  // namespace

StartState start_state_from_text(std::string_view text) {
    const auto members = json_object_members(without_byte_order_mark(text));
    if (!members) return unread_builtin_start();
    const FileMembers file = file_members(*members);
    const auto profiles = json_object_members(file.profiles);
    if (!profiles) return unread_builtin_start();
    ProfileTable table = table_from_members(*profiles);
    const QString wanted = wanted_name(file.current, table);
    StartState start = start_from_table(std::move(table), wanted);
    start.unread_file = !file.all_kept;
    return start;
}

StartState load_start_state(const QString& path) {
    const FileRead file = read_regular_file(path);
    if (file.status == FileRead::missing) return builtin_start();
    if (file.status == FileRead::unreadable) return unread_builtin_start();
    return start_state_from_text(
        std::string_view(file.bytes.constData(), size_t(file.bytes.size())));
}

std::string config_text(const ProfileTable& profiles, const QString& current_profile_name) {
    std::string out = "{\"current_profile\": ";
    append_json_string(out, current_profile_name);
    out += ", \"profiles\": {";
    const char* separator = "";
    for (const auto& [name, record] : profiles) {
        out += separator;
        append_json_string(out, name);
        out += ": ";
        out += record.text();
        separator = ", ";
    }
    out += "}}";
    return out;
}

}  // namespace trelvo
