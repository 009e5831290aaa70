#include "profiles/exchange_file.h"

#include <QFileInfo>

#include "base/file_io.h"
#include "base/json_scan.h"

namespace trelvo {
namespace {

// The longest file name proposed, in UTF-8 bytes, extension included; names are limited to
// 255 bytes on Linux and 255 UTF-16 units on Windows, and the atomic write adds a suffix of
// its own to the name for its temporary file.
constexpr qsizetype max_file_name_bytes = 200;
const QString extension_with_dot = QLatin1Char('.') + exchange_file_extension;

struct ExchangeMembers {
    std::optional<std::string_view> type, profile_name, data;
};

// A repeated member counts with its last value, as JSON readers commonly take it.
ExchangeMembers exchange_members(const std::vector<JsonMember>& members) {
    ExchangeMembers found;
    for (const JsonMember& member : members) {
        if (member.name == u"type") found.type = member.value;
        if (member.name == u"profile_name") found.profile_name = member.value;
        if (member.name == u"data") found.data = member.value;
    }
    return found;
}

QString proposed_name(const std::optional<std::string_view>& member) {
    if (!member) return unnamed_import;
    return json_string_value(*member).value_or(unnamed_import);
}

// The record must apply, and what it applies to must be writable again, or the imported
// profile could never be switched away from, saved or exported.
Result<LiveState> applied_record(const Profile& data) {
    const QString prefix = QStringLiteral("Invalid profile data: ");
    Result<LiveState> live = live_state_from_record(data);
    if (!live) return Failure{prefix + live.error()};
    // Pictures kept as their text cost nothing here; only the others are encoded.
    Result<Profile> written = record_from_live_state(live.value());
    if (!written) return Failure{prefix + written.error()};
    return live;
}

bool forbidden_in_file_name(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"<>:\"/\\|?*").contains(c);
}

// Names that Windows takes for devices, whatever extension follows them.
bool is_device_name(const QString& stem) {
    static const QStringList devices = [] {
        QStringList names{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
        for (int n = 0; n <= 9; ++n)
            names << QStringLiteral("COM%1").arg(n) << QStringLiteral("LPT%1").arg(n);
        return names;
    }();
    const QString base = stem.section(QLatin1Char('.'), 0, 0).trimmed();
    return devices.contains(base, Qt::CaseInsensitive);
}

// The UTF-8 length of the character that starts at text[i], and how many units it takes.
std::pair<qsizetype, qsizetype> utf8_cost(const QString& text, qsizetype i) {
    const char16_t u = text[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        return {4, 2};
    }
    return {u < 0x80 ? 1 : u < 0x800 ? 2 : 3, 1};
}

// The longest start of text within max_bytes of UTF-8, never splitting a surrogate pair.
QString utf8_prefix(const QString& text, qsizetype max_bytes) {
    qsizetype bytes = 0, end = 0;
    while (end < text.size()) {
        const auto [cost, units] = utf8_cost(text, end);
        if (bytes + cost > max_bytes) break;
        bytes += cost;
        end += units;
    }
    return text.left(end);
}

void chop_trailing_dots_and_spaces(QString& stem) {
    // Windows drops them from a file name, and a name of dots alone names a folder.
    while (!stem.isEmpty() && (stem.back() == u' ' || stem.back() == u'.')) stem.chop(1);
}

}  // namespace

std::string exchange_text(const QString& profile_name, const Profile& data) {
    std::string out = "{\"type\": ";
    append_json_string(out, exchange_file_type);
    out += ", \"profile_name\": ";
    append_json_string(out, profile_name);
    out += ", \"data\": ";
    out += data.text();
    out += "}";
    return out;
}

std::optional<QString> write_exchange_file(const QString& path, const QString& profile_name,
                                           const Profile& data) {
    return write_file_atomically(path, exchange_text(profile_name, data));
}

Result<ExchangeFile> parse_exchange_file(const QByteArray& bytes) {
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    const std::optional<std::vector<JsonMember>> members = json_object_members(text);
    if (!members) {
        if (canonical_json(text)) return Failure{not_an_exchange_file};
        return Failure{QStringLiteral("The file is not JSON.")};
    }
    const ExchangeMembers file = exchange_members(*members);
    if (!file.type || json_string_value(*file.type) != exchange_file_type) {
        return Failure{not_an_exchange_file};
    }
    if (!file.data) {
        return Failure{QStringLiteral("The file holds no profile (\"data\" is missing).")};
    }
    std::optional<Profile> data = Profile::from_json_text(*file.data);
    if (!data) return Failure{QStringLiteral("The file is not JSON.")};
    Result<LiveState> live = applied_record(*data);
    if (!live) return Failure{live.error()};
    return ExchangeFile{proposed_name(file.profile_name), std::move(*data),
                        std::move(live.value())};
}

Result<ExchangeFile> read_exchange_file(const QString& path, qint64 max_bytes) {
    const FileRead file = read_regular_file(path, max_bytes);
    if (file.status == FileRead::missing) return Failure{QStringLiteral("No such file.")};
    if (file.status == FileRead::unreadable) return Failure{file.error};
    return parse_exchange_file(file.bytes);
}

QString unused_import_name(const QString& wanted, const ProfileTable& table,
                           const QString& current_name) {
    return unused_profile_name(wanted, table, current_name, QStringLiteral("Imported"));
}

QString proposed_file_name(const QString& profile_name) {
    QString stem;
    for (QChar c : profile_name) stem += forbidden_in_file_name(c) ? QChar(u'_') : c;
    chop_trailing_dots_and_spaces(stem);
    stem = utf8_prefix(stem, max_file_name_bytes - extension_with_dot.size() - 1);
    chop_trailing_dots_and_spaces(stem);
    if (stem.trimmed().isEmpty()) stem = QStringLiteral("profile");
    // A leading dot hides the file on Linux.
    if (stem.startsWith(u'.') || is_device_name(stem)) stem.prepend(u'_');
    return stem + extension_with_dot;
}

}  // namespace trelvo
