#include "studio/lanczos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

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

void resample_row(const std::uint8_t* in, std::uint8_t* out, const AxisWeights& aw, int out_w) {
    for (int i = 0; i < out_w; ++i, out += 4) {
        const std::uint8_t* p = in + std::size_t(aw.first[i]) * 4;
        const std::int32_t* w = aw.weights.data() + std::size_t(i) * aw.max_taps;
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

/// Rows of straight or premultiplied RGBA.
struct RowSource {
    const std::uint8_t* first_row;
    qsizetype stride;
    int width, height;
    bool straight;
    const std::uint8_t* row(int y) const { return first_row + y * stride; }
};

Plane horizontal_pass(const RowSource& src, int out_w) {
    Plane out = make_plane(out_w, src.height);
    std::vector<std::uint8_t> premultiplied(std::size_t(src.width) * 4);
    const bool resize = out_w != src.width;
    const AxisWeights aw = resize ? lanczos3_weights(src.width, out_w) : AxisWeights{};
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t* in = src.row(y);
        if (src.straight) {
            premultiply_row(in, premultiplied.data(), src.width);
            in = premultiplied.data();
        }
        if (resize)
            resample_row(in, out.row(y), aw, out_w);
        else
            std::copy_n(in, std::size_t(out_w) * 4, out.row(y));
    }
    return out;
}

Plane vertical_pass(Plane in, int out_h) {
    if (out_h == in.height) return in;
    const AxisWeights aw = lanczos3_weights(in.height, out_h);
    Plane out = make_plane(in.width, out_h);
    const std::size_t n = std::size_t(in.width) * 4;
    std::vector<std::int32_t> acc(n);
    for (int j = 0; j < out_h; ++j) {
        std::fill(acc.begin(), acc.end(), rounding);
        const std::int32_t* w = aw.weights.data() + std::size_t(j) * aw.max_taps;
        for (int k = 0; k < aw.count[j]; ++k) {
            const std::uint8_t* row = in.row(aw.first[j] + k);
            const std::int32_t wk = w[k];
            for (std::size_t x = 0; x < n; ++x) acc[x] += row[x] * wk;
        }
        std::uint8_t* o = out.row(j);
        for (std::size_t x = 0; x < n; ++x) o[x] = clip8(acc[x]);
    }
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
    return {rgba.constBits(), rgba.bytesPerLine(), rgba.width(), rgba.height(), true};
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
        std::int32_t* out = aw.weights.data() + std::size_t(i) * aw.max_taps;
        for (int k = 0; k < aw.count[i]; ++k)
            out[k] = std::int32_t(std::lround(w[skip + k] / sum * (1 << bits)));
    }
    return aw;
}

QImage lanczos3_resize(const QImage& image, int width, int height) {
    if (image.isNull() || width <= 0 || height <= 0) return {};
    const QImage rgba = as_rgba(image);
    if (rgba.size() == QSize(width, height)) return rgba;
    return unpremultiplied(resample(rows_of(rgba), width, height));
}

ResizeSource::ResizeSource(const QImage& picture) : picture_(as_rgba(picture)) {
    const int w = picture_.width(), h = picture_.height();
    for (int side : level_sides) {
        const int lw = std::min(w, side), lh = std::min(h, side);
        if ((lw == w && lh == h) ||
            (!levels_.empty() && levels_.back().width == lw && levels_.back().height == lh))
            continue;
        Plane p = resample(rows_of(picture_), lw, lh);
        levels_.push_back({lw, lh, std::move(p.px)});
    }
}

QImage ResizeSource::resized(int width, int height) const {
    if (picture_.isNull() || width <= 0 || height <= 0) return {};
    if (picture_.size() == QSize(width, height)) return picture_;
    const int need_w = std::min(picture_.width(), 2 * width);
    const int need_h = std::min(picture_.height(), 2 * height);
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) {
        if (level->width < need_w || level->height < need_h) continue;
        const RowSource rows{level->premultiplied.data(), qsizetype(level->width) * 4, level->width,
                             level->height, false};
        return unpremultiplied(resample(rows, width, height));
    }
    return unpremultiplied(resample(rows_of(picture_), width, height));
}

}  // namespace trelvo
