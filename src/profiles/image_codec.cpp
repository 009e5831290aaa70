/*
 * Converts between images and the Base64 PNG text that records store them as. Encoding writes the
 * image as PNG into a memory buffer and returns its Base64. Decoding keeps only Base64 characters,
 * checks the padding, decodes the bytes and reads them as a picture through a reader that refuses
 * a size it cannot read, or one beyond max_image_pixels, before any pixel is decoded.
 */
#include "profiles/image_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace trelvo {
namespace {

// A bound on bytes behind the one on pixels, for formats wider than four bytes a pixel.
constexpr int allocation_limit_mib = 256;

bool is_base64_char(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
           u == '/' || u == '=';
}

// Any other character, such as a line break or a space in wrapped text, is dropped rather than
// refused, so "QUJD\nRA==" becomes "QUJDRA==".
QByteArray base64_chars(const QString& text) {
    QByteArray kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (is_base64_char(c)) kept += static_cast<char>(c.unicode());
    }
    return kept;
}

// After d data characters the padding must bring the length to a multiple of four.
bool has_valid_padding(const QByteArray& chars) {
    // Example: in "QUJDRA==" the first '=' is at 6, 6 % 4 is 2, and the rest must be exactly "==";
    // a data length with remainder 1 never ends a valid text, and data after a '=' makes the tail
    // more than padding.
    const qsizetype data = chars.indexOf('=') < 0 ? chars.size() : chars.indexOf('=');
    const QByteArrayView padding = QByteArrayView(chars).sliced(data);
    switch (data % 4) {
        case 0: return padding.isEmpty();
        case 2: return padding == "==";
        case 3: return padding == "=";
        default: return false;
    }
}

Failure reader_failure(const QImageReader& reader) { return Failure{reader.errorString()}; }

std::optional<Failure> size_failure(const QSize& size) {
    if (!size.isValid()) return Failure{QStringLiteral("Image size cannot be read")};
    // Multiplied in 64 bits, so a size such as 70000x70000 cannot overflow int before the
    // comparison.
    if (qint64(size.width()) * size.height() <= max_image_pixels) return std::nullopt;
    return Failure{
        QStringLiteral("Image is too large: %1x%2").arg(size.width()).arg(size.height())};
}

Result<QImage> read_image(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocation_limit_mib);
    if (!reader.canRead()) return reader_failure(reader);
    // The size comes from the header, so an oversized picture is refused before its pixels are
    // allocated.
    if (auto failure = size_failure(reader.size())) return *failure;
    QImage image;
    if (!reader.read(&image)) return reader_failure(reader);
    return image;
}

}  // namespace

Result<QString> encode_image(const QImage& image) {
    if (image.isNull()) return Failure{QStringLiteral("Cannot encode an empty image")};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return Failure{writer.errorString()};
    // Base64 output is plain ASCII, so the Latin-1 conversion is exact.
    return QString::fromLatin1(buffer.data().toBase64());
}

Result<QByteArray> decode_base64(const QString& text) {
    const QByteArray chars = base64_chars(text);
    if (!has_valid_padding(chars)) return Failure{QStringLiteral("Incorrect Base64 padding")};
    return QByteArray::fromBase64(chars);
}

Result<QImage> decode_picture(const QByteArray& bytes) { return read_image(bytes); }

Result<QImage> decode_image(const QString& base64_str) {
    Result<QByteArray> bytes = decode_base64(base64_str);
    if (!bytes) return Failure{bytes.error()};
    return decode_picture(bytes.value());
}

}  // namespace trelvo
