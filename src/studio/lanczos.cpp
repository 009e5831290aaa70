#include "studio/lanczos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace trelvo {

namespace {

constexpr int bits = AxisWeights::weight_bits;
constexpr std::int32_t rounding = 1 << (bits - 1);

/// Premultiplied RGBA, 4 bytes a pixel, rows without padding.
struct Plane {
    int width = 0, height = 0;
    std::vector<std::uint8_t> px;
    std::uint8_t* row(int y) { return px.data() + std::size_t(y) * width * 4; }
    const std::uint8_t* row(int y) const { return px.data() + std::size_t(y) * width * 4; }
};

Plane make_plane(int width, int height) {
    return {width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
}

std::uint8_t clip8(std::int32_t acc) {
    acc >>= bits;
    return std::uint8_t(std::clamp(acc, 0, 255));
}

void premultiply_row(const std::uint8_t* in, std::uint8_t* out, int width) {
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        const unsigned a = in[3];
        for (int c = 0; c < 3; ++c) out[c] = std::uint8_t((in[c] * a + 127) / 255);
        out[3] = std::uint8_t(a);
    }
}

#ifdef __SSE2__

__m128i load_pixel(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

/// Two 16-bit weights, repeated for the four channels' pairs.
__m128i weight_pair(std::int16_t a, std::int16_t b) {
    return _mm_set1_epi32(std::int32_t(std::uint16_t(a)) | (std::int32_t(b) << 16));
}

/// Four 32-bit sums shifted down and saturated to bytes, stored at out.
void store_clipped(__m128i acc, std::uint8_t* out, int count_bytes) {
    const __m128i bytes = _mm_packus_epi16(
        _mm_packs_epi32(_mm_srai_epi32(acc, bits), _mm_setzero_si128()), _mm_setzero_si128());
    const std::int32_t v = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &v, std::size_t(count_bytes));
}

// Pixels are taken two at a time: their channels interleaved as 16-bit pairs, each pair
// multiplied by the two weights and summed in one step.
void resample_row(const std::uint8_t* in, std::uint8_t* out, const AxisWeights& aw, int out_w) {
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < out_w; ++i, out += 4) {
        const std::uint8_t* p = in + std::size_t(aw.first[i]) * 4;
        const std::int16_t* w = aw.weights.data() + std::size_t(i) * aw.max_taps;
        const int n = aw.count[i];
        __m128i acc = _mm_set1_epi32(rounding);
        int k = 0;
        for (; k + 1 < n; k += 2, p += 8) {
            const __m128i pair = _mm_unpacklo_epi8(load_pixel(p), load_pixel(p + 4));
            acc = _mm_add_epi32(
                acc, _mm_madd_epi16(_mm_unpacklo_epi8(pair, zero), weight_pair(w[k], w[k + 1])));
        }
        if (k < n) {
            const __m128i single = _mm_unpacklo_epi8(load_pixel(p), zero);
            acc = _mm_add_epi32(
                acc, _mm_madd_epi16(_mm_unpacklo_epi8(single, zero), weight_pair(w[k], 0)));
        }
        store_clipped(acc, out, 4);
    }
}

/// acc[x] += a[x] · wa + b[x] · wb for the n bytes of two rows.
void accumulate_rows(std::int32_t* acc, const std::uint8_t* a, const std::uint8_t* b,
                     std::int16_t wa, std::int16_t wb, std::size_t n) {
    const __m128i zero = _mm_setzero_si128(), ww = weight_pair(wa, wb);
    std::size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m128i pair =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + x)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + x)));
        auto* lo = reinterpret_cast<__m128i*>(acc + x);
        auto* hi = reinterpret_cast<__m128i*>(acc + x + 4);
        _mm_storeu_si128(lo, _mm_add_epi32(_mm_loadu_si128(lo),
                                           _mm_madd_epi16(_mm_unpacklo_epi8(pair, zero), ww)));
        _mm_storeu_si128(hi, _mm_add_epi32(_mm_loadu_si128(hi),
                                           _mm_madd_epi16(_mm_unpackhi_epi8(pair, zero), ww)));
    }
    for (; x < n; ++x) acc[x] += a[x] * wa + b[x] * wb;
}

void store_row(const std::int32_t* acc, std::uint8_t* out, std::size_t n) {
    std::size_t x = 0;
    for (; x + 4 <= n; x += 4)
        store_clipped(_mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + x)), out + x, 4);
    for (; x < n; ++x) out[x] = clip8(acc[x]);
}

#else

void resample_row(const std::uint8_t* in, std::uint8_t* out, const AxisWeights& aw, int out_w) {
    for (int i = 0; i < out_w; ++i, out += 4) {
        const std::uint8_t* p = in + std::size_t(aw.first[i]) * 4;
        const std::int16_t* w = aw.weights.data() + std::size_t(i) * aw.max_taps;
        std::int32_t r = rounding, g = rounding, b = rounding, a = rounding;
        for (int k = 0; k < aw.count[i]; ++k, p += 4) {
            r += p[0] * w[k];
            g += p[1] * w[k];
            b += p[2] * w[k];
            a += p[3] * w[k];
        }
        out[0] = clip8(r);
        out[1] = clip8(g);
        out[2] = clip8(b);
        out[3] = clip8(a);
    }
}

void accumulate_rows(std::int32_t* acc, const std::uint8_t* a, const std::uint8_t* b,
                     std::int16_t wa, std::int16_t wb, std::size_t n) {
    for (std::size_t x = 0; x < n; ++x) acc[x] += a[x] * wa + b[x] * wb;
}

void store_row(const std::int32_t* acc, std::uint8_t* out, std::size_t n) {
    for (std::size_t x = 0; x < n; ++x) out[x] = clip8(acc[x]);
}

#endif

/// Rows of straight RGBA.
struct RowSource {
    const std::uint8_t* first_row;
    qsizetype stride;
    int width, height;
    const std::uint8_t* row(int y) const { return first_row + y * stride; }
};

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

Plane horizontal_pass(const RowSource& src, int out_w) {
    Plane out = make_plane(out_w, src.height);
    const bool resize = out_w != src.width;
    const AxisWeights aw = resize ? lanczos3_weights(src.width, out_w) : AxisWeights{};
    const double work = double(src.height) * std::max(out_w * aw.max_taps, src.width);
    split_rows(src.height, work > split_work, [&](int from, int to) {
        std::vector<std::uint8_t> premultiplied(std::size_t(src.width) * 4);
        for (int y = from; y < to; ++y) {
            premultiply_row(src.row(y), premultiplied.data(), src.width);
            if (resize)
                resample_row(premultiplied.data(), out.row(y), aw, out_w);
            else
                std::copy_n(premultiplied.data(), std::size_t(out_w) * 4, out.row(y));
        }
    });
    return out;
}

Plane vertical_pass(Plane in, int out_h) {
    if (out_h == in.height) return in;
    const AxisWeights aw = lanczos3_weights(in.height, out_h);
    Plane out = make_plane(in.width, out_h);
    const std::size_t n = std::size_t(in.width) * 4;
    const double work = double(out_h) * aw.max_taps * double(n);
    split_rows(out_h, work > split_work, [&](int from, int to) {
        std::vector<std::int32_t> acc(n);
        for (int j = from; j < to; ++j) {
            std::fill(acc.begin(), acc.end(), rounding);
            const std::int16_t* w = aw.weights.data() + std::size_t(j) * aw.max_taps;
            const int first = aw.first[j], count = aw.count[j];
            int k = 0;
            for (; k + 1 < count; k += 2)
                accumulate_rows(acc.data(), in.row(first + k), in.row(first + k + 1), w[k],
                                w[k + 1], n);
            if (k < count)
                accumulate_rows(acc.data(), in.row(first + k), in.row(first + k), w[k], 0, n);
            store_row(acc.data(), out.row(j), n);
        }
    });
    return out;
}

Plane resample(const RowSource& src, int out_w, int out_h) {
    return vertical_pass(horizontal_pass(src, out_w), out_h);
}

/// 255 · 2^16 / a, rounded, so that a colour is unpremultiplied with one product.
const std::array<std::uint32_t, 256>& reciprocals() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (unsigned a = 1; a < 256; ++a) t[a] = (255u * 65536u + a / 2) / a;
        return t;
    }();
    return table;
}

QImage unpremultiplied(const Plane& plane) {
    QImage out(plane.width, plane.height, QImage::Format_RGBA8888);
    const auto& recip = reciprocals();
    for (int y = 0; y < plane.height; ++y) {
        const std::uint8_t* p = plane.row(y);
        std::uint8_t* o = out.scanLine(y);
        for (int x = 0; x < plane.width; ++x, p += 4, o += 4) {
            const unsigned a = p[3];
            for (int c = 0; c < 3; ++c)
                o[c] = std::uint8_t(std::min(255u, (p[c] * recip[a] + 32768u) >> 16));
            o[3] = std::uint8_t(a);
        }
    }
    return out;
}

QImage as_rgba(const QImage& image) {
    return image.format() == QImage::Format_RGBA8888
               ? image
               : image.convertToFormat(QImage::Format_RGBA8888);
}

RowSource rows_of(const QImage& rgba) {
    return {rgba.constBits(), rgba.bytesPerLine(), rgba.width(), rgba.height()};
}

}  // namespace

double lanczos3(double x) {
    if (x == 0.0) return 1.0;
    if (std::abs(x) >= 3.0) return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

AxisWeights lanczos3_weights(int in_size, int out_size) {
    const double scale = double(in_size) / out_size;
    const double filter_scale = std::max(scale, 1.0);
    const double support = 3.0 * filter_scale;
    AxisWeights aw;
    aw.max_taps = int(std::ceil(support)) * 2 + 2;
    aw.first.resize(out_size);
    aw.count.resize(out_size);
    aw.weights.assign(std::size_t(out_size) * aw.max_taps, 0);
    std::vector<double> w(aw.max_taps);
    for (int i = 0; i < out_size; ++i) {
        const double centre = (i + 0.5) * scale;
        int lo = std::max(0, int(std::floor(centre - support)));
        int hi = std::min(in_size, int(std::ceil(centre + support)));
        double sum = 0.0;
        for (int j = lo; j < hi; ++j)
            sum += w[j - lo] = lanczos3((j + 0.5 - centre) / filter_scale);
        // Pixels at the kernel's zeros on either end take no part.
        int skip = 0;
        while (lo + skip < hi - 1 && w[skip] == 0.0) ++skip;
        while (hi - 1 > lo + skip && w[hi - 1 - lo] == 0.0) --hi;
        aw.first[i] = lo + skip;
        aw.count[i] = hi - lo - skip;
        std::int16_t* out = aw.weights.data() + std::size_t(i) * aw.max_taps;
        for (int k = 0; k < aw.count[i]; ++k)
            out[k] = std::int16_t(std::lround(w[skip + k] / sum * (1 << bits)));
    }
    return aw;
}

QImage lanczos3_resize(const QImage& image, int width, int height) {
    if (image.isNull() || width <= 0 || height <= 0) return {};
    const QImage rgba = as_rgba(image);
    if (rgba.size() == QSize(width, height)) return rgba;
    return unpremultiplied(resample(rows_of(rgba), width, height));
}

}  // namespace trelvo
