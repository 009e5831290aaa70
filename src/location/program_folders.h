// Which folders the program uses, decided by how it was laid out on disk.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/file_system.h"

namespace trelvo {

/// The name of the folder under the user's configuration folder that an installed program
/// keeps its files in.
inline constexpr const char* config_folder_name = "trelvo";
/// Where an installed program's resources lie, relative to the executable's folder.
inline constexpr const char* installed_resources = "../share/trelvo-crosshair";
/// The file whose presence tells a resource folder (the window icon).
inline constexpr const char* resource_marker = "logo.ico";

/// What the rule looks at, given from outside so that any layout can be posed to it.
struct FolderInputs {
    QString exe_dir;      // the executable's folder, absolute
    QString working_dir;  // absolute; resources are looked for there in a loose layout
    /// An environment variable's value; empty when unset.
    std::function<QString(const QString& name)> env;
    /// Whether a regular file is at the path.
    std::function<bool(const QString& path)> is_file;
    /// Whether a new file can be made in the folder now; every folder can when not given.
    std::function<bool(const QString& dir)> takes_files = {};
    /// Where a copy whose own folder takes no files keeps them instead; none when empty.
    QString per_user_dir = {};
    /// Whether anything is at the path; only asked of per_user_dir.
    std::function<bool(const QString& path)> exists = {};
};

enum class Layout {
    /// resources/ beside the executable: a copy in a folder of the player's own, or a build tree.
    own_folder,
    /// ../share/trelvo-crosshair/ beside the executable's folder: installed by a package.
    installed,
    /// The executable alone.
    loose,
};

struct ProgramFolders {
    Layout layout = Layout::loose;
    /// Holds the configuration, the settings and their backups.
    QString data_dir;
    /// Holds logo.ico.
    QString resource_dir;
    /// data_dir as the player reads it, where data_dir is a name the system gives for a
    /// folder whose own name is no text; empty when data_dir is that name itself.
    QString data_dir_shown;
    /// Why data_dir is not where the layout asks for it; empty when it is.
    QString note;
    /// Whether the files moved to the per-user folder, the program's own taking none.
    bool moved = false;
    /// The configuration and settings files to copy into data_dir before the start, each only
    /// when data_dir has none yet: a copy whose own folder cannot be written moves to the
    /// per-user folder with the profiles it already had.
    QStringList carried_files;
    /// Whether the player is told of the move now: the per-user folder is new, so this is the
    /// first start that keeps the files there.
    bool announce = false;
};

/// The rule: an installed program keeps its files in $XDG_CONFIG_HOME/trelvo (by default
/// $HOME/.config/trelvo), since it cannot write beside /usr/bin; any other copy keeps them
/// beside the executable, so that its folder carries them along, unless that folder takes no
/// files (unzipped into Program Files, or guarded against changes) and the system has a
/// per-user folder: then they are kept there, and the copy's configuration and settings
/// files go with them the first time.
ProgramFolders program_folders(const FolderInputs& in);

/// The rule applied to this process: its executable, environment and file system. Needs the
/// QCoreApplication.
ProgramFolders this_programs_folders();

/// Why the folder must not hold the player's files, in the player's words, with the folder
/// named as shown: it belongs to another user, every user may write in it, or a group other
/// than the user's own primary group may (a group of the user's alone, as Debian gives every
/// user, is fine). None when it may, as ssh judges its own folder.
std::optional<QString> unsafe_folder_reason(const FolderAccess& folder, const UserIds& user,
                                            const QString& shown);

/// The rule for the folder dir on this system; none where the system keeps no owner and mode
/// for folders, or where dir is no folder (making it fails then, with its own reason).
std::optional<QString> files_folder_refusal(const QString& dir, const QString& shown);

/// Creates dir and any missing parent, each new one readable by its owner alone. Returns why
/// that failed, or nothing when dir is a folder afterwards.
std::optional<QString> make_private_folder(const QString& dir);

}  // namespace trelvo
