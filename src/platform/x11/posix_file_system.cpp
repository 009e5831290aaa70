#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_system.h"

namespace trelvo {
namespace {

QString os_error(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The descriptor is closed on every path out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

int sync_fd(int fd) {
    int result;
    do result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    return result;
}

bool write_all(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// A new file beside path, made here and nowhere else (O_EXCL, never through a link), with the
// mode the umask gives a new file.
int create_temporary(const QByteArray& path, QByteArray& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd =
            ::open(temp.constData(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The failure's text, the temporary file removed.
QString failed(const QByteArray& temp, const QString& what, int code) {
    ::unlink(temp.constData());
    return what + os_error(code);
}

FileRead unreadable(const QString& error) { return {FileRead::unreadable, {}, error}; }

QString too_large(qint64 max_bytes) {
    return QStringLiteral("The file is larger than %1 bytes").arg(max_bytes);
}

}  // namespace

FileRead read_regular(const QString& path, qint64 max_bytes, void (*prepare)(void*, std::size_t)) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const Descriptor file{
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return unreadable(os_error(errno));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return unreadable(os_error(errno));
    if (!S_ISREG(info.st_mode)) return unreadable(QStringLiteral("Not a regular file"));
    if (info.st_size > max_bytes) return unreadable(too_large(max_bytes));
    // A byte over the size the file had, so that the read which finds its end needs no larger
    // buffer: moving a large one would also lose what prepare advised for it.
    QByteArray bytes(qsizetype(std::min<qint64>(max_bytes + 1, info.st_size + 1)),
                     Qt::Uninitialized);
    if (prepare) prepare(bytes.data(), std::size_t(bytes.size()));
    qint64 have = 0;
    // The file may change while it is read: read to its end, but never past the bound.
    for (;;) {
        if (have == bytes.size()) {
            if (have >= max_bytes + 1) return unreadable(too_large(max_bytes));
            bytes.resize(qsizetype(std::min<qint64>(max_bytes + 1, have + 65536)));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return unreadable(os_error(errno));
        if (n == 0) break;
        have += n;
    }
    if (have > max_bytes) return unreadable(too_large(max_bytes));
    bytes.truncate(qsizetype(have));
    return {FileRead::read, std::move(bytes), {}};
}

EntryKind entry_kind(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return EntryKind::none;
    if (S_ISLNK(info.st_mode)) return EntryKind::link;
    if (S_ISREG(info.st_mode)) return EntryKind::regular;
    if (S_ISDIR(info.st_mode)) return EntryKind::folder;
    return EntryKind::other;
}

std::optional<QString> replace_with_file(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    if (::lstat(target.constData(), &old) == 0 && S_ISDIR(old.st_mode))
        return QStringLiteral("%1 is a folder").arg(path);
    QByteArray temp;
    const Descriptor file{create_temporary(target, temp)};
    if (file.fd < 0)
        return QStringLiteral("Could not create a file beside %1: %2").arg(path, os_error(errno));
    // A regular file of the user's own keeps its permissions; a link's target is never asked.
    if (S_ISREG(old.st_mode) && old.st_uid == ::geteuid()) ::fchmod(file.fd, old.st_mode & 07777);
    if (!write_all(file.fd, bytes))
        return failed(temp, QStringLiteral("Could not write the file: "), errno);
    // A file that did not reach the disk must not replace the old one.
    if (sync_fd(file.fd) != 0)
        return failed(temp, QStringLiteral("Could not flush the file to the disk: "), errno);
    // rename() replaces the entry itself: a link there is replaced, its target untouched.
    if (::rename(temp.constData(), target.constData()) != 0)
        return failed(temp, QStringLiteral("Could not replace %1: ").arg(path), errno);
    // The rename itself reaches the disk with its folder.
    const Descriptor folder{::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd >= 0) sync_fd(folder.fd);
    return std::nullopt;
}

std::optional<QString> move_entry(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from), dest = QFile::encodeName(to);
    // Never over an entry that appeared meanwhile.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, dest.constData(), RENAME_NOREPLACE) ==
        0)
        return std::nullopt;
    if (errno != EINVAL && errno != ENOSYS) return os_error(errno);
    // A file system without the flag: the check and the rename are two steps there.
    struct stat taken {};
    if (::lstat(dest.constData(), &taken) == 0) return QStringLiteral("%1 exists already").arg(to);
    if (::rename(source.constData(), dest.constData()) != 0) return os_error(errno);
    return std::nullopt;
}

std::optional<FolderAccess> folder_access(const QString& dir) {
    struct stat info {};
    if (::stat(QFile::encodeName(dir).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return FolderAccess{unsigned(info.st_uid), unsigned(info.st_gid),
                        unsigned(info.st_mode & 07777)};
}

UserIds current_user() { return {unsigned(::geteuid()), unsigned(::getegid())}; }

bool folder_takes_files(const QString& dir) {
    return ::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0;
}

QString per_user_files_folder() { return {}; }

QByteArray executable_native_path() {
    QByteArray bytes(4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", bytes.data(), size_t(bytes.size()));
        if (n < 0) return {};
        if (n < bytes.size()) {
            bytes.truncate(n);
            return bytes;
        }
        bytes.resize(bytes.size() * 2);
    }
}

NamedFolder folder_from_native(const QByteArray& native) {
    const QString decoded = QFile::decodeName(native);
    if (QFile::encodeName(decoded) == native) return {decoded, decoded};
    // Qt's file calls take text; this name is none. The kernel names an open folder by its
    // descriptor too, and that name is plain ASCII. Kept open for the life of the process,
    // never handed to a child.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    return {QStringLiteral("/proc/self/fd/%1").arg(fd), decoded};
}

NamedFolder executable_folder() {
    const QByteArray exe = executable_native_path();
    const qsizetype slash = exe.lastIndexOf('/');
    if (slash < 0) return {};
    return folder_from_native(slash == 0 ? QByteArray("/") : exe.left(slash));
}

}  // namespace trelvo
