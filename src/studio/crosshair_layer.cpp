#include "studio/crosshair_layer.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <vector>

#include "studio/layer.h"

namespace trelvo {

namespace {

using codes::Crosshair;
using codes::CrosshairLines;
using codes::CrosshairStyle;
using codes::Rgba;

/// Which part of the crosshair a pixel belongs to, with its colour, straight alpha.
struct Canvas {
    int side;
    std::vector<QRgb> fill;     // 0 where no part is
    std::vector<bool> covered;  // where the lines and the dot are, for the outline

    explicit Canvas(int n) : side(n), fill(std::size_t(n) * n, 0), covered(std::size_t(n) * n) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < side && y < side; }
    void set(int x, int y, QRgb colour) {
        if (!inside(x, y)) return;
        fill[std::size_t(y) * side + x] = colour;
        covered[std::size_t(y) * side + x] = true;
    }
    void rect(const QRect& r, QRgb colour) {
        const QRect on = r & QRect(0, 0, side, side);
        for (int y = on.top(); y <= on.bottom(); ++y)
            for (int x = on.left(); x <= on.right(); ++x) set(x, y, colour);
    }
};

QRgb colour_of(Rgba c, double opacity) {
    const int a = std::clamp(int(std::lround(c.a * opacity)), 0, 255);
    if (c.r == 0 && c.g == 0 && c.b == 0 && a > 0) {
        const int grey = darkest_visible_grey(a);
        return qRgba(grey, grey, grey, a);
    }
    return qRgba(c.r, c.g, c.b, a);
}

/// The start of a centred run of n pixels: an odd run has its extra pixel right of (below)
/// the centre, our choice, since no source says where the games put it.
int centred_start(int side, int n) { return side / 2 - n / 2; }

void draw_lines(Canvas& canvas, const CrosshairLines& lines, CrosshairStyle style, Rgba colour) {
    const int t = lines.thickness, len = lines.length, gap = lines.gap;
    const int vlen = lines.vertical_length < 0 ? len : lines.vertical_length;
    const int c0 = centred_start(canvas.side, t), c1 = c0 + t;  // the centre block
    const QRgb rgb = colour_of(colour, lines.opacity);
    if (len > 0) {
        canvas.rect(QRect(c1 + gap, c0, len, t), rgb);        // right
        canvas.rect(QRect(c0 - gap - len, c0, len, t), rgb);  // left
    }
    if (vlen > 0) {
        canvas.rect(QRect(c0, c1 + gap, t, vlen), rgb);  // bottom
        if (style != CrosshairStyle::t) canvas.rect(QRect(c0, c0 - gap - vlen, t, vlen), rgb);
    }
}

/// A ring (circle) or square frame of the lines' thickness, its outer edge at gap + length
/// from the centre: round the lines' ends as the cross would draw them.
void draw_frame(Canvas& canvas, const CrosshairLines& lines, bool round, Rgba colour) {
    const int t = lines.thickness;
    const double centre = centred_start(canvas.side, t) + t / 2.0;
    const double outer = std::max(1, lines.gap + lines.length) + t / 2.0;
    const QRgb rgb = colour_of(colour, lines.opacity);
    for (int y = 0; y < canvas.side; ++y)
        for (int x = 0; x < canvas.side; ++x) {
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            const double d = round ? std::hypot(dx, dy) : std::max(std::abs(dx), std::abs(dy));
            if (d <= outer && d > outer - t) canvas.set(x, y, rgb);
        }
}

/// Where a pixel lies within r pixels of a set one, across a side or a corner: a row pass
/// and a column pass over running counts.
std::vector<bool> dilated(const std::vector<bool>& set, int n, int r) {
    if (r == 0) return set;
    const auto pass = [n, r](const std::vector<bool>& in, bool rows) {
        std::vector<bool> out(in.size());
        std::vector<int> count(std::size_t(n) + 1);
        for (int line = 0; line < n; ++line) {
            const auto at = [&](int k) {
                return rows ? std::size_t(line) * n + k : std::size_t(k) * n + line;
            };
            for (int k = 0; k < n; ++k)
                count[std::size_t(k) + 1] = count[std::size_t(k)] + in[at(k)];
            for (int k = 0; k < n; ++k)
                out[at(k)] = count[std::size_t(std::min(n, k + r + 1))] >
                             count[std::size_t(std::max(0, k - r))];
        }
        return out;
    };
    return pass(pass(set, true), false);
}

}  // namespace

int darkest_visible_grey(int alpha) {
    // On black, grey g at alpha a shows as (g · a + 127) / 255, which is 1 or more once
    // g · a reaches 128.
    return alpha <= 0 ? 1 : std::min(255, (128 + alpha - 1) / alpha);
}

Crosshair crosshair_at_scale(Crosshair c, int side) {
    const double f = double(side) / canvas_side;
    const auto size = [f](int v) { return int(std::lround(v * f)); };
    const auto thickness = [&size](int v) { return std::max(1, size(v)); };
    const auto lines = [&](CrosshairLines& l) {
        l.length = size(l.length);
        l.thickness = thickness(l.thickness);
        l.gap = size(l.gap);
        if (l.vertical_length >= 0) l.vertical_length = size(l.vertical_length);
    };
    lines(c.lines);
    if (c.outer) lines(*c.outer);
    c.outline_thickness = thickness(c.outline_thickness);
    c.dot_size = thickness(c.dot_size);
    return c;
}

Crosshair crosshair_as_shown(const Layer& layer) {
    Crosshair c = crosshair_at_scale(layer.crosshair.value_or(Crosshair{}), layer.scale);
    const auto fade = [&layer](std::uint8_t& a) {
        a = std::uint8_t(std::clamp(std::lround(a * layer.opacity), 0L, 255L));
    };
    fade(c.colour.a);
    fade(c.outline_colour.a);
    return c;
}

QImage draw_crosshair(const Crosshair& unscaled, int side) {
    const Crosshair c = crosshair_at_scale(unscaled, side);
    Canvas canvas(side);
    const auto parts = [&](const CrosshairLines& lines) {
        switch (c.style) {
            case CrosshairStyle::cross:
            case CrosshairStyle::t: draw_lines(canvas, lines, c.style, c.colour); break;
            case CrosshairStyle::circle: draw_frame(canvas, lines, true, c.colour); break;
            case CrosshairStyle::square: draw_frame(canvas, lines, false, c.colour); break;
            case CrosshairStyle::dot: break;
        }
    };
    if (c.outer) parts(*c.outer);
    parts(c.lines);
    if (c.dot || c.style == CrosshairStyle::dot) {
        const int d = c.dot_size, d0 = centred_start(side, d);
        canvas.rect(QRect(d0, d0, d, d), colour_of(c.colour, c.dot_opacity));
    }

    QImage img(side, side, QImage::Format_RGBA8888);
    img.fill(Qt::transparent);
    const int o = c.outline == codes::Outline::off ? 0 : c.outline_thickness;
    // A half outline is the full one at half its opacity: our reading of CS2's third mode.
    const QRgb outline = colour_of(c.outline_colour, c.outline == codes::Outline::half ? 0.5 : 1.0);
    const std::vector<bool> near = dilated(canvas.covered, side, o);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<std::uint8_t*>(img.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const std::size_t i = std::size_t(y) * side + x;
            const QRgb px = canvas.covered[i] ? canvas.fill[i] : near[i] ? outline : 0;
            row[x * 4 + 0] = std::uint8_t(qRed(px));
            row[x * 4 + 1] = std::uint8_t(qGreen(px));
            row[x * 4 + 2] = std::uint8_t(qBlue(px));
            row[x * 4 + 3] = std::uint8_t(qAlpha(px));
        }
    }
    return img;
}

}  // namespace trelvo
