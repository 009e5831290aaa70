/*
 * Shrinks a picture to half its width and height by averaging each 2 × 2 block of premultiplied
 * pixels. Each output row reads two source rows. Those rows come either straight from the image
 * or, when they are straight alpha and not opaque, from a per-range buffer they were premultiplied
 * into. An SSE2 loop makes two output pixels at a time and a scalar loop finishes the row.
 */
#include "studio/halved.h"

#include <cstdint>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "base/large_pages.h"
#include "studio/rgba_rows.h"

namespace trelvo {

using namespace rgba_rows;

QImage halved(const QImage& image) {
    const bool premultiplied_in = image.format() == QImage::Format_RGBA8888_Premultiplied;
    const QImage src = premultiplied_in ? image : as_rgba(image);
    const int w = src.width() / 2, h = src.height() / 2;
    // An image one pixel wide or high has no full 2 × 2 block and gives a null image, as does a
    // failed allocation just below.
    if (w == 0 || h == 0) return {};
    QImage out = large_image(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (out.isNull()) return {};
    split_rows(h, double(w) * h * 4 > split_work, [&](int from, int to) {
        // Two buffers of 2w pixels (8w bytes) each, one per source row, owned by this range of
        // rows; none are needed when the input is already premultiplied.
        std::vector<std::uint8_t> buffers(premultiplied_in ? 0 : std::size_t(w) * 16);
        for (int y = from; y < to; ++y) {
            const std::uint8_t* rows[2];
            for (int k = 0; k < 2; ++k) {
                rows[k] = src.constScanLine(2 * y + k);
                // An opaque row is the same premultiplied or not, so it is read in place.
                if (premultiplied_in || row_is_opaque(rows[k], 2 * w)) continue;
                std::uint8_t* buffer = buffers.data() + std::size_t(k) * w * 8;
                premultiply_row(rows[k], buffer, 2 * w);
                rows[k] = buffer;
            }
            std::uint8_t* o = out.scanLine(y);
            int x = 0;
#ifdef __SSE2__
            // Two output pixels from four of each row: the rows added in 16-bit lanes, then
            // each pixel to its neighbour, + 2 and / 4.
            const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
            for (; x + 2 <= w; x += 2) {
                const __m128i a =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + x * 8));
                const __m128i b =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + x * 8));
                const __m128i lo =
                    _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
                const __m128i hi =
                    _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
                const __m128i sums = _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)),
                                                        _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
                // Each 16-bit sum is at most 4 · 255 + 2 = 1022, so nothing overflows; + 2 rounds
                // half up, e.g. 10 + 11 + 12 + 13 = 46 gives (46 + 2) / 4 = 12.
                const __m128i means = _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o + x * 4),
                                 _mm_packus_epi16(means, zero));
            }
#endif
            // Finishes an odd last output pixel, or the whole row in a build without SSE2, with
            // the same rounding.
            for (; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    const std::size_t i = std::size_t(x) * 8 + c;
                    o[x * 4 + c] = std::uint8_t(
                        (rows[0][i] + rows[0][i + 4] + rows[1][i] + rows[1][i + 4] + 2) / 4);
                }
        }
    });
    return out;
}

}  // namespace trelvo
