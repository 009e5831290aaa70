// The PNG decoder of builds without libpng (the Windows build links Qt's own copy, whose
// headers it does not install): the image library's reader, with the same checks on the
// header before anything is allocated, converted to RGBA in place where the depth allows.
#include <QBuffer>
#include <QImageReader>
#include <algorithm>

#include "pictures/png_rgba.h"

namespace trelvo {

Result<QImage> decode_png_rgba(const QByteArray& bytes, qint64 max_pixels, int max_side) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // A 16-bit picture at the pixel bound, as the reader holds it.
    reader.setAllocationLimit(
        static_cast<int>(std::min<qint64>(max_pixels * 8 / (1 << 20) + 1, 1 << 30)));
    const QSize size = reader.size();
    if (!size.isValid()) return Failure{reader.errorString()};
    if (size.width() > max_side || size.height() > max_side ||
        static_cast<qint64>(size.width()) * size.height() > max_pixels)
        return Failure{QStringLiteral("The picture is %1 × %2 pixels, more than allowed")
                           .arg(size.width())
                           .arg(size.height())};
    QImage image;
    if (!reader.read(&image)) return Failure{reader.errorString()};
    return std::move(image).convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace trelvo
