#include "profiles/config_file.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "profiles/json_text.h"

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

// The empty live state: no slots, no binds, the default colour.
StartState empty_start(ProfileTable table, const QString& name) {
    return StartState{std::move(table), name, LiveState{}};
}

StartState builtin_start() {
    ProfileTable table = builtin_profile_table();
    LiveState live = live_state_from_record(*table.find(default_profile_name)).value();
    return StartState{std::move(table), default_profile_name, std::move(live)};
}

std::optional<Json> read_json_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

ProfileTable table_from_json(const Json& profiles) {
    ProfileTable table;
    for (const auto& [name, record] : profiles.items()) {
        table.set(QString::fromStdString(name), record);
    }
    return table;
}

QString wanted_name(const Json& file, const ProfileTable& table) {
    const auto it = file.find("current_profile");
    if (it == file.end() || !it->is_string()) return default_profile_name;
    const QString name = QString::fromStdString(it->get<std::string>());
    return table.contains(name) ? name : default_profile_name;
}

// The wanted record first; if it is refused, "Default", then the rest in table order.
std::vector<QString> try_order(const ProfileTable& table, const QString& wanted) {
    std::vector<QString> names{wanted};
    const auto add = [&](const QString& name) {
        if (table.contains(name) && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    };
    add(default_profile_name);
    for (const auto& entry : table) add(entry.first);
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
    for (const QString& name : try_order(table, wanted)) {
        Result<LiveState> live = live_state_from_record(*table.find(name));
        if (live) return StartState{std::move(table), name, std::move(live.value())};
    }
    const QString name = unused_default_name(table);
    return empty_start(std::move(table), name);
}

}  // namespace

StartState load_start_state(const QString& path) {
    const std::optional<Json> file = read_json_file(path);
    if (!file) return builtin_start();
    const auto profiles = file->find("profiles");
    if (profiles == file->end() || !profiles->is_object()) return builtin_start();
    ProfileTable table = table_from_json(*profiles);
    const QString wanted = wanted_name(*file, table);
    return start_from_table(std::move(table), wanted);
}

std::string config_text(const ProfileTable& profiles, const QString& current_profile_name) {
    std::string out = "{\"current_profile\": ";
    append_json_text(out, Json(current_profile_name.toStdString()));
    out += ", \"profiles\": {";
    const char* separator = "";
    for (const auto& [name, record] : profiles) {
        out += separator;
        append_json_text(out, Json(name.toStdString()));
        out += ": ";
        append_json_text(out, record);
        separator = ", ";
    }
    out += "}}";
    return out;
}

std::optional<QString> write_file_atomically(const QString& path, const std::string& text) {
    QSaveFile file(path);
    // Writing in place would truncate the old file before the new text is whole.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size || !file.commit()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    return std::nullopt;
}

}  // namespace trelvo
