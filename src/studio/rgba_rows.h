// Rows of RGBA pixels as the resampler and the halving read them: premultiplied on the way in,
// and split between two threads when there are enough of them.
#pragma once

#include <QImage>
#include <cstdint>
#include <cstring>
#include <thread>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace trelvo::rgba_rows {

inline void premultiply_row(const std::uint8_t* in, std::uint8_t* out, int width) {
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        const unsigned a = in[3];
        // (c · 255 + 127) / 255 is c: most photos are opaque throughout.
        if (a == 255) {
            std::memcpy(out, in, 4);
            continue;
        }
        for (int c = 0; c < 3; ++c) out[c] = std::uint8_t((in[c] * a + 127) / 255);
        out[3] = std::uint8_t(a);
    }
}

/// Whether every pixel of the row has alpha 255, so that it is its own premultiplied form.
inline bool row_is_opaque(const std::uint8_t* p, int width) {
    int x = 0;
#ifdef __SSE2__
    const __m128i ones = _mm_set1_epi8(char(0xff));
    for (; x + 16 <= width; x += 16, p += 64) {
        const auto* v = reinterpret_cast<const __m128i*>(p);
        const __m128i all =
            _mm_and_si128(_mm_and_si128(_mm_loadu_si128(v), _mm_loadu_si128(v + 1)),
                          _mm_and_si128(_mm_loadu_si128(v + 2), _mm_loadu_si128(v + 3)));
        // Alpha is the last byte of each pixel: bits 3, 7, 11 and 15 of the mask.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(all, ones)) & 0x8888) != 0x8888) return false;
    }
#endif
    for (; x < width; ++x, p += 4)
        if (p[3] != 255) return false;
    return true;
}

/// Calls rows(from, to) for the halves of [0, n), the first half on a second thread when the
/// whole is worth it.
template <class Rows>
void split_rows(int n, bool worth_it, Rows rows) {
    if (!worth_it || n < 2) {
        rows(0, n);
        return;
    }
    std::thread first([&] { rows(0, n / 2); });
    rows(n / 2, n);
    first.join();
}

/// Below this many multiply-adds a second thread costs more than it saves.
constexpr double split_work = 4e6;

inline QImage as_rgba(const QImage& image) {
    return image.format() == QImage::Format_RGBA8888
               ? image
               : image.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace trelvo::rgba_rows
