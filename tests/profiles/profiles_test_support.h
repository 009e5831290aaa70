// Small helpers shared by the profile tests: pictures, crafted PNG bytes and file access.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <string>

#include "profiles/profile.h"
#include "source_tree.h"

namespace trelvo::test {

/// Every pixel differs from its neighbours, alpha included, so a lost or swapped channel shows.
inline QImage pattern_image(QSize size, QImage::Format format = QImage::Format_RGBA8888) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(
                x, y, qRgba(x * 37 % 256, y * 53 % 256, (x + y) * 11 % 256, 255 - (x * y) % 200));
        }
    }
    return image.convertToFormat(format);
}

/// A palette picture; PNG keeps it as a palette, so it reads back as Format_Indexed8.
inline QImage palette_image(QSize size) {
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 200, 0), qRgb(20, 40, 250)});
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, (x + 2 * y) % 4);
    }
    return image;
}

inline QByteArray big_endian(quint32 n) {
    QByteArray bytes(4, '\0');
    qToBigEndian(n, bytes.data());
    return bytes;
}

inline quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray png_chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return big_endian(quint32(data.size())) + body + big_endian(crc32(body));
}

/// A well-formed PNG start whose header declares width x height RGBA pixels, followed by a
/// few bytes of pixel data: only a reader that trusts the header would allocate the picture.
inline QByteArray png_declaring(quint32 width, quint32 height) {
    const QByteArray header =
        big_endian(width) + big_endian(height) + QByteArray("\x08\x06\0\0\0", 5);
    const QByteArray empty_zlib("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
           png_chunk("IDAT", empty_zlib) + png_chunk("IEND", {});
}

inline QString base64_of(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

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

inline QStringList names_of(const ProfileTable& table) {
    QStringList names;
    for (const auto& entry : table) names << entry.first;
    return names;
}

inline std::string data_file(const char* name) {
    return read_bytes(test::source_dir() + QStringLiteral("/tests/data/profiles/") +
                      QLatin1String(name));
}

}  // namespace trelvo::test
