// Replacing the program's own files in their folder without ever writing through a link, on
// the system's own calls (wide ones on Windows, the path's bytes on Linux).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace trelvo {

/// What is at a path, a link itself and not what it points to.
enum class EntryKind { none, regular, link, folder, other };

/// The entry at path, links not followed.
EntryKind entry_kind(const QString& path);

/// Puts a new regular file holding bytes at path, atomically: the bytes go into a new file
/// beside it, reach the disk, and only then take path's place. Whatever was at path (a file,
/// a link, a dangling link) is replaced as an entry: a link's target is never opened, and on
/// any failure path stays as it was and no other file is left behind. A regular file that
/// was there gives the new one its permissions. On Windows a rename that another program's
/// hold on the file refuses (a virus scanner, a sync client) is tried again for about a
/// second. The failure's text on error.
std::optional<QString> replace_with_file(const QString& path, const QByteArray& bytes);

/// Moves the entry at from (a link itself, never its target) to to, which must name nothing.
std::optional<QString> move_entry(const QString& from, const QString& to);

}  // namespace trelvo
