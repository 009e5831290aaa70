// The Qt side of the Windows core's file calls.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/file_system.h"
#include "platform/win32/win32_files.h"

namespace trelvo {
namespace {

// Backslashes are put in before the path goes to the wide Win32 calls.
std::wstring wide(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

// Nothing from the core means success and stays nothing; an error text is only converted.
std::optional<QString> text(const std::optional<std::wstring>& error) {
    if (!error) return std::nullopt;
    return QString::fromStdWString(*error);
}

FileRead unreadable(const QString& error) { return {FileRead::unreadable, {}, error}; }

QString too_large(qint64 max_bytes) {
    return QStringLiteral("The file is larger than %1 bytes").arg(max_bytes);
}

}  // namespace

// A path that does not exist gives a default FileRead, not an unreadable one. A folder, or a file
// over max_bytes by its listed size, is refused before it is opened.
FileRead read_regular(const QString& path, qint64 max_bytes, void (*)(void*, std::size_t)) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    if (!info.isFile()) return unreadable(QStringLiteral("Not a regular file"));
    if (info.size() > max_bytes) return unreadable(too_large(max_bytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return unreadable(file.errorString());
    // Asks for one byte past the limit because the file may have grown since the size check. For
    // example, with max_bytes 100 and a file grown to 150, 101 bytes come back and the read is
    // refused.
    FileRead result{FileRead::read, file.read(max_bytes + 1), {}};
    if (result.bytes.size() > max_bytes) return unreadable(too_large(max_bytes));
    return result;
}

// The entry is classified as itself, so a link is reported as a link, never as what it points to.
EntryKind entry_kind(const QString& path) {
    switch (win32::entry_at(wide(path))) {
        case win32::Entry::none: return EntryKind::none;
        case win32::Entry::regular: return EntryKind::regular;
        case win32::Entry::link: return EntryKind::link;
        case win32::Entry::folder: return EntryKind::folder;
        case win32::Entry::other: return EntryKind::other;
    }
    // Reached only for a value outside the enum's named cases.
    return EntryKind::other;
}

std::optional<QString> replace_with_file(const QString& path, const QByteArray& bytes) {
    return text(
        win32::replace_file(wide(path), std::string_view(bytes.constData(), size_t(bytes.size()))));
}

std::optional<QString> move_entry(const QString& from, const QString& to) {
    return text(win32::move_entry(wide(from), wide(to)));
}

std::optional<FolderAccess> folder_access(const QString&) { return std::nullopt; }

UserIds current_user() { return {}; }

bool folder_takes_files(const QString& dir) { return win32::folder_takes_files(wide(dir)); }

NamedFolder executable_folder() {
    // Windows names files in UTF-16: every path is text.
    const QString dir = QCoreApplication::applicationDirPath();
    // The display name and the path are the same string, since a Windows path never needs a
    // separate native form.
    return {dir, dir};
}

// The bytes are read as UTF-8, the encoding that executable_native_path writes.
NamedFolder folder_from_native(const QByteArray& native) {
    const QString dir = QString::fromUtf8(native);
    return {dir, dir};
}

QByteArray executable_native_path() { return QCoreApplication::applicationFilePath().toUtf8(); }

// Empty when Windows gives no local application data folder. Otherwise the folder is put in '/'
// form before the program's own folder name is added.
QString per_user_files_folder() {
    const std::optional<std::wstring> base = win32::local_app_data();
    if (!base) return {};
    return QDir::fromNativeSeparators(QString::fromStdWString(*base)) +
           QStringLiteral("/Trelvo Crosshair");
}

}  // namespace trelvo
