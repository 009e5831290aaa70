// Custom images as Base64 text of a PNG file.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "base/result.h"

namespace trelvo {

/// Pictures with more pixels than this are refused: before they are decoded where the header
/// tells, and in any case once decoded.
inline constexpr qint64 max_image_pixels = 4096LL * 4096LL;

/// The longest side PNG (libpng) writes; a longer picture could not be written back.
inline constexpr int max_image_side = 1000000;

/// PNG in memory, Base64 with the standard alphabet and padding, no line breaks.
Result<QString> encode_image(const QImage& image);

/// max_pixels, at most max_image_pixels, lowers the pixel bound for one call.
/// Skips characters outside the Base64 alphabet, fails on wrong padding, then decodes the
/// bytes as a picture of any format the image library knows, keeping its size and format.
Result<QImage> decode_image(const QString& base64_str, qint64 max_pixels = max_image_pixels);

/// The picture step of decode_image alone: bytes of any format the image library knows. A
/// picture is accepted only when encode_image can write it back. PNG chunks that declare more
/// bytes than there are are refused before anything is allocated for them; text and colour
/// profile chunks are dropped unread (they hold no pixels, and their compressed forms could
/// unpack to any size).
Result<QImage> decode_picture(const QByteArray& bytes, qint64 max_pixels = max_image_pixels);

/// A picture file as Format_RGBA8888, costing little more than the file and its pixels in that
/// form: a PNG is checked chunk by chunk as decode_picture does and decoded row by row into
/// 8-bit RGBA (16-bit channels scaled with rounding); other formats are decoded by the image
/// library and converted in place where the depth allows. max_pixels is not capped here.
Result<QImage> decode_rgba(const QByteArray& bytes, qint64 max_pixels);

/// The Base64 step of decode_image alone.
Result<QByteArray> decode_base64(const QString& text);

}  // namespace trelvo
