#include "profiles/exchange_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <exception>

#include "profiles/config_file.h"
#include "profiles/json_text.h"

namespace trelvo {
namespace {

// The longest file name proposed, in UTF-8 bytes, extension included; names are limited to
// 255 bytes on Linux and 255 UTF-16 units on Windows, and the atomic write adds a suffix of
// its own to the name for its temporary file.
constexpr qsizetype max_file_name_bytes = 200;
const QString extension_with_dot = QLatin1Char('.') + exchange_file_extension;

Failure too_large(qint64 max_bytes) {
    const QString size = QLocale::c().formattedDataSize(max_bytes, 0, QLocale::DataSizeIecFormat);
    return Failure{QStringLiteral("The file is larger than %1.").arg(size)};
}

Result<QByteArray> read_bounded(const QString& path, qint64 max_bytes) {
    const QFileInfo info(path);
    // Opening a pipe or a device would block or never end; only a file has a size to check.
    if (info.exists() && !info.isFile()) return Failure{QStringLiteral("Not a regular file.")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Failure{file.errorString()};
    if (file.isSequential()) return Failure{QStringLiteral("Not a regular file.")};
    if (file.size() > max_bytes) return too_large(max_bytes);
    // The file may have grown since its size was read: one byte more than allowed tells.
    QByteArray bytes = file.read(max_bytes + 1);
    if (file.error() != QFileDevice::NoError) return Failure{file.errorString()};
    if (bytes.size() > max_bytes) return too_large(max_bytes);
    return bytes;
}

struct NestedTooDeeply : std::exception {};

Result<Json> parse_json(const QByteArray& bytes) {
    // The nesting is bounded while parsing, so that nothing later recurses through a hostile
    // depth.
    const Json::parser_callback_t bound = [](int depth, Json::parse_event_t, Json&) {
        if (depth > max_exchange_nesting) throw NestedTooDeeply{};
        return true;
    };
    try {
        return Json::parse(bytes.begin(), bytes.end(), bound);
    } catch (const NestedTooDeeply&) {
        return Failure{QStringLiteral("The JSON is nested more than %1 levels deep.")
                           .arg(max_exchange_nesting)};
    } catch (const Json::exception& e) {
        return Failure{QString::fromUtf8(e.what())};
    }
}

bool has_exchange_type(const Json& file) {
    const auto type = file.find("type");
    return type != file.end() && type->is_string() &&
           type->get_ref<const std::string&>() == exchange_file_type.toStdString();
}

QString proposed_name(const Json& file) {
    const auto name = file.find("profile_name");
    if (name == file.end() || !name->is_string()) return unnamed_import;
    return QString::fromStdString(name->get<std::string>());
}

// The record must apply, and what it applies to must be writable again, or the imported
// profile could never be switched away from, saved or exported.
std::optional<Failure> refused_record(const Profile& data) {
    const QString prefix = QStringLiteral("Invalid profile data: ");
    Result<LiveState> live = live_state_from_record(data);
    if (!live) return Failure{prefix + live.error()};
    Result<Profile> written = record_from_live_state(live.value());
    if (!written) return Failure{prefix + written.error()};
    return std::nullopt;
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
    append_json_text(out, Json(exchange_file_type.toStdString()));
    out += ", \"profile_name\": ";
    append_json_text(out, Json(profile_name.toStdString()));
    out += ", \"data\": ";
    append_json_text(out, data);
    out += "}";
    return out;
}

std::optional<QString> write_exchange_file(const QString& path, const QString& profile_name,
                                           const Profile& data) {
    return write_file_atomically(path, exchange_text(profile_name, data));
}

Result<ExchangeFile> parse_exchange_file(const QByteArray& bytes) {
    Result<Json> file = parse_json(bytes);
    if (!file) return Failure{file.error()};
    if (!file.value().is_object() || !has_exchange_type(file.value())) {
        return Failure{not_an_exchange_file};
    }
    const auto data = file.value().find("data");
    if (data == file.value().end()) {
        return Failure{QStringLiteral("The file holds no profile (\"data\" is missing).")};
    }
    if (auto refusal = refused_record(*data)) return *refusal;
    return ExchangeFile{proposed_name(file.value()), std::move(*data)};
}

Result<ExchangeFile> read_exchange_file(const QString& path, qint64 max_bytes) {
    Result<QByteArray> bytes = read_bounded(path, max_bytes);
    if (!bytes) return Failure{bytes.error()};
    return parse_exchange_file(bytes.value());
}

QString unused_import_name(const QString& wanted, const ProfileTable& table,
                           const QString& current_name) {
    const auto free = [&](const QString& name) {
        return name != current_name && !table.contains(name);
    };
    if (free(wanted)) return wanted;
    const QString imported = wanted + QStringLiteral(" (Imported)");
    if (free(imported)) return imported;
    for (int n = 2;; ++n) {
        const QString name = wanted + QStringLiteral(" (Imported %1)").arg(n);
        if (free(name)) return name;
    }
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
