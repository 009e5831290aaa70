#include "profiles/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "profiles/large_pages.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trelvo {
namespace {

FileRead unreadable(const QString& error) { return {FileRead::unreadable, {}, error}; }

QString too_large(qint64 max_bytes) {
    return QStringLiteral("The file is larger than %1 bytes").arg(max_bytes);
}

#ifdef _WIN32
FileRead read_regular(const QString& path, qint64 max_bytes) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    if (!info.isFile()) return unreadable(QStringLiteral("Not a regular file"));
    if (info.size() > max_bytes) return unreadable(too_large(max_bytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return unreadable(file.errorString());
    FileRead result{FileRead::read, file.read(max_bytes + 1), {}};
    if (result.bytes.size() > max_bytes) return unreadable(too_large(max_bytes));
    return result;
}
#else
QString os_error(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The descriptor is closed on every path out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

FileRead read_regular(const QString& path, qint64 max_bytes) {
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
    // buffer: moving a large one would also split its large pages.
    QByteArray bytes(qsizetype(std::min<qint64>(max_bytes + 1, info.st_size + 1)),
                     Qt::Uninitialized);
    prefer_large_pages(bytes.data(), std::size_t(bytes.size()));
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
#endif

}  // namespace

FileRead read_regular_file(const QString& path, qint64 max_bytes) {
    return read_regular(path, max_bytes);
}

std::optional<QString> write_file_atomically(const QString& path, const std::string& text) {
    std::optional<QString> error =
        replace_with_file(path, QByteArray::fromRawData(text.data(), qsizetype(text.size())));
    if (error && error->isEmpty()) return QStringLiteral("Unknown error");
    return error;
}

bool entry_exists(const QString& path) { return entry_kind(path) != EntryKind::none; }

QString backup_path_for(const QString& path) {
    QString candidate = path + QStringLiteral(".bak");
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
    return move_entry(path, backup_path);
}

}  // namespace trelvo
