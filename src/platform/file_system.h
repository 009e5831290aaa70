// The program's own files on the system's own calls (wide ones on Windows, the path's bytes on
// Linux): replacing them without ever writing through a link, and who may write in a folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>

namespace trelvo {

struct FileRead {
    enum Status { read, missing, unreadable };
    Status status = missing;
    QByteArray bytes;  ///< the whole file when read
    QString error;     ///< why it is unreadable
};

/// Reads the regular file at path (a link to one counts) of at most max_bytes. Anything else
/// there (a folder, a FIFO, a device) is unreadable and is not waited for: the file is
/// opened without blocking and its type checked on the open file. prepare, when given, is
/// called on the buffer before the bytes go into it (to advise the memory they land in).
FileRead read_regular(const QString& path, qint64 max_bytes,
                      void (*prepare)(void* data, std::size_t bytes) = nullptr);

/// What is at a path, a link itself and not what it points to.
enum class EntryKind { none, regular, link, folder, other };

/// The entry at path, links not followed.
EntryKind entry_kind(const QString& path);

/// Puts a new regular file holding bytes at path, atomically: the bytes go into a new file
/// beside it, reach the disk, and only then take path's place. Whatever was at path (a file,
/// a link, a dangling link) is replaced as an entry: a link's target is never opened, and on
/// any failure path stays as it was and no other file is left behind. On Linux a regular file
/// of the user's that was there gives the new one its permissions. On Windows a rename that another
/// program's hold on the file refuses (a virus scanner, a sync client) is tried again for about a
/// second. The failure's text on error.
std::optional<QString> replace_with_file(const QString& path, const QByteArray& bytes);

/// Moves the entry at from (a link itself, never its target) to to, which must name nothing.
std::optional<QString> move_entry(const QString& from, const QString& to);

/// A folder as the file calls can name it, and as the player reads it.
struct NamedFolder {
    QString path;   ///< a name every file call takes
    QString shown;  ///< the folder's own name, with what is no text replaced
};

/// The folder of the running executable, found from the bytes of its path (on Linux,
/// /proc/self/exe), so that a folder whose name is not text in the system's encoding (a
/// Latin-1 name under UTF-8) still holds the program's files: such a folder is opened once
/// and named through the descriptor the process keeps open for it.
NamedFolder executable_folder();

/// The folder at the native path (its bytes): its own name when that decodes and encodes
/// back the same, else the name of a descriptor kept open for it; empty when it cannot be
/// opened.
NamedFolder folder_from_native(const QByteArray& native);

/// The running executable's path as the system has it: its bytes on Linux, UTF-8 on Windows.
QByteArray executable_native_path();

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
