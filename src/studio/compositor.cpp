#include "studio/compositor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "studio/crosshair_layer.h"
#include "studio/lanczos.h"
#include "studio/simd.h"

namespace trelvo {

namespace {

std::array<std::uint8_t, 256> opacity_table(double opacity) {
    std::array<std::uint8_t, 256> t{};
    for (int a = 0; a < 256; ++a)
        t[a] = std::uint8_t(std::clamp(std::lround(a * opacity), 0L, 255L));
    return t;
}

std::uint8_t mix(unsigned d, unsigned s, unsigned a) {
    return std::uint8_t((d * (255 - a) + s * a + 127) / 255);
}

/// Pixels from to n of the rows, one at a time.
void mix_tail(std::uint8_t* out, const std::uint8_t* d, const std::uint8_t* s, int from, int n) {
    for (int x = from; x < n; ++x) {
        const std::size_t i = std::size_t(x) * 4;
        const unsigned a = s[i + 3];
        for (int c = 0; c < 4; ++c)
            out[i + c] = a == 0 ? d[i + c] : mix(d[i + c], s[i + c], a);  // a zero mask keeps d
    }
}

// The vector forms work in 16-bit lanes: t = d · (255 − a) + s · a + 127 is at most 65152,
// and for any 16-bit t, t / 255 is exactly (t · 0x8081) >> 23. Alpha is the last byte of each
// pixel; where a block's alphas are all 0 or all 255 the mix is d or s itself.

#ifdef TRELVO_AVX2

/// Eight channels of two pixels, or sixteen of four, in 16-bit lanes.
TRELVO_TARGET_AVX2 inline __m256i mix_lanes(__m256i dv, __m256i sv) {
    // Each pixel's alpha (its fourth lane, low byte) into all four of its lanes.
    const __m256i a = _mm256_shuffle_epi8(
        sv, _mm256_setr_epi8(6, -1, 6, -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1, 6, -1, 6,
                             -1, 6, -1, 6, -1, 14, -1, 14, -1, 14, -1, 14, -1));
    const __m256i t = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(dv, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                         _mm256_mullo_epi16(sv, a)),
        _mm256_set1_epi16(127));
    return _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi16(short(0x8081))), 7);
}

/// Eight pixels of s mixed into those of d, written to out (which may be d).
TRELVO_TARGET_AVX2 inline void mix_eight(std::uint8_t* out, const std::uint8_t* d,
                                         const std::uint8_t* s) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_set1_epi32(std::int32_t(0xff000000u));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    auto* op = reinterpret_cast<__m256i*>(out);
    const auto* dp = reinterpret_cast<const __m256i*>(d);
    if (_mm256_testz_si256(sv, alpha)) {  // every alpha 0
        if (out != d) _mm256_storeu_si256(op, _mm256_loadu_si256(dp));
        return;
    }
    if (_mm256_testc_si256(sv, alpha)) {  // every alpha 255
        _mm256_storeu_si256(op, sv);
        return;
    }
    const __m256i dv = _mm256_loadu_si256(dp);
    _mm256_storeu_si256(
        op, _mm256_packus_epi16(
                mix_lanes(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero)),
                mix_lanes(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero))));
}

TRELVO_TARGET_AVX2 void mix_row_avx2(std::uint8_t* out, const std::uint8_t* d,
                                     const std::uint8_t* s, int n) {
    int x = 0;
    for (; x + 8 <= n; x += 8) mix_eight(out + x * 4, d + x * 4, s + x * 4);
    if (x == n) return;
    // The last few through a block padded with transparent pixels, which keep d.
    std::uint8_t s_block[32] = {}, d_block[32] = {};
    const std::size_t rest = std::size_t(n - x) * 4;
    std::memcpy(s_block, s + x * 4, rest);
    std::memcpy(d_block, d + x * 4, rest);
    mix_eight(d_block, d_block, s_block);
    std::memcpy(out + x * 4, d_block, rest);
}

/// Copies n pixels from in to out with each alpha looked up in shifted, whose entries hold the
/// new alpha in their top byte, eight at a time; returns how many it did.
TRELVO_TARGET_AVX2 int fade_row_avx2(std::uint8_t* out, const std::uint8_t* in, int n,
                                     const std::int32_t* shifted) {
    const __m256i colours = _mm256_set1_epi32(0x00ffffff);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x * 4));
        const __m256i alpha = _mm256_i32gather_epi32(shifted, _mm256_srli_epi32(px, 24), 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
                            _mm256_or_si256(_mm256_and_si256(px, colours), alpha));
    }
    return x;
}

#endif

/// Mixes n pixels of s into those of d, each by its own alpha a, which is also what d's alpha
/// is mixed towards; writes them to out, which may be d.
void mix_row(std::uint8_t* out, const std::uint8_t* d, const std::uint8_t* s, int n) {
#ifdef TRELVO_AVX2
    if (has_avx2()) {
        mix_row_avx2(out, d, s, n);
        return;
    }
#endif
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(char(0xff));
    const __m128i c255 = _mm_set1_epi16(255), c127 = _mm_set1_epi16(127);
    const __m128i magic = _mm_set1_epi16(short(0x8081));
    const auto mix_half = [&](__m128i dv, __m128i sv) {
        const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sv, 0xff), 0xff);
        const __m128i t = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(dv, _mm_sub_epi16(c255, a)), _mm_mullo_epi16(sv, a)),
            c127);
        return _mm_srli_epi16(_mm_mulhi_epu16(t, magic), 7);
    };
    for (; x + 4 <= n; x += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x * 4));
        auto* op = reinterpret_cast<__m128i*>(out + x * 4);
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x * 4));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(sv, zero)) & 0x8888) == 0x8888) {
            if (out != d) _mm_storeu_si128(op, dv);
            continue;
        }
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(sv, ones)) & 0x8888) == 0x8888) {
            _mm_storeu_si128(op, sv);
            continue;
        }
        _mm_storeu_si128(
            op,
            _mm_packus_epi16(mix_half(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero)),
                             mix_half(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero))));
    }
#endif
    mix_tail(out, d, s, x, n);
}

}  // namespace

int layer_offset(int scale) {
    const int v = canvas_side - scale;
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

QImage empty_canvas() {
    QImage img(canvas_side, canvas_side, QImage::Format_RGBA8888);
    img.fill(Qt::transparent);
    return img;
}

void paste_by_alpha(QImage& canvas, const QImage& picture, QPoint at, double opacity) {
    paste_by_alpha_onto(canvas, canvas, picture, at, opacity);
}

void paste_by_alpha_onto(QImage& out, const QImage& below, const QImage& picture, QPoint at,
                         double opacity) {
    const bool in_place = &out == &below;
    if (!in_place &&
        (out.size() != below.size() || out.format() != below.format() || !out.isDetached()))
        out = QImage(below.size(), below.format());
    const QRect area = below.rect() & QRect(at, picture.size());
    const std::size_t row_bytes = std::size_t(below.width()) * 4;
    const std::size_t left = std::size_t(std::max(area.left(), 0)) * 4;
    for (int y = 0; !in_place && y < below.height(); ++y) {
        // What the picture leaves alone is below's: whole rows, or the ends of a row.
        const bool covered = !area.isEmpty() && y >= area.top() && y <= area.bottom();
        const std::uint8_t* from = below.constScanLine(y);
        std::uint8_t* to = out.scanLine(y);
        if (!covered) {
            std::memcpy(to, from, row_bytes);
            continue;
        }
        const std::size_t right = std::size_t(area.right() + 1) * 4;
        std::memcpy(to, from, left);
        std::memcpy(to + right, from + right, row_bytes - right);
    }
    if (area.isEmpty()) return;
    const QImage src = picture.format() == QImage::Format_RGBA8888
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGBA8888);
    // At opacity 1 the table is the identity: the pictures the stack has faded come so.
    const auto faded = opacity == 1.0 ? std::array<std::uint8_t, 256>{} : opacity_table(opacity);
    bool fades = false;
    if (opacity != 1.0)
        for (int a = 0; a < 256; ++a) fades |= faded[a] != a;
    // A faded row is the row with its alpha looked up in the table: the mix then takes every
    // pixel's mask, and the value its alpha is mixed towards, from the pixel alone.
    std::vector<std::uint8_t> faded_row(fades ? std::size_t(area.width()) * 4 : 0);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const std::uint8_t* s = src.constScanLine(y - at.y()) + (area.left() - at.x()) * 4;
        if (fades) {
            std::memcpy(faded_row.data(), s, faded_row.size());
            for (std::size_t a = 3; a < faded_row.size(); a += 4) faded_row[a] = faded[s[a]];
            s = faded_row.data();
        }
        // out's scanLine first: in place, it may detach out from a copy that shares it.
        std::uint8_t* to = out.scanLine(y) + left;
        mix_row(to, below.constScanLine(y) + left, s, area.width());
    }
}

QImage faded(const QImage& picture, double opacity) {
    const QImage src = picture.format() == QImage::Format_RGBA8888
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGBA8888);
    QImage out(src.size(), QImage::Format_RGBA8888);
    const auto table = opacity_table(opacity);
    std::array<std::int32_t, 256> shifted{};  // the table in alpha's place of a pixel
    for (int a = 0; a < 256; ++a) shifted[a] = std::int32_t(std::uint32_t(table[a]) << 24);
    for (int y = 0; y < src.height(); ++y) {
        const std::uint8_t* in = src.constScanLine(y);
        std::uint8_t* to = out.scanLine(y);
        int x = 0;
#ifdef TRELVO_AVX2
        if (has_avx2()) x = fade_row_avx2(to, in, src.width(), shifted.data());
#endif
        for (; x < src.width(); ++x) {
            std::memcpy(to + x * 4, in + x * 4, 3);
            to[x * 4 + 3] = table[in[x * 4 + 3]];
        }
    }
    return out;
}

void paste_layer(QImage& canvas, const Layer& layer, const QImage& resized) {
    const int h = layer_offset(layer.scale);
    paste_by_alpha(canvas, resized, QPoint(layer.x + h, layer.y + h), layer.opacity);
}

QRect visible_part(const Layer& layer) {
    const int h = layer_offset(layer.scale);
    const QPoint corner(layer.x + h, layer.y + h);
    return (QRect(corner, QSize(layer.scale, layer.scale)) & QRect(0, 0, canvas_side, canvas_side))
        .translated(-corner);
}

QImage layer_picture(const Layer& layer) {
    if (layer.crosshair) return draw_crosshair(*layer.crosshair, layer.scale);
    return lanczos3_resize(layer.img, layer.scale, layer.scale);
}

QImage composite(std::span<const Layer> layers) {
    QImage canvas = empty_canvas();
    for (const Layer& layer : layers) paste_layer(canvas, layer, layer_picture(layer));
    return canvas;
}

QImage on_black(const QImage& image) {
    // The black square of the canvas's size is kept: the preview asks for it at every change.
    static const QImage canvas_black = [] {
        QImage black(canvas_side, canvas_side, QImage::Format_RGBA8888);
        black.fill(QColor(0, 0, 0, 255));
        return black;
    }();
    QImage black = canvas_black;
    if (image.size() != black.size()) {
        black = QImage(image.size(), QImage::Format_RGBA8888);
        black.fill(QColor(0, 0, 0, 255));
    }
    QImage out;
    paste_by_alpha_onto(out, black, image, QPoint(0, 0));
    return out;
}

}  // namespace trelvo
