#include "base/large_pages.h"

#include <cstdint>

#include "platform/system_hints.h"

namespace trelvo {

QImage large_image(int width, int height, QImage::Format format) {
    const std::size_t large_page = large_page_size();
    if (large_page > 0 && width > 0 && height > 0) {
        const auto bits = std::size_t(QImage::toPixelFormat(format).bitsPerPixel());
        // Whole 32-bit words a line, as QImage lays out its own.
        const std::size_t line = (std::size_t(width) * bits + 31) / 32 * 4;
        const std::size_t bytes = line * std::size_t(height);
        // Below this a picture is a few hundred small pages at most.
        const std::size_t worth_it = 4 * large_page;
        if (bytes >= worth_it && line <= std::size_t(INT32_MAX)) {
            const std::size_t rounded = (bytes + large_page - 1) / large_page * large_page;
            void* data = allocate_large_pages(rounded);
            if (!data) return {};
            return QImage(
                static_cast<uchar*>(data), width, height, qsizetype(line), format,
                [](void* p) { release_large_pages(p); }, data);
        }
    }
    return QImage(width, height, format);
}

}  // namespace trelvo
