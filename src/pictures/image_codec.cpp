#include "pictures/image_codec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include "pictures/png_rgba.h"

namespace trelvo {
namespace {

// A bound on bytes behind the one on pixels, for formats wider than four bytes a pixel.
constexpr int allocation_limit_mib = 256;

bool is_base64_char(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
           u == '/' || u == '=';
}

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

std::optional<Failure> size_failure(const QSize& size, qint64 max_pixels) {
    if (!size.isValid()) return Failure{QStringLiteral("Image size cannot be read")};
    if (qint64(size.width()) * size.height() <= max_pixels && size.width() <= max_image_side &&
        size.height() <= max_image_side) {
        return std::nullopt;
    }
    return Failure{
        QStringLiteral("Image is too large: %1x%2").arg(size.width()).arg(size.height())};
}

quint32 big_endian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3];
}

const QByteArray png_signature("\x89PNG\r\n\x1a\n", 8);

bool is_dropped_chunk(QByteArrayView type) {
    return type == "tEXt" || type == "zTXt" || type == "iTXt" || type == "iCCP";
}

// Calls chunk(type, at, length) for each whole chunk of a PNG, signature skipped, and returns
// where the whole chunks end; a chunk that declares more bytes than follow it is refused. Bytes
// too few to start a chunk are left to the decoder.
template <class Chunk>
Result<qsizetype> scan_png_chunks(const QByteArray& bytes, Chunk chunk) {
    qsizetype at = png_signature.size();
    while (bytes.size() - at >= 8) {
        const quint32 length = big_endian32(bytes.constData() + at);
        const QByteArrayView type(bytes.constData() + at + 4, 4);
        const qint64 present = bytes.size() - at - 12;
        if (qint64(length) > present) {
            return Failure{QStringLiteral("PNG chunk %1 declares %2 bytes, %3 are present")
                               .arg(QLatin1String(type.toByteArray()))
                               .arg(length)
                               .arg(std::max<qint64>(present, 0))};
        }
        chunk(type, at, length);
        at += 12 + qsizetype(length);
    }
    return at;
}

// The chunks of a PNG as far as they are whole, without the dropped ones.
Result<QByteArray> checked_png(const QByteArray& bytes) {
    QByteArray kept = png_signature;
    Result<qsizetype> end =
        scan_png_chunks(bytes, [&](QByteArrayView type, qsizetype at, quint32 length) {
            if (!is_dropped_chunk(type)) kept += QByteArrayView(bytes).sliced(at, 12 + length);
        });
    if (!end) return Failure{end.error()};
    return kept += QByteArrayView(bytes).sliced(end.value());
}

// A GIF is decoded onto its logical screen, which its first frame, the size the reader
// reports, may not fill.
QSize gif_canvas(const QByteArray& bytes) {
    if (bytes.size() < 10 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))) {
        return {};
    }
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData());
    return {u[6] | u[7] << 8, u[8] | u[9] << 8};
}

Result<QImage> read_image(const QByteArray& bytes, qint64 max_pixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(allocation_limit_mib);
    if (!reader.canRead()) return reader_failure(reader);
    if (auto failure = size_failure(reader.size(), max_pixels)) return *failure;
    if (auto failure = size_failure(reader.size().expandedTo(gif_canvas(bytes)), max_pixels))
        return *failure;
    QImage image;
    if (!reader.read(&image)) return reader_failure(reader);
    // The header may have told less than the decoder made.
    if (auto failure = size_failure(image.size(), max_pixels)) return *failure;
    return image;
}

}  // namespace

Result<QString> encode_image(const QImage& image) {
    if (image.isNull()) return Failure{QStringLiteral("Cannot encode an empty image")};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return Failure{writer.errorString()};
    return QString::fromLatin1(buffer.data().toBase64());
}

Result<QByteArray> decode_base64(const QString& text) {
    const QByteArray chars = base64_chars(text);
    if (!has_valid_padding(chars)) return Failure{QStringLiteral("Incorrect Base64 padding")};
    return QByteArray::fromBase64(chars);
}

Result<QImage> decode_picture(const QByteArray& bytes, qint64 max_pixels) {
    max_pixels = std::min(max_pixels, max_image_pixels);
    if (!bytes.startsWith(png_signature)) return read_image(bytes, max_pixels);
    Result<QByteArray> png = checked_png(bytes);
    if (!png) return Failure{png.error()};
    return read_image(png.value(), max_pixels);
}

Result<QImage> decode_rgba(const QByteArray& bytes, qint64 max_pixels) {
    if (bytes.startsWith(png_signature)) {
        // Checked in place: a copy without the dropped chunks would double what the file costs.
        Result<qsizetype> end = scan_png_chunks(bytes, [](QByteArrayView, qsizetype, quint32) {});
        if (!end) return Failure{end.error()};
        return decode_png_rgba(bytes, max_pixels, max_image_side);
    }
    Result<QImage> image = read_image(bytes, max_pixels);
    if (!image) return image;
    // In place where the depth allows: a second full-size copy would double the peak.
    return std::move(image.value()).convertToFormat(QImage::Format_RGBA8888);
}

Result<QImage> decode_image(const QString& base64_str, qint64 max_pixels) {
    Result<QByteArray> bytes = decode_base64(base64_str);
    if (!bytes) return Failure{bytes.error()};
    return decode_picture(bytes.value(), max_pixels);
}

}  // namespace trelvo
