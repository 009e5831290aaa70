// PNG files written byte by byte, for pixel formats and sizes the image library does not write.
#pragma once

#include <QByteArray>
#include <QtEndian>
#include <array>

namespace trelvo::test {

inline quint32 png_crc(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (char b : bytes) c = table[(c ^ quint8(b)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

inline QByteArray be32(quint32 v) {
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

inline QByteArray png_chunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    return be32(quint32(data.size())) + body + be32(png_crc(body));
}

/// A PNG of the given header whose rows (each with its filter byte) are raw_rows.
inline QByteArray png_file(quint32 width, quint32 height, int bit_depth, int colour_type,
                           const QByteArray& raw_rows) {
    QByteArray header = be32(width) + be32(height);
    header += char(bit_depth);
    header += char(colour_type);
    header += QByteArray(3, '\0');  // deflate, adaptive filters, no interlace
    // qCompress puts the length in front of a zlib stream, which is what IDAT holds.
    const QByteArray zlib = qCompress(raw_rows, 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
           png_chunk("IDAT", zlib) + png_chunk("IEND", {});
}

}  // namespace trelvo::test
