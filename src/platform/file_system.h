// The program's own files on the system's own calls (wide ones on Windows, the path's bytes on
// Linux): replacing them without ever writing through a link, and who may write in a folder.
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
/// any failure path stays as it was and no other file is left behind. On Linux a regular file
/// of the user's that was there gives the new one its permissions. On Windows a rename that another program's
/// hold on the file refuses (a virus scanner, a sync client) is tried again for about a
/// second. The failure's text on error.
std::optional<QString> replace_with_file(const QString& path, const QByteArray& bytes);

/// Moves the entry at from (a link itself, never its target) to to, which must name nothing.
std::optional<QString> move_entry(const QString& from, const QString& to);

/// Who may write in a folder, where the system keeps an owner and a mode for it (Linux).
struct FolderAccess {
    unsigned owner = 0;  ///< user id
    unsigned group = 0;  ///< group id
    unsigned mode = 0;   ///< permission bits
};

/// The user the program runs as.
struct UserIds {
    unsigned uid = 0;
    unsigned primary_gid = 0;
};

/// The folder dir's owner and mode, links followed; none when dir is not a folder or where
/// the system has none (Windows, whose folders are guarded by the lists they inherit).
std::optional<FolderAccess> folder_access(const QString& dir);
UserIds current_user();

/// Whether a new file can be made in the folder dir now (one is made and removed).
bool folder_takes_files(const QString& dir);

/// The per-user folder that keeps the files of a copy whose own folder takes none
/// (%LOCALAPPDATA%\Trelvo Crosshair on Windows); empty where there is none (Linux, whose
/// installed layout has its own).
QString per_user_files_folder();

}  // namespace trelvo
