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

}  // namespace

ProgramFolders program_folders(const FolderInputs& in) {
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

ProgramFolders this_programs_folders() {
    return program_folders({
        .exe_dir = QCoreApplication::applicationDirPath(),
        .working_dir = QDir::currentPath(),
        .env =
            [](const QString& name) {
                return qEnvironmentVariable(name.toLocal8Bit().constData());
            },
        .is_file = [](const QString& path) { return QFileInfo(path).isFile(); },
    });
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
