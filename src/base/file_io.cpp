/*
 * Implements the file helpers over the platform layer's entry_kind, read_regular,
 * replace_with_file and move_entry. entry_exists, link_at and keep_backup judge what is at a path
 * by its own kind, so a link counts as a link and is not followed.
 */
#include "base/file_io.h"

#include <QFile>
#include <QFileInfo>

#include "platform/file_system.h"
#include "platform/system_hints.h"

namespace trelvo {

FileRead read_regular_file(const QString& path, qint64 max_bytes) {
    return read_regular(path, max_bytes, prefer_large_pages);
}

std::optional<QString> write_file_atomically(const QString& path, const std::string& text) {
    std::optional<QString> error =
        replace_with_file(path, QByteArray::fromRawData(text.data(), qsizetype(text.size())));
    // A failure that came with empty text becomes "Unknown error", so a caller never shows a blank
    // reason.
    if (error && error->isEmpty()) return QStringLiteral("Unknown error");
    return error;
}

bool entry_exists(const QString& path) { return entry_kind(path) != EntryKind::none; }

QString backup_path_for(const QString& path) {
    QString candidate = path + QStringLiteral(".bak");
    // The first candidate is ".bak", not ".bak1": with x.bak and x.bak2 present, x.bak3 is
    // returned.
    for (int n = 2; entry_exists(candidate); ++n)
        candidate = path + QStringLiteral(".bak%1").arg(n);
    return candidate;
}

bool link_at(const QString& path) { return entry_kind(path) == EntryKind::link; }

std::string_view without_byte_order_mark(std::string_view text) {
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (text.starts_with(mark)) text.remove_prefix(mark.size());
    return text;
}

std::optional<QString> keep_backup(const QString& path, const QString& backup_path,
                                   qint64 copy_limit) {
    // Looked at as an entry: a link is never followed, so its target is neither read nor
    // copied; it moves as the link it is.
    if (entry_kind(path) == EntryKind::regular && QFileInfo(path).size() <= copy_limit) {
        QFile source(path);
        if (!source.copy(backup_path)) return source.errorString();
        return std::nullopt;
    }
    // A larger file, a link or any other kind of entry is renamed to backup_path rather than
    // copied.
    return move_entry(path, backup_path);
}

}  // namespace trelvo
