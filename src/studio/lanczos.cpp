/*
 * Resizes a picture with a Lanczos-3 filter in two separable passes over premultiplied RGBA.
 * weights_for gives fixed-point weights per output column and row. horizontal_pass filters only
 * the source rows that the wanted rows read into a Plane, and vertical_pass combines that Plane's
 * rows into the output rows. Both passes split their rows into ranges and share one Stopper, so a
 * stop seen in the first skips the second and the result is dropped. The integer sums run through
 * SSE2 or AVX2 routines when built for them, else plain loops, and the last Plane becomes a
 * straight or premultiplied QImage.
 */
#include "studio/lanczos.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "studio/rgba_rows.h"
#include "studio/simd.h"

namespace trelvo {

namespace {

using namespace rgba_rows;

constexpr int bits = AxisWeights::weight_bits;
// Half of one in the weights' fixed point, added before each shift down so that sums round to
// nearest rather than down.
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

// A filtered sum back to a byte: negative lobes can push it below 0 or above 255, hence the clamp.
std::uint8_t clip8(std::int32_t acc) {
    acc >>= bits;
    return std::uint8_t(std::clamp(acc, 0, 255));
}

/// Each output pixel's weights two to a 32-bit word, low half first, so that the vector loop
/// loads a pair at once. max_taps is even, and the weights past count are zero.
std::vector<std::int32_t> weight_pairs(const AxisWeights& aw) {
    // Pairs for output i begin at i · half, since each output holds max_taps weights.
    const std::size_t half = std::size_t(aw.max_taps) / 2;
    std::vector<std::int32_t> pairs(aw.first.size() * half);
    // The low weight goes through uint16_t so that a negative one does not fill the high half with
    // sign bits: weights -3 and 5 pack as 0x0005FFFD.
    for (std::size_t k = 0; k < pairs.size(); ++k)
        pairs[k] = std::int32_t(std::uint16_t(aw.weights[2 * k])) |
                   std::int32_t(std::uint32_t(std::uint16_t(aw.weights[2 * k + 1])) << 16);
    return pairs;
}

#ifdef __SSE2__

__m128i load_pixel(const std::uint8_t* p) {
    std::int32_t v;
    // memcpy reads the four bytes whatever their alignment.
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

/// Two 16-bit weights, repeated for the four channels' pairs.
__m128i weight_pair(std::int16_t a, std::int16_t b) {
    return _mm_set1_epi32(std::int32_t(std::uint16_t(a)) | (std::int32_t(b) << 16));
}

/// acc plus the one pixel at p times weight: the odd tap left over after the pairs.
__m128i add_last_tap(__m128i acc, const std::uint8_t* p, std::int16_t weight) {
    const __m128i zero = _mm_setzero_si128();
    // Each channel widened to its own 32-bit lane with a zero high half, so the madd with (weight,
    // 0) gives channel · weight per lane.
    const __m128i single = _mm_unpacklo_epi8(_mm_unpacklo_epi8(load_pixel(p), zero), zero);
    return _mm_add_epi32(acc, _mm_madd_epi16(single, weight_pair(weight, 0)));
}

/// Four 32-bit sums shifted down and saturated to bytes, stored at out.
void store_clipped(__m128i acc, std::uint8_t* out, int count_bytes) {
    // The arithmetic shift keeps negative sums negative; the two saturating packs then clamp each
    // to 0..255, doing clip8's work for four values.
    const __m128i bytes = _mm_packus_epi16(
        _mm_packs_epi32(_mm_srai_epi32(acc, bits), _mm_setzero_si128()), _mm_setzero_si128());
    const std::int32_t v = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &v, std::size_t(count_bytes));
}

// Pixels are taken two at a time: their channels interleaved as 16-bit pairs, each pair
// multiplied by the two weights and summed in one step. in holds the source pixels from
// origin on.
void resample_row(const std::uint8_t* in, int origin, std::uint8_t* out, const AxisWeights& aw,
                  const std::vector<std::int32_t>& pairs, int from, int to) {
    const __m128i zero = _mm_setzero_si128();
    const std::size_t half = std::size_t(aw.max_taps) / 2;
    for (int i = from; i < to; ++i, out += 4) {
        // in starts at source pixel origin, so first[i] is taken relative to it.
        const std::uint8_t* p = in + std::size_t(aw.first[i] - origin) * 4;
        const std::int32_t* w = pairs.data() + std::size_t(i) * half;
        const int n = aw.count[i];
        __m128i acc = _mm_set1_epi32(rounding);
        int k = 0;
        for (; k + 1 < n; k += 2, p += 8, ++w) {
            // Interleaves the two pixels as r0 r1 g0 g1 b0 b1 a0 a1; widened to 16 bits and
            // multiplied by the pair word, each 32-bit lane gets c0 · w[k] + c1 · w[k + 1] for one
            // channel.
            const __m128i pair = _mm_unpacklo_epi8(load_pixel(p), load_pixel(p + 4));
            acc = _mm_add_epi32(acc,
                                _mm_madd_epi16(_mm_unpacklo_epi8(pair, zero), _mm_set1_epi32(*w)));
        }
        // An odd count leaves one tap, whose weight is read from the unpacked array.
        if (k < n) acc = add_last_tap(acc, p, aw.weights[std::size_t(i) * aw.max_taps + k]);
        store_clipped(acc, out, 4);
    }
}

/// acc[x] += a[x] · wa + b[x] · wb for the n bytes of two rows.
void accumulate_rows(std::int32_t* acc, const std::uint8_t* a, const std::uint8_t* b,
                     std::int16_t wa, std::int16_t wb, std::size_t n) {
    const __m128i zero = _mm_setzero_si128(), ww = weight_pair(wa, wb);
    std::size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        // Interleaves a and b byte by byte, so each madd lane gives a[x] · wa + b[x] · wb for one
        // byte position: the low half covers bytes x to x + 3, the high half x + 4 to x + 7.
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
    // The bytes that do not fill a group of eight.
    for (; x < n; ++x) acc[x] += a[x] * wa + b[x] * wb;
}

void store_row(const std::int32_t* acc, std::uint8_t* out, std::size_t n) {
    std::size_t x = 0;
    for (; x + 4 <= n; x += 4)
        store_clipped(_mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + x)), out + x, 4);
    for (; x < n; ++x) out[x] = clip8(acc[x]);
}

#ifdef TRELVO_AVX2

// The same sums as above, four pixels (or two rows of eight bytes) to an instruction.

/// For each output pixel, its weights four at a time: eight 32-bit words, the first four
/// holding the pair of taps 4g, 4g + 1 and the last four the pair 4g + 2, 4g + 3.
std::vector<std::int32_t> weight_quads(const AxisWeights& aw,
                                       const std::vector<std::int32_t>& pairs) {
    const std::size_t half = std::size_t(aw.max_taps) / 2, quarter = half / 2;
    // quarter groups of four taps per output. When half is odd, the last pair is left out and
    // resample_row_avx2 takes it from pairs. With max_taps 10, half is 5 and quarter 2: the groups
    // cover taps 0 to 7, and the pair 8, 9 comes from pairs.
    std::vector<std::int32_t> quads(aw.first.size() * quarter * 8);
    for (std::size_t i = 0; i < aw.first.size(); ++i)
        for (std::size_t g = 0; g < quarter; ++g)
            for (std::size_t lane = 0; lane < 8; ++lane)
                quads[(i * quarter + g) * 8 + lane] = pairs[i * half + 2 * g + lane / 4];
    return quads;
}

TRELVO_TARGET_AVX2 void resample_row_avx2(const std::uint8_t* in, int origin, std::uint8_t* out,
                                          const AxisWeights& aw,
                                          const std::vector<std::int32_t>& pairs,
                                          const std::vector<std::int32_t>& quads, int from,
                                          int to) {
    // Four pixels' channels as pairs of neighbours: r0 r1 g0 g1 b0 b1 a0 a1, then pixels 2, 3.
    const __m128i order = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m128i zero = _mm_setzero_si128();
    const std::size_t half = std::size_t(aw.max_taps) / 2, quarter = half / 2;
    for (int i = from; i < to; ++i, out += 4) {
        const std::uint8_t* p = in + std::size_t(aw.first[i] - origin) * 4;
        const std::int32_t* q = quads.data() + std::size_t(i) * quarter * 8;
        const int n = aw.count[i];
        __m256i sums = _mm256_setzero_si256();
        int k = 0;
        for (; k + 3 < n; k += 4, p += 16, q += 8) {
            // The shuffle lays four pixels out as neighbour pairs. Widened to 16 bits, the low
            // 128-bit half holds pixels 0, 1 and the high half pixels 2, 3. These match the quad's
            // first four words (taps 4g, 4g + 1) and its last four (taps 4g + 2, 4g + 3).
            const __m256i px = _mm256_cvtepu8_epi16(
                _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), order));
            sums = _mm256_add_epi32(
                sums,
                _mm256_madd_epi16(px, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q))));
        }
        // Both halves carry the same four channels, so adding them gives the per-channel sum;
        // rounding goes in once here, since sums started at zero.
        __m128i acc = _mm_add_epi32(
            _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1)),
            _mm_set1_epi32(rounding));
        // At most three taps remain after the groups: one pair here, then an odd one. k is a
        // multiple of four here, so k / 2 indexes the right pair.
        if (k + 1 < n) {
            const __m128i pair = _mm_unpacklo_epi8(load_pixel(p), load_pixel(p + 4));
            acc = _mm_add_epi32(
                acc, _mm_madd_epi16(_mm_unpacklo_epi8(pair, zero),
                                    _mm_set1_epi32(pairs[std::size_t(i) * half + k / 2])));
            k += 2;
            p += 8;
        }
        if (k < n) acc = add_last_tap(acc, p, aw.weights[std::size_t(i) * aw.max_taps + k]);
        store_clipped(acc, out, 4);
    }
}

TRELVO_TARGET_AVX2 void accumulate_rows_avx2(std::int32_t* acc, const std::uint8_t* a,
                                             const std::uint8_t* b, std::int16_t wa,
                                             std::int16_t wb, std::size_t n) {
    const __m256i ww =
        _mm256_set1_epi32(std::int32_t(std::uint16_t(wa)) | (std::int32_t(wb) << 16));
    std::size_t x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        auto* lo = reinterpret_cast<__m256i*>(acc + x);
        auto* hi = reinterpret_cast<__m256i*>(acc + x + 8);
        // unpacklo_epi8 interleaves bytes 0 to 7 of a and b, widened to sixteen 16-bit values, so
        // the eight madd results belong to acc[x] to acc[x + 7]; unpackhi does bytes 8 to 15.
        _mm256_storeu_si256(
            lo, _mm256_add_epi32(
                    _mm256_loadu_si256(lo),
                    _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(va, vb)), ww)));
        _mm256_storeu_si256(
            hi, _mm256_add_epi32(
                    _mm256_loadu_si256(hi),
                    _mm256_madd_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(va, vb)), ww)));
    }
    // The SSE2 routine finishes the fewer than 16 bytes left.
    accumulate_rows(acc + x, a + x, b + x, wa, wb, n - x);
}

#endif

#else

void resample_row(const std::uint8_t* in, int origin, std::uint8_t* out, const AxisWeights& aw,
                  const std::vector<std::int32_t>&, int from, int to) {
    // Plain per-channel sums with the same fixed point and rounding as the vector routines.
    for (int i = from; i < to; ++i, out += 4) {
        const std::uint8_t* p = in + std::size_t(aw.first[i] - origin) * 4;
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

/// Rows of RGBA, straight or already premultiplied.
struct RowSource {
    const std::uint8_t* first_row;
    qsizetype stride;
    int width, height;
    bool premultiplied;
    // stride is qsizetype, so y · stride is computed in that wider type, not in int.
    const std::uint8_t* row(int y) const { return first_row + y * stride; }
};

/// Tells the passes' threads to stop once the caller's stop says so.
class Stopper {
public:
    // Holds a reference to stop, which must outlive the Stopper; lanczos3_resample's how stays
    // alive for its whole call.
    explicit Stopper(const std::function<bool()>& stop) : stop_(stop) {}
    /// Whether to stop before row r; stop itself is asked every few rows.
    bool now(int r) {
        // Once any thread has stopped, every thread's next check returns true without calling stop
        // again.
        if (stopped_.load(std::memory_order_relaxed)) return true;
        // stop is asked only at pass rows divisible by 8, such as 0, 8 and 16, so it runs about
        // once per eight rows rather than per row.
        if (!stop_ || r % 8 != 0 || !stop_()) return false;
        stopped_ = true;
        return true;
    }
    bool stopped() const { return stopped_; }

private:
    const std::function<bool()>& stop_;
    std::atomic<bool> stopped_{false};
};

/// Output columns [x0, x1) of the source rows [y0, y1), premultiplied; aw is null when the
/// width stays as it is.
Plane horizontal_pass(const RowSource& src, const AxisWeights* aw, int x0, int x1, int y0, int y1,
                      Stopper& stopper) {
    Plane out = make_plane(x1 - x0, y1 - y0);
    // The source columns that the output columns read.
    int c0 = x0, c1 = x1;
    // Only source columns c0 to c1 are read: from the first tap of output x0 to past the furthest
    // last tap of the part's outputs. Without aw they are the part's own columns, copied as they
    // are.
    if (aw) {
        c0 = aw->first[std::size_t(x0)];
        c1 = c0;
        for (int i = x0; i < x1; ++i) c1 = std::max(c1, aw->first[i] + aw->count[i]);
    }
    // pairs is built even with AVX2, as the leftover pair of each output is read from it.
    const std::vector<std::int32_t> pairs = aw ? weight_pairs(*aw) : std::vector<std::int32_t>{};
#ifdef TRELVO_AVX2
    const bool avx2 = aw && has_avx2();
    const std::vector<std::int32_t> quads =
        avx2 ? weight_quads(*aw, pairs) : std::vector<std::int32_t>{};
#endif
    // Rows times the larger of the products to sum and the columns to premultiply; split_work
    // decides from this whether split_rows splits the rows.
    const double work = double(y1 - y0) * std::max((x1 - x0) * (aw ? aw->max_taps : 1), c1 - c0);
    split_rows(y1 - y0, work > split_work, [&](int from, int to) {
        // Each range of rows gets its own premultiply buffer of c1 - c0 pixels.
        std::vector<std::uint8_t> premultiplied(src.premultiplied ? 0 : std::size_t(c1 - c0) * 4);
        for (int r = from; r < to && !stopper.now(r); ++r) {
            const std::uint8_t* in = src.row(y0 + r) + std::size_t(c0) * 4;
            // Filtering premultiplied values weights each colour by its alpha, so transparent
            // pixels add no colour; opaque rows need no change and are read in place.
            if (!src.premultiplied && !row_is_opaque(in, c1 - c0)) {
                premultiply_row(in, premultiplied.data(), c1 - c0);
                in = premultiplied.data();
            }
#ifdef TRELVO_AVX2
            if (avx2) {
                resample_row_avx2(in, c0, out.row(r), *aw, pairs, quads, x0, x1);
                continue;
            }
#endif
            if (aw)
                resample_row(in, c0, out.row(r), *aw, pairs, x0, x1);
            else
                std::copy_n(in, std::size_t(x1 - x0) * 4, out.row(r));
        }
    });
    return out;
}

/// Output rows [y0, y1) from in, whose first row is source row r0; aw is null when the height
/// stays as it is (in then holds those rows already).
Plane vertical_pass(Plane in, const AxisWeights* aw, int r0, int y0, int y1, Stopper& stopper) {
    // With the height kept, in already holds the part's rows; after a stop its contents no longer
    // matter, since lanczos3_resample returns a null image.
    if (!aw || stopper.stopped()) return in;
    Plane out = make_plane(in.width, y1 - y0);
    const std::size_t n = std::size_t(in.width) * 4;
    const double work = double(y1 - y0) * aw->max_taps * double(n);
    auto* accumulate = accumulate_rows;
#ifdef TRELVO_AVX2
    if (has_avx2()) accumulate = accumulate_rows_avx2;
#endif
    split_rows(y1 - y0, work > split_work, [&](int from, int to) {
        std::vector<std::int32_t> acc(n);
        for (int r = from; r < to && !stopper.now(r); ++r) {
            const int j = y0 + r;
            // acc starts at rounding for every output row so that store_row's shift rounds to
            // nearest.
            std::fill(acc.begin(), acc.end(), rounding);
            const std::int16_t* w = aw->weights.data() + std::size_t(j) * aw->max_taps;
            // first is counted from in's first row, which is source row r0.
            const int first = aw->first[j] - r0, count = aw->count[j];
            int k = 0;
            for (; k + 1 < count; k += 2)
                accumulate(acc.data(), in.row(first + k), in.row(first + k + 1), w[k], w[k + 1], n);
            // An odd last row is passed as both rows with a second weight of 0, so the two-row
            // routine serves it too.
            if (k < count) accumulate(acc.data(), in.row(first + k), in.row(first + k), w[k], 0, n);
            store_row(acc.data(), out.row(r), n);
        }
    });
    return out;
}

/// 255 · 2^16 / a, rounded, so that a colour is unpremultiplied with one product.
const std::array<std::uint32_t, 256>& reciprocals() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        // t[0] stays 0, so a fully transparent pixel comes out black. For a = 128, t[a] is
        // (16711680 + 64) / 128 = 130560.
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
            // The reciprocal of 255 is exactly 2^16: opaque pixels stay as they are.
            if (a == 255) {
                std::memcpy(o, p, 4);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                o[c] = std::uint8_t(std::min(255u, (p[c] * recip[a] + 32768u) >> 16));
            o[3] = std::uint8_t(a);
        }
    }
    return out;
}

QImage premultiplied_image(const Plane& plane) {
    QImage out(plane.width, plane.height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < plane.height; ++y)
        std::memcpy(out.scanLine(y), plane.row(y), std::size_t(plane.width) * 4);
    return out;
}

}  // namespace

double lanczos3(double x) {
    // The kernel is sinc(x) · sinc(x / 3) on |x| < 3; x = 0 takes its limit 1, set apart to avoid
    // 0 / 0.
    if (x == 0.0) return 1.0;
    // Exact zeros come only from here, and weights_for's trimming of end taps tests for them.
    if (std::abs(x) >= 3.0) return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

namespace {

/// lanczos3_weights with only outputs [from, to) filled in: a part needs no more.
AxisWeights weights_for(int in_size, int out_size, int from, int to) {
    const double scale = double(in_size) / out_size;
    // Shrinking stretches the kernel by scale, so that it covers scale source pixels per lobe;
    // enlarging keeps one source pixel per lobe, so support is 3 · max(scale, 1).
    const double filter_scale = std::max(scale, 1.0);
    const double support = 3.0 * filter_scale;
    AxisWeights aw;
    // An even count, with room for every tap a window of 2 · support source pixels can cover:
    // eight for support 3.
    aw.max_taps = int(std::ceil(support)) * 2 + 2;
    // Outputs outside [from, to) keep first 0, count 0 and zero weights.
    aw.first.resize(out_size);
    aw.count.resize(out_size);
    aw.weights.assign(std::size_t(out_size) * aw.max_taps, 0);
    std::vector<double> w(aw.max_taps);
    for (int i = from; i < to; ++i) {
        // Output i's centre in source coordinates. Example: 100 to 200 pixels gives scale 0.5, and
        // i = 10 gives centre 5.25, lo 2 and hi 9. Pixel 8 lies at x = 3.25 and weighs 0, so it is
        // trimmed, leaving six taps from pixel 2.
        const double centre = (i + 0.5) * scale;
        // Taps are clipped to the image, so outputs near an edge have fewer; dividing by the sum
        // of the kept weights still makes them add to one.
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
        // Each weight normalised by the sum and rounded into the fixed point, so the weights of
        // one output add to about 1 << bits.
        for (int k = 0; k < aw.count[i]; ++k)
            out[k] = std::int16_t(std::lround(w[skip + k] / sum * (1 << bits)));
    }
    return aw;
}

}  // namespace

AxisWeights lanczos3_weights(int in_size, int out_size) {
    return weights_for(in_size, out_size, 0, out_size);
}

QImage lanczos3_resample(const QImage& image, const Resample& how) {
    if (image.isNull() || how.size.isEmpty()) return {};
    const QRect whole(QPoint(0, 0), how.size);
    // An empty part means the whole output; a part reaching outside is cut to it, and one wholly
    // outside gives a null image.
    const QRect part = how.part.isEmpty() ? whole : how.part & whole;
    if (part.isEmpty()) return {};
    const bool premultiplied_in = image.format() == QImage::Format_RGBA8888_Premultiplied;
    const bool premultiplied_out = how.format == QImage::Format_RGBA8888_Premultiplied;
    const QImage src = premultiplied_in ? image : as_rgba(image);
    const bool keep_w = how.size.width() == src.width();
    const bool keep_h = how.size.height() == src.height();
    // With both sizes kept and the alpha form already as wanted, no filtering is needed: the
    // picture or its part is returned unfiltered.
    if (keep_w && keep_h && premultiplied_in == premultiplied_out)
        return part == whole ? src : src.copy(part);

    // Weights are made only for the part's columns and rows.
    const AxisWeights across =
        keep_w ? AxisWeights{}
               : weights_for(src.width(), how.size.width(), part.left(), part.right() + 1);
    const AxisWeights down =
        keep_h ? AxisWeights{}
               : weights_for(src.height(), how.size.height(), part.top(), part.bottom() + 1);
    // The source rows that the part's rows read.
    int r0 = part.top(), r1 = part.bottom() + 1;
    // As with the columns in horizontal_pass: the source rows r0 to r1 that the part's output rows
    // read, so no other rows are filtered.
    if (!keep_h) {
        r0 = down.first[std::size_t(part.top())];
        r1 = r0;
        for (int j = part.top(); j <= part.bottom(); ++j)
            r1 = std::max(r1, down.first[j] + down.count[j]);
    }
    const RowSource rows{src.constBits(), src.bytesPerLine(), src.width(), src.height(),
                         premultiplied_in};
    Stopper stopper(how.stop);
    // The horizontal pass turns source rows r0 to r1 into rows of part-width pixels, and the
    // vertical pass combines them into the part's rows, so the plane is the part's size.
    Plane plane =
        vertical_pass(horizontal_pass(rows, keep_w ? nullptr : &across, part.left(),
                                      part.right() + 1, r0, r1, stopper),
                      keep_h ? nullptr : &down, r0, part.top(), part.bottom() + 1, stopper);
    // A stop in either pass gives a null image rather than a partly filtered one.
    if (stopper.stopped()) return {};
    return premultiplied_out ? premultiplied_image(plane) : unpremultiplied(plane);
}

QImage lanczos3_resize(const QImage& image, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // The whole picture at the new size, with Resample's other fields at their defaults.
    return lanczos3_resample(image, {.size = QSize(width, height)});
}

}  // namespace trelvo
