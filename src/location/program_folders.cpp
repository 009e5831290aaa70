#include "location/program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace trelvo {
namespace {

// The base-dir rules take only absolute paths; a relative one is ignored, not resolved
// against wherever the program happened to be started. Qt counts ":/..." (its resources) as
// absolute; no folder of the environment is one.
bool absolute(const QString& path) {
    return !path.isEmpty() && !path.startsWith(QLatin1Char(':')) && QDir::isAbsolutePath(path);
}

QString joined(const QString& dir, const QString& relative) {
    return QDir::cleanPath(dir + QLatin1Char('/') + relative);
}

// $XDG_CONFIG_HOME/trelvo, else $HOME/.config/trelvo; empty when neither names a folder.
QString user_config_dir(const FolderInputs& in) {
    const QString xdg = in.env(QStringLiteral("XDG_CONFIG_HOME"));
    if (absolute(xdg)) return joined(xdg, QLatin1String(config_folder_name));
    const QString home = in.env(QStringLiteral("HOME"));
    if (absolute(home))
        return joined(home, QStringLiteral(".config/") + QLatin1String(config_folder_name));
    return {};
}

// Where the layout on disk puts the files.
ProgramFolders layout_folders(const FolderInputs& in) {
    const QString exe_dir = QDir::cleanPath(in.exe_dir);
    const QString beside = joined(exe_dir, QStringLiteral("resources"));
    const QString shared = joined(exe_dir, QLatin1String(installed_resources));
    const QString marker = QLatin1String(resource_marker);

    // A folder that carries its own resources is a whole copy of the program, and its files
    // travel with it; this also keeps every build tree out of the player's own folders.
    if (in.is_file(joined(beside, marker)))
        return {.layout = Layout::own_folder, .data_dir = exe_dir, .resource_dir = beside};
    if (in.is_file(joined(shared, marker))) {
        ProgramFolders installed{.layout = Layout::installed, .resource_dir = shared};
        installed.data_dir = user_config_dir(in);
        if (installed.data_dir.isEmpty()) {
            // Nowhere of the user's own to write to; the folder of the executable at least
            // never reads a stray file from the working directory, and a save then says why
            // it failed.
            installed.data_dir = exe_dir;
            installed.note =
                QStringLiteral("neither XDG_CONFIG_HOME nor HOME names an absolute folder");
        }
        return installed;
    }
    return {.layout = Layout::loose,
            .data_dir = exe_dir,
            .resource_dir = QDir::cleanPath(in.working_dir)};
}

// A copy of the program's own whose folder takes no files keeps them in the per-user folder.
ProgramFolders moved_if_unwritable(ProgramFolders folders, const FolderInputs& in) {
    if (in.per_user_dir.isEmpty() || !in.takes_files || in.takes_files(folders.data_dir))
        return folders;
    const QString from = folders.data_dir;
    folders.data_dir = QDir::cleanPath(in.per_user_dir);
    folders.note = QStringLiteral("the program's own folder %1 cannot be written to")
                       .arg(QDir::toNativeSeparators(from));
    for (const char* name : {"trelvo_config.json", "trelvo_settings.json"}) {
        const QString source = joined(from, QLatin1String(name));
        if (in.is_file(source) && !in.is_file(joined(folders.data_dir, QLatin1String(name))))
            folders.carried_files << source;
    }
    folders.moved = true;
    folders.announce = !in.exists || !in.exists(folders.data_dir);
    return folders;
}

}  // namespace

ProgramFolders program_folders(const FolderInputs& in) {
    ProgramFolders folders = layout_folders(in);
    if (folders.layout == Layout::installed) return folders;
    return moved_if_unwritable(std::move(folders), in);
}

ProgramFolders this_programs_folders() {
    const auto is_file = [](const QString& path) { return QFileInfo(path).isFile(); };
    const NamedFolder exe_dir = executable_folder();
    ProgramFolders folders = program_folders({
        .exe_dir = exe_dir.path.isEmpty() ? QCoreApplication::applicationDirPath() : exe_dir.path,
        .working_dir = QDir::currentPath(),
        .env =
            [](const QString& name) {
                return qEnvironmentVariable(name.toLocal8Bit().constData());
            },
        .is_file = is_file,
        .takes_files = folder_takes_files,
        .per_user_dir = per_user_files_folder(),
        .exists = [](const QString& path) { return QFileInfo::exists(path); },
    });
    if (exe_dir.path != exe_dir.shown && folders.data_dir == QDir::cleanPath(exe_dir.path))
        folders.data_dir_shown = exe_dir.shown;
    return folders;
}

std::optional<QString> unsafe_folder_reason(const FolderAccess& folder, const UserIds& user,
                                            const QString& shown) {
    const QString where = QDir::toNativeSeparators(shown);
    if (folder.owner != user.uid) {
        return QStringLiteral(
                   "The folder %1 belongs to another user of this computer, who could read or "
                   "change your files there, so your profiles and settings are not saved in it.")
            .arg(where);
    }
    if (folder.mode & 0002) {
        return QStringLiteral(
                   "Every user of this computer may write in the folder %1, so your profiles "
                   "and settings are not saved in it. Make it yours alone (chmod 700) to save "
                   "there.")
            .arg(where);
    }
    if ((folder.mode & 0020) && folder.group != user.primary_gid) {
        return QStringLiteral(
                   "Other users of this computer (the folder's group) may write in the folder "
                   "%1, so your profiles and settings are not saved in it. Make it yours alone "
                   "(chmod 700) to save there.")
            .arg(where);
    }
    return std::nullopt;
}

std::optional<QString> files_folder_refusal(const QString& dir, const QString& shown) {
    const std::optional<FolderAccess> access = folder_access(dir);
    if (!access) return std::nullopt;
    return unsafe_folder_reason(*access, current_user(), shown);
}

std::optional<QString> make_private_folder(const QString& dir) {
    const QString target = QDir::cleanPath(dir);
    if (QFileInfo(target).isDir()) return std::nullopt;

    // The missing folders, outermost first; those that exist keep their permissions.
    QStringList missing;
    for (QString at = target; !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.prepend(at);
        if (QFileInfo(at).path() == at) break;
    }
    const auto owner_only =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (const QString& folder : missing) {
        errno = 0;
        if (QDir().mkdir(folder, owner_only)) continue;
        const int error = errno;
        if (QFileInfo(folder).isDir()) continue;  // made by someone else meanwhile
        QString why = QStringLiteral("cannot create the folder ") + folder;
        if (error != 0) why += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
        return why;
    }
    if (!QFileInfo(target).isDir()) return target + QStringLiteral(" exists and is not a folder");
    return std::nullopt;
}

}  // namespace trelvo
