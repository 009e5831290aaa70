// File access shared by the settings tests.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <string>

#include "base/json_scan.h"
#include "settings/settings_text.h"

namespace trelvo::test {

inline std::string read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

inline bool write_bytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

/// Every entry of a folder, hidden ones and temporary files included, by name.
inline QStringList entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                               QDir::NoDotAndDotDot);
}

/// A kept member whose name was written in the program's own escaped form.
inline UnknownMember kept(const QString& name, std::string value) {
    std::string literal;
    append_json_string(literal, name);
    return {name, std::move(value), std::move(literal)};
}

}  // namespace trelvo::test
