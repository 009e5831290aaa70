// PNG decoded by libpng straight into 8-bit RGBA, one row at a time, so that a 16-bit or
// palette picture never exists in memory in a second, wider form.
#pragma once

#include <QByteArray>
#include <QImage>

#include "base/result.h"

namespace trelvo {

/// Every PNG pixel format as Format_RGBA8888: palettes and grey expanded, 16-bit channels
/// scaled to 8 with rounding, opaque alpha added where the file has none. The header's size is
/// checked against max_pixels and max_side before the image is allocated. Text and
/// colour-profile chunks are skipped unread.
Result<QImage> decode_png_rgba(const QByteArray& bytes, qint64 max_pixels, int max_side);

}  // namespace trelvo
