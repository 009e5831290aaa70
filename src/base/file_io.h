// Reading and replacing the program's files: bounded reads that never block, atomic writes
// that reach the disk, and backups of a file about to be replaced.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace trelvo {

/// Files larger than this are not read.
inline constexpr qint64 max_file_bytes = 256LL << 20;

/// A backup copies a file up to this size; a larger one is moved aside instead, so that no
/// save spends long copying on the UI thread.
inline constexpr qint64 max_backup_copy_bytes = 1LL << 20;

/// Reads the regular file at path (a link to one counts) of at most max_bytes. Anything else
/// there (a folder, a FIFO, a device) is unreadable and is not waited for: the file is
/// opened without blocking and its type checked on the open file.
FileRead read_regular_file(const QString& path, qint64 max_bytes = max_file_bytes);

/// Writes text to path atomically: the old file stays whole on any failure, and the new one
/// replaces it only once it has reached the disk (a failed flush is an error). A link at path
/// is replaced by the new file; nothing is ever written through it. The failure's own text on
/// error.
std::optional<QString> write_file_atomically(const QString& path, const std::string& text);

/// The first of path + ".bak", ".bak2", ".bak3", ... that names nothing yet.
QString backup_path_for(const QString& path);

/// Keeps what is at path under backup_path: a copy of a regular file of at most copy_limit
/// bytes; any other entry (a larger file, a link of any kind, a FIFO) is moved there as it is,
/// so that nothing is read through a link and a huge file costs a rename. The failure's text
/// on error.
std::optional<QString> keep_backup(const QString& path, const QString& backup_path,
                                   qint64 copy_limit);

/// True when anything, even a dangling link, is at path.
bool entry_exists(const QString& path);

/// True when a link (dangling or not) is at path itself.
bool link_at(const QString& path);

/// text without a UTF-8 byte-order mark at its start, as some editors write one.
std::string_view without_byte_order_mark(std::string_view text);

}  // namespace trelvo
