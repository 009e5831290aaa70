// Which folders the program uses, decided by how it was laid out on disk.
#pragma once

#include <QString>
#include <functional>
#include <optional>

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
    /// Why data_dir is not where the layout asks for it; empty when it is.
    QString note;
};

/// The rule: an installed program keeps its files in $XDG_CONFIG_HOME/trelvo (by default
/// $HOME/.config/trelvo), since it cannot write beside /usr/bin; any other copy keeps them
/// beside the executable, so that its folder carries them along.
ProgramFolders program_folders(const FolderInputs& in);

/// The rule applied to this process: its executable, environment and file system. Needs the
/// QCoreApplication.
ProgramFolders this_programs_folders();

/// Creates dir and any missing parent, each new one readable by its owner alone. Returns why
/// that failed, or nothing when dir is a folder afterwards.
std::optional<QString> make_private_folder(const QString& dir);

}  // namespace trelvo
