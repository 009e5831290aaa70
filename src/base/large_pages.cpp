#include "base/large_pages.h"

#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace trelvo {
namespace {

constexpr std::size_t large_page = std::size_t(2) << 20;
// Below this a picture is a few hundred small pages at most.
constexpr std::size_t worth_it = 4 * large_page;

}  // namespace

void prefer_large_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef __linux__
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + large_page - 1) & ~(large_page - 1);
    const std::uintptr_t end = (start + bytes) & ~(large_page - 1);
    // A refusal (no transparent large pages in this kernel) leaves ordinary pages.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
}

QImage large_image(int width, int height, QImage::Format format) {
#ifdef __linux__
    if (width > 0 && height > 0) {
        const auto bits = std::size_t(QImage::toPixelFormat(format).bitsPerPixel());
        // Whole 32-bit words a line, as QImage lays out its own.
        const std::size_t line = (std::size_t(width) * bits + 31) / 32 * 4;
        const std::size_t bytes = line * std::size_t(height);
        if (bytes >= worth_it && line <= std::size_t(INT32_MAX)) {
            const std::size_t rounded = (bytes + large_page - 1) / large_page * large_page;
            void* data = std::aligned_alloc(large_page, rounded);
            if (!data) return {};
            prefer_large_pages(data, rounded);
            return QImage(
                static_cast<uchar*>(data), width, height, qsizetype(line), format,
                [](void* p) { std::free(p); }, data);
        }
    }
#endif
    return QImage(width, height, format);
}

}  // namespace trelvo
